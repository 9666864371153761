#pragma once

#include "engine/base/Outcome.h"
#include "engine/connect/SessionBudget.h"
#include "engine/model/ConnectionSettings.h"

#include <mysql++/mysql++.h>
#include <string>

namespace larchway {

/// Why a connection could not be made.
struct ConnectRefusal
{
    /// For the operator: the side, host and port on a first line and the server's own text
    /// below it; or what the option file overrode.
    std::string message;
    /// The connection was made, but an option file overrode what the settings asked for (see
    /// KeepsSettings): a run and a check end on it as on a client library error.
    bool optionFileOverrode = false;
};

/// Connects \a connection (library exceptions off) to one side. \a side is the blog engine's
/// name, "Emlog" or "Typecho".
Outcome<void, ConnectRefusal> ConnectToServer(mysqlpp::Connection& connection,
                                              const ConnectionSettings& settings, const char* side,
                                              const ConnectionTimeouts& timeouts);

/// A further connection that only makes a run or a check faster: \a connection once connected,
/// or null when the server refuses it (an account allowed a single connection), which is not
/// waited for; the caller then goes on without.
mysqlpp::Connection* ConnectFurther(mysqlpp::Connection& connection,
                                    const ConnectionSettings& settings, const char* side,
                                    const ConnectionTimeouts& timeouts);

/// Further connections as ConnectFurther makes them, for OpenSessions; \a settings and the
/// rest are copied.
OpenSession FurtherSessionsTo(const ConnectionSettings& settings, const char* side,
                              const ConnectionTimeouts& timeouts);

/// A port the client library can take: 0 (its default) to 65535.
bool IsValidPort(std::int32_t port);

} // namespace larchway
