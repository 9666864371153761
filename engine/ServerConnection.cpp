#include "engine/ServerConnection.h"

#include "engine/ClientOptions.h"
#include "engine/ConnectionCharset.h"
#include "engine/Messages.h"
#include "engine/TextFormat.h"

namespace larchway {

namespace {

/// Every option a connection gets, set before its connect call. The connection owns and
/// frees each option object.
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

} // namespace

bool IsValidPort(std::int32_t port)
{
    return port >= 0 && port <= 65535;
}

bool ConnectToServer(mysqlpp::Connection& connection, const ConnectionSettings& settings,
                     const char* side, const ConnectionTimeouts& timeouts, std::string& message)
{
    SetConnectionOptions(connection, settings, timeouts);
    if (connection.connect(settings.database.c_str(), ServerArgument(settings),
                           settings.user.c_str(), PasswordArgument(settings),
                           static_cast<unsigned int>(settings.port)))
        return KeepsSettings(connection, settings);
    const std::string host = !settings.socket.empty() ? settings.socket
                             : settings.host.empty()  ? "localhost"
                                                      : settings.host;
    const std::string port = settings.port == 0 ? "3306" : std::to_string(settings.port);
    message = FormatText(message::kConnectRefused, {side, host, port, connection.error()});
    return false;
}

} // namespace larchway
