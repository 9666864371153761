#include "engine/connect/ServerConnection.h"

#include "engine/base/TextFormat.h"
#include "engine/connect/ClientOptions.h"
#include "engine/connect/ConnectionCharset.h"
#include "engine/connect/ConnectionFailure.h"
#include "engine/model/Messages.h"

#include <algorithm>
#include <chrono>
#include <mysqld_error.h>
#include <thread>

namespace larchway {

namespace {

/// Every option a connection gets, set before each connect call: the client library applies
/// the options set since the last call and starts each call afresh, so a second call after a
/// refusal would connect without them (no character set, timeouts, option file or TLS). The
/// connection owns and frees each option object.
void SetConnectionOptions(mysqlpp::Connection& connection, const ConnectionSettings& settings,
                          const ConnectionTimeouts& timeouts)
{
    connection.set_option(new mysqlpp::SetCharsetNameOption(ConnectionCharset(settings.charset)));
    connection.set_option(new mysqlpp::ConnectTimeoutOption(timeouts.connectSeconds));
    connection.set_option(new mysqlpp::ReadTimeoutOption(timeouts.readSeconds));
    connection.set_option(new mysqlpp::WriteTimeoutOption(timeouts.writeSeconds));
    // The option file, the socket and TLS; the library reads the file after all of these.
    ApplyClientOptions(connection, settings);
}

/// Whether the server refused the connection only because the account, or the server, has no
/// free connection now (not an hourly limit, which a few seconds do not lift).
bool RefusedForWantOfASlot(mysqlpp::Connection& connection)
{
    switch (connection.errnum()) {
    case ER_TOO_MANY_USER_CONNECTIONS: // the server's max_user_connections
    case ER_CON_COUNT_ERROR:           // max_connections
        return true;
    case ER_USER_LIMIT_REACHED: // the account's own limits, of which only this one is "now"
        return std::string(connection.error()).find("'max_user_connections'") != std::string::npos;
    default:
        return false;
    }
}

/// The server frees the slot of a closed connection a moment after the close, so an account
/// allowed few connections (as on shared hosting) is refused in that moment although the run
/// closed one just before. Such a refusal is tried again for a few seconds; others are final.
bool ConnectWaitingForASlot(mysqlpp::Connection& connection, const ConnectionSettings& settings,
                            const ConnectionTimeouts& timeouts)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    auto pause = std::chrono::milliseconds(25);
    for (;;) {
        SetConnectionOptions(connection, settings, timeouts);
        if (connection.connect(settings.database.c_str(), ServerArgument(settings),
                               settings.user.c_str(), PasswordArgument(settings),
                               static_cast<unsigned int>(settings.port)))
            return true;
        if (!timeouts.waitForFreeSlot || !RefusedForWantOfASlot(connection) ||
            std::chrono::steady_clock::now() + pause > giveUp)
            return false;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(500));
    }
}

} // namespace

mysqlpp::Connection* ConnectFurther(mysqlpp::Connection& connection,
                                    const ConnectionSettings& settings, const char* side,
                                    const ConnectionTimeouts& timeouts)
{
    return ConnectToServer(connection, settings, side, ForFurtherConnection(timeouts)) ? &connection
                                                                                       : nullptr;
}

OpenSession FurtherSessionsTo(const ConnectionSettings& settings, const char* side,
                              const ConnectionTimeouts& timeouts)
{
    return [settings, side, timeouts](mysqlpp::Connection& connection) {
        return ConnectFurther(connection, settings, side, timeouts) != nullptr;
    };
}

bool IsValidPort(std::int32_t port)
{
    return port >= 0 && port <= 65535;
}

Outcome<void, ConnectRefusal> ConnectToServer(mysqlpp::Connection& connection,
                                              const ConnectionSettings& settings, const char* side,
                                              const ConnectionTimeouts& timeouts)
{
    const auto start = std::chrono::steady_clock::now();
    if (ConnectWaitingForASlot(connection, settings, timeouts)) {
        const Outcome<> kept = KeepsSettings(connection, settings);
        if (!kept)
            return Fail(ConnectRefusal{kept.Error(), true});
        return {};
    }
    const std::string host = !settings.socket.empty() ? settings.socket
                             : settings.host.empty()  ? "localhost"
                                                      : settings.host;
    const std::string port = settings.port == 0 ? "3306" : std::to_string(settings.port);
    ConnectFailure failure;
    failure.errorNumber = static_cast<unsigned>(connection.errnum());
    failure.error = connection.error();
    failure.host = settings.host;
    failure.socket = settings.socket;
    failure.port = settings.port == 0 ? 3306u : static_cast<unsigned>(settings.port);
    failure.timeoutSeconds = timeouts.connectSeconds;
    failure.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string words = ConnectFailureWords(failure);
    return Fail(ConnectRefusal{
        words.empty()
            ? FormatText(message::kConnectRefused, {side, host, port, failure.error})
            : FormatText(message::kConnectFailedInWords, {side, host, port, words, failure.error}),
        false});
}

} // namespace larchway
