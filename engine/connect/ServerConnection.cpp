#include "engine/connect/ServerConnection.h"

#include "engine/base/TextFormat.h"
#include "engine/connect/ClientOptions.h"
#include "engine/connect/ConnectionCharset.h"
#include "engine/connect/ConnectionFailure.h"
#include "engine/model/Messages.h"

#include <chrono>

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
    const auto start = std::chrono::steady_clock::now();
    if (connection.connect(settings.database.c_str(), ServerArgument(settings),
                           settings.user.c_str(), PasswordArgument(settings),
                           static_cast<unsigned int>(settings.port)))
        return KeepsSettings(connection, settings);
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
    message =
        words.empty()
            ? FormatText(message::kConnectRefused, {side, host, port, failure.error})
            : FormatText(message::kConnectFailedInWords, {side, host, port, words, failure.error});
    return false;
}

} // namespace larchway
