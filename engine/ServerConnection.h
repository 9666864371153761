#pragma once

#include "engine/ConnectionSettings.h"

#include <mysql++/mysql++.h>
#include <string>

namespace larchway {

/// How long the client library waits for one server, in seconds.
struct ConnectionTimeouts
{
    unsigned int connectSeconds = 10;
    /// Waiting for one answer or for one send to drain. The slowest single statement the run
    /// sends is a delete of a whole target table or a commit of one table's rows; on a blog
    /// of a few hundred thousand rows these take seconds, so five minutes is ample, while a
    /// server that stops answering still ends the run instead of freezing it.
    unsigned int readSeconds = 300;
    unsigned int writeSeconds = 300;
};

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
