/*
 * Runs a real nginx or Apache in a temporary folder, so that a rules file can be tried against it
 * over loopback. The constructor picks the port and writes the configuration but starts nothing.
 * CheckSyntax and Start both build their command line from that configuration: the first waits for
 * the program to end, the second leaves it running under pid_. Get opens a new connection for each
 * request and needs a successful Start before it. The destructor ends the process before it
 * removes the folder the process writes to.
 */
#include "WebServer.h"

#include "RunFixture.h"
#include "TestDatabase.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace larchway::test {

namespace {

constexpr char kNginx[] = "/usr/sbin/nginx";
constexpr char kApache[] = "/usr/sbin/apache2";
constexpr char kApacheModules[] = "/usr/lib/apache2/modules";

// Binding to port 0 lets the kernel choose an unused port, and getsockname reads the choice back.
// The socket is closed so that the server can bind the number itself. The result is 0 when either
// call fails.
int FreePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// Returns a connected socket that the caller must close, or -1 when the connection is refused.
// Start uses it to probe for readiness, Get to send its request.
int Connect(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return fd;
    ::close(fd);
    return -1;
}

void WriteText(const std::string& path, const std::string& text)
{
    // The unnamed stream is destroyed at the end of the statement, so the text is flushed before a
    // server can be started on it.
    std::ofstream(path, std::ios::binary) << text;
}

/// Runs a program with both outputs into \a output; returns its exit status, or -1.
int RunAndWait(const std::vector<std::string>& command, std::string* output)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    // posix_spawn wants writable, null-terminated arguments. The pointers refer into these
    // strings, so the copy must stay unchanged until the spawn.
    std::vector<std::string> argv = command;
    std::vector<char*> pointers;
    for (std::string& argument : argv)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    pid_t pid = -1;
    const int spawned =
        ::posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    char buffer[4096];
    ssize_t got;
    // Reading comes before waitpid because a child that filled the pipe would block for good if
    // nobody emptied it. The loop ends only once every write end is closed, which is why the
    // parent closes its own copy first.
    while ((got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        output->append(buffer, static_cast<std::size_t>(got));
    ::close(pipeFds[0]);
    if (spawned != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A program killed by a signal gives -1 and so cannot pass for exit status 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

bool WebServer::Installed(ServerKind kind)
{
    return ::access(kind == ServerKind::Nginx ? kNginx : kApache, X_OK) == 0;
}

WebServer::WebServer(ServerKind kind, const std::string& rulesFile, const std::string& blogFolder)
    : kind_(kind), folder_(MakeTemporaryFolder("larchway-web")), port_(FreePort())
{
    const std::string port = std::to_string(port_);
    const std::string rules = ReadFile(rulesFile);
    ::mkdir((folder_ + "/www").c_str(), 0755);
    if (kind == ServerKind::Nginx) {
        config_ = folder_ + "/nginx.conf";
        WriteText(folder_ + "/larchway.conf", rules);
        // With daemon and master process off, the spawned process is the one that serves, so pid_
        // stays valid for SIGTERM. The rules are included at http level and must define
        // $larchway_redirect, or nginx refuses the configuration. A value other than empty or "0"
        // answers 301, the rest 404.
        WriteText(config_, "daemon off;\nmaster_process off;\npid " + folder_ + "/nginx.pid;\n" +
                               "error_log " + folder_ + "/error.log;\nevents {}\nhttp {\n" +
                               "    access_log off;\n" + "    client_body_temp_path " + folder_ +
                               "/body;\n    proxy_temp_path " + folder_ +
                               "/proxy;\n    fastcgi_temp_path " + folder_ +
                               "/fastcgi;\n    uwsgi_temp_path " + folder_ +
                               "/uwsgi;\n    scgi_temp_path " + folder_ + "/scgi;\n" +
                               "    include " + folder_ + "/larchway.conf;\n" +
                               "    server {\n        listen 127.0.0.1:" + port + ";\n" +
                               "        if ($larchway_redirect) { return 301 "
                               "$larchway_redirect; }\n" +
                               "        location / { return 404; }\n    }\n}\n");
        return;
    }
    config_ = folder_ + "/apache2.conf";
    const std::string modules = kApacheModules;
    std::string site;
    // mod_rewrite matches the full URL path inside a VirtualHost but the path relative to the
    // folder in an .htaccess, so the two Apache kinds put the rules in different matching
    // contexts.
    if (kind == ServerKind::Apache) {
        WriteText(folder_ + "/larchway.conf", rules);
        site = "    Include " + folder_ + "/larchway.conf\n";
    } else {
        ::mkdir((folder_ + "/www" + blogFolder).c_str(), 0755);
        WriteText(folder_ + "/www" + blogFolder + "/.htaccess", rules);
    }
    // AllowOverride All is what makes Apache read the .htaccess. Only three modules are loaded, so
    // rules that depend on another loadable module fail here.
    WriteText(config_, "ServerRoot " + folder_ + "\nDefaultRuntimeDir " + folder_ + "\nPidFile " +
                           folder_ + "/apache2.pid\nErrorLog " + folder_ +
                           "/error.log\nMutex file:" + folder_ + " default\n" +
                           "LoadModule mpm_event_module " + modules + "/mod_mpm_event.so\n" +
                           "LoadModule authz_core_module " + modules + "/mod_authz_core.so\n" +
                           "LoadModule rewrite_module " + modules + "/mod_rewrite.so\n" +
                           "Listen 127.0.0.1:" + port + "\nServerName 127.0.0.1\n" +
                           "<VirtualHost 127.0.0.1:" + port + ">\n    DocumentRoot " + folder_ +
                           "/www\n    <Directory " + folder_ +
                           "/www>\n        AllowOverride All\n        Require all granted\n" +
                           "    </Directory>\n" + site + "</VirtualHost>\n");
}

WebServer::~WebServer()
{
    // The check matters beyond tidiness: kill with -1 would signal every process this user may
    // signal.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    RemoveFolder(folder_);
}

// For nginx, -e names the error log before the configuration is read, so the built-in path is not
// used. For Apache, -DFOREGROUND keeps the process from detaching, as "daemon off" does for nginx.
std::vector<std::string> WebServer::Command(bool syntaxOnly) const
{
    std::vector<std::string> command;
    if (kind_ == ServerKind::Nginx)
        command = {kNginx, "-p", folder_, "-e", folder_ + "/error.log", "-c", config_};
    else
        command = {kApache, "-f", config_, syntaxOnly ? "-t" : "-DFOREGROUND"};
    if (syntaxOnly && kind_ == ServerKind::Nginx)
        command.push_back("-t");
    return command;
}

bool WebServer::CheckSyntax(std::string* output) const
{
    return RunAndWait(Command(true), output) == 0;
}

// Tries up to 200 times, 50 ms apart, so it gives up after about 10 seconds. In that case pid_
// stays set and the destructor still stops the process.
bool WebServer::Start(std::string* output)
{
    std::vector<std::string> argv = Command(false);
    std::vector<char*> pointers;
    for (std::string& argument : argv)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const std::string log = folder_ + "/server.out";
    // The output goes to a file, not a pipe, because nobody would read a pipe while the server
    // runs.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int spawned =
        ::posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        // After a failed spawn the pid is unspecified, so it is reset to keep the destructor from
        // signalling it.
        pid_ = -1;
        *output = "cannot start " + argv[0];
        return false;
    }
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int fd = Connect(port_);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
        int status = 0;
        // WNOHANG returns 0 while the server runs and its pid once it has ended. That call also
        // reaps it, so pid_ must be forgotten: the number may be reused.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    *output = ReadFile(log) + ReadFile(folder_ + "/error.log");
    return false;
}

HttpAnswer WebServer::Get(const std::string& target) const
{
    HttpAnswer answer;
    const int fd = Connect(port_);
    if (fd < 0)
        return answer;
    // HTTP/1.0 without keep-alive makes the server close the connection after its reply, so
    // reading to end of file yields the whole answer.
    const std::string request = "GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
    if (::write(fd, request.data(), request.size()) != static_cast<ssize_t>(request.size())) {
        ::close(fd);
        return answer;
    }
    std::string reply;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        reply.append(buffer, static_cast<std::size_t>(got));
    ::close(fd);

    // "HTTP/1.1 301 Moved Permanently"
    const std::size_t space = reply.find(' ');
    // In the line above the space is at index 8, so atoi starts at "301 Moved" and stops after
    // 301. Without a reply the status stays 0.
    if (space != std::string::npos)
        answer.status = std::atoi(reply.c_str() + space + 1);
    const std::string header = "\r\nLocation: ";
    const std::size_t at = reply.find(header);
    if (at != std::string::npos) {
        const std::size_t start = at + header.size();
        std::string location = reply.substr(start, reply.find("\r\n", start) - start);
        // Both servers make the address absolute with the name they answer under.
        const std::string origin = "http://127.0.0.1:" + std::to_string(port_);
        if (location.rfind(origin, 0) == 0)
            location.erase(0, origin.size());
        answer.location = location;
    }
    return answer;
}

} // namespace larchway::test
