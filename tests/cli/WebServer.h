#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace larchway::test {

enum class ServerKind
{
    Nginx,
    Apache,
    ApacheHtaccess, ///< the rules in the document root's .htaccess instead of the VirtualHost
};

/// The answer to one request: the status and the Location header's path ("" when none).
struct HttpAnswer
{
    int status = 0;
    std::string location;
};

/// A web server of the system's packages run as an ordinary process on a free 127.0.0.1
/// port, from a folder of its own, with a rules file included; stopped when the object goes.
class WebServer
{
public:
    /// \a blogFolder ("/PATH" or empty) is where the blog lives under the document root: the
    /// .htaccess of ApacheHtaccess goes there.
    WebServer(ServerKind kind, const std::string& rulesFile, const std::string& blogFolder = {});
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    /// Whether the server's program is installed.
    static bool Installed(ServerKind kind);

    /// Runs the server's own syntax check on the configuration; false with its output.
    bool CheckSyntax(std::string* output) const;
    /// Starts the server and waits until it accepts connections.
    bool Start(std::string* output);

    /// GET \a target (sent as given: already percent-encoded) over HTTP/1.0.
    HttpAnswer Get(const std::string& target) const;

private:
    std::vector<std::string> Command(bool syntaxOnly) const;

    ServerKind kind_;
    std::string folder_;
    std::string config_;
    int port_ = 0;
    pid_t pid_ = -1;
};

} // namespace larchway::test
