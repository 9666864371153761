#pragma once

#include "engine/model/ConnectionSettings.h"

#include <atomic>
#include <string>
#include <sys/types.h>
#include <vector>

namespace larchway {

/// A throw-away MariaDB server of the program's own, in a new temporary folder: the system's
/// mariadbd, started without any option file, reachable through a Unix socket only (no TCP
/// port), root without password. Nothing of another server is touched. The server is stopped
/// and its folder removed by Stop() or the destructor, whatever ended the run; should the
/// program die first (a second Ctrl+C ends it at once), the server is told to stop as well and
/// a small shell process removes the folder after it. Both run in process groups of their own,
/// so the terminal's Ctrl+C reaches the program, not them.
class PrivateServer
{
public:
    PrivateServer() = default;
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    /// Makes the folder, its system tables and starts the server. On failure returns false
    /// with an operator's message in \a error (the Debian package to install when there is no
    /// server program). \a cancel, when set, ends the wait early.
    bool Start(std::string& error, const std::atomic<bool>* cancel = nullptr);
    /// Stops the server and removes its folder; a second call does nothing.
    void Stop();

    bool Running() const { return pid_ > 0; }
    const std::string& Socket() const { return socket_; }
    const std::string& Folder() const { return folder_; }

    /// Settings that reach \a database on this server, as root through the socket.
    ConnectionSettings Settings(const std::string& database, const std::string& prefix,
                                const std::string& charset) const;

    /// The client program (mariadb or mysql) with the arguments that reach \a database here.
    std::vector<std::string> ClientCommand(const std::string& database) const;

private:
    std::string folder_;
    std::string socket_;
    std::string client_;
    pid_t pid_ = -1;
    pid_t reaper_ = -1;   ///< removes the folder should the program end without Stop()
    int reaperPipe_ = -1; ///< its input: closing it lets the reaper go on
};

/// The path of the first of \a names found on PATH or in /usr/sbin and /usr/bin; empty: none.
std::string FindProgram(const std::vector<std::string>& names);

/// The program's environment without the client library's variables (MYSQL_PWD, MYSQL_HOST,
/// ...), for the programs started here: they must reach the private server only.
std::vector<std::string> ChildEnvironment();

/// Runs \a command (no shell) with standard input from /dev/null and its output and errors
/// into \a outputFile; returns its exit status, or -1 when it could not be started.
int RunProgram(const std::vector<std::string>& command, const std::string& outputFile);

} // namespace larchway
