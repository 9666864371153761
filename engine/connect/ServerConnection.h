#pragma once

#include "engine/model/ConnectionSettings.h"

#include <mysql++/mysql++.h>
#include <string>

namespace larchway {

/// Connects \a connection (library exceptions off) to one side. On refusal returns false
/// and puts into \a message the side, host and port on a first line and the server's own
/// text below it. \a side is the blog engine's name, "Emlog" or "Typecho". Throws
/// std::runtime_error when an option file overrode what the settings asked for (see
/// KeepsSettings).
bool ConnectToServer(mysqlpp::Connection& connection, const ConnectionSettings& settings,
                     const char* side, const ConnectionTimeouts& timeouts, std::string& message);

/// A port the client library can take: 0 (its default) to 65535.
bool IsValidPort(std::int32_t port);

} // namespace larchway
