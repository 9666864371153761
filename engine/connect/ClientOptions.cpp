#include "engine/connect/ClientOptions.h"

#include "engine/base/Statements.h"
#include "engine/base/TextFormat.h"
#include "engine/connect/ConnectionCharset.h"
#include "engine/model/Messages.h"

#include <mysql++/dbdriver.h>
#include <stdexcept>
#include <strings.h>

namespace larchway {

namespace {

// The group that the mariadb and mysql programs read as well; the library adds its
// client-server and client-mariadb groups of the same file.
constexpr char kOptionGroup[] = "client";

/// MySQL++'s SslOption, like the client library, falls back to an unencrypted connection
/// when the server offers no TLS; only a checked server certificate makes the library refuse
/// that. So TLS here always checks the certificate and host name: against the given authority,
/// or the system's trusted ones. The connection applies the option right before connecting.
class RequireTlsOption final : public mysqlpp::Option
{
public:
    explicit RequireTlsOption(std::string authority) : authority_(std::move(authority)) {}

    Error set(mysqlpp::DBDriver* driver) override
    {
        if (driver->connected())
            return err_connected;
        const my_bool on = 1;
        bool accepted = driver->set_option(MYSQL_OPT_SSL_ENFORCE, &on) &&
                        driver->set_option(MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on);
        if (!authority_.empty())
            accepted = accepted && driver->set_option(MYSQL_OPT_SSL_CA, authority_.c_str());
        return accepted ? err_NONE : err_api_reject;
    }

private:
    std::string authority_;
};

} // namespace

void ApplyClientOptions(mysqlpp::Connection& connection, const ConnectionSettings& settings)
{
    // The connection owns and frees each option.
    if (!settings.defaultsFile.empty()) {
        connection.set_option(new mysqlpp::ReadDefaultFileOption(settings.defaultsFile));
        connection.set_option(new mysqlpp::ReadDefaultGroupOption(kOptionGroup));
    }
    if (settings.tls || !settings.tlsCa.empty())
        connection.set_option(new RequireTlsOption(settings.tlsCa));
}

const char* ServerArgument(const ConnectionSettings& settings)
{
    if (!settings.socket.empty())
        return settings.socket.c_str();
    return settings.host.empty() ? nullptr : settings.host.c_str();
}

const char* PasswordArgument(const ConnectionSettings& settings)
{
    return settings.passwordGiven ? settings.password.c_str() : nullptr;
}

bool KeepsSettings(mysqlpp::Connection& connection, const ConnectionSettings& settings)
{
    if (settings.defaultsFile.empty())
        return true;
    // The library names a socket connection "Localhost via UNIX socket".
    if (!settings.socket.empty() && connection.ipc_info().find("socket") == std::string::npos)
        throw std::runtime_error(
            FormatText(message::kOptionFileHost, {settings.defaultsFile, settings.socket}));
    const std::string wanted = ConnectionCharset(settings.charset);
    const mysqlpp::StoreQueryResult result = connection.query(sql::kSelectClientCharset).store();
    const std::string actual = result && result.num_rows() > 0 ? std::string(result[0][0]) : "";
    if (::strcasecmp(actual.c_str(), wanted.c_str()) != 0)
        throw std::runtime_error(
            FormatText(message::kOptionFileCharset, {settings.defaultsFile, actual, wanted}));
    return true;
}

} // namespace larchway
