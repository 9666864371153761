/*
 * Runs a MariaDB server in a fresh temporary folder and takes both away again. Start finds the
 * programs, makes the folder, starts a shell that cleans up should this program die, creates the
 * system tables, starts the server and polls it until it answers; once the folder exists, a
 * failure goes through Stop. Stop ends the server, removes the folder and then releases the shell.
 * Settings and ClientCommand rely on the socket and client path that Start stored, so they come
 * after it.
 */
#include "engine/dump/PrivateServer.h"

#include "engine/base/TextFormat.h"
#include "engine/dump/DumpMessages.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace larchway {

namespace {

/// argv for execv: pointers into \a command, which must outlive them.
std::vector<char*> Argv(const std::vector<std::string>& command)
{
    std::vector<char*> argv;
    for (const std::string& part : command)
        argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    return argv;
}

extern "C" char** environ;

/// Starts \a command with its output into \a outputFile (or /dev/null) and its input from
/// \a input (or /dev/null), in a process group of its own (the terminal's Ctrl+C is the
/// program's) and, with \a stopWithProgram, told to stop when the program dies. Returns its
/// pid, or -1.
pid_t Spawn(const std::vector<std::string>& command, const std::string& outputFile, int input = -1,
            bool stopWithProgram = true)
{
    std::vector<char*> argv = Argv(command);
    const std::vector<std::string> environment = ChildEnvironment();
    std::vector<char*> envp = Argv(environment);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    // The child: only calls that are safe between fork and exec.
    ::setpgid(0, 0);
    // The cleaning shell is started without this, because its work begins only after the program
    // has died.
    if (stopWithProgram) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // A parent that died before prctl took effect would cause no signal; the changed parent
        // pid shows it.
        if (::getppid() != parent)
            ::_exit(127);
    }
    const int in = input >= 0 ? input : ::open("/dev/null", O_RDONLY);
    const int out = ::open(outputFile.empty() ? "/dev/null" : outputFile.c_str(),
                           O_WRONLY | O_CREAT | O_APPEND, 0600);
    // The parent already has a pid by now, so a child that cannot open its files or execute the
    // program shows up as exit status 127, not as -1 from Spawn.
    if (in < 0 || out < 0)
        ::_exit(127);
    ::dup2(in, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(out, STDERR_FILENO);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
}

int WaitFor(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Removes the folder once the program is gone, however it ended: its input is a pipe that only
// the program holds open, so the read returns when the program stops (or closes it). The
// server, told to stop with the program, removes its pid file last when it has; one that
// does not is waited for a minute at most. The second removal catches a file written late.
constexpr char kFolderReaper[] =
    "read -r _; n=0; while [ -e \"$1/mariadbd.pid\" ] || [ -e \"$1/mariadb.sock\" ]; do "
    "[ $n -lt 600 ] || break; sleep 0.1; n=$((n + 1)); done; rm -rf \"$1\" 2>/dev/null; "
    "[ -e \"$1\" ] && sleep 1 && rm -rf \"$1\"";

std::string UserName()
{
    const passwd* user = ::getpwuid(::getuid());
    return user ? user->pw_name : "root";
}

/// The last lines of a log file, for a message.
std::string Tail(const std::string& path, std::size_t lines = 8)
{
    std::ifstream file(path);
    std::vector<std::string> kept;
    std::string line;
    while (std::getline(file, line)) {
        kept.push_back(line);
        if (kept.size() > lines)
            kept.erase(kept.begin());
    }
    std::string text;
    for (const std::string& l : kept)
        text += l + "\n";
    return text;
}

bool Answers(const std::string& client, const std::string& socket)
{
    return RunProgram({client, "--no-defaults", "--socket=" + socket, "-uroot", "-e", "SELECT 1"},
                      "") == 0;
}

} // namespace

std::vector<std::string> ChildEnvironment()
{
    std::vector<std::string> kept;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string variable = *entry;
        if (variable.rfind("MYSQL", 0) != 0 && variable.rfind("MARIADB", 0) != 0 &&
            variable.rfind("LIBMYSQL", 0) != 0)
            kept.push_back(variable);
    }
    return kept;
}

std::string FindProgram(const std::vector<std::string>& names)
{
    std::vector<std::string> folders;
    // Building a stream from a null pointer is undefined, so a missing PATH counts as empty and
    // the two fixed folders remain.
    std::stringstream path(std::getenv("PATH") ? std::getenv("PATH") : "");
    for (std::string folder; std::getline(path, folder, ':');)
        if (!folder.empty())
            folders.push_back(folder);
    folders.push_back("/usr/sbin");
    folders.push_back("/usr/bin");
    // Names come before folders: mariadbd in /usr/sbin wins over a mysqld in the first PATH
    // folder.
    for (const std::string& name : names)
        for (const std::string& folder : folders) {
            std::string candidate = folder + "/" + name;
            if (::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
    return {};
}

int RunProgram(const std::vector<std::string>& command, const std::string& outputFile)
{
    const pid_t pid = Spawn(command, outputFile);
    return pid < 0 ? -1 : WaitFor(pid);
}

PrivateServer::~PrivateServer()
{
    Stop();
}

bool PrivateServer::Start(std::string& error, const std::atomic<bool>* cancel)
{
    const std::string server = FindProgram({"mariadbd", "mysqld"});
    const std::string installer = FindProgram({"mariadb-install-db", "mysql_install_db"});
    client_ = FindProgram({"mariadb", "mysql"});
    if (server.empty() || installer.empty()) {
        error = message::kServerMissing;
        return false;
    }
    if (client_.empty()) {
        error = message::kClientMissing;
        return false;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/larchway-server.XXXXXX";
    // mkdtemp replaces the X's in place and gives the folder mode 0700, so other ordinary users
    // cannot reach the socket of a root account without password.
    if (!::mkdtemp(pattern.data())) {
        error = FormatText(message::kServerFolderFailed, {pattern, std::strerror(errno)});
        return false;
    }
    // Set only now that the folder exists, since Stop deletes whatever folder_ names.
    folder_ = pattern;
    socket_ = folder_ + "/mariadb.sock";
    int reaperInput[2];
    // Close-on-exec keeps the write end out of the programs started later; a copy there would hold
    // the cleaner's read open after this program died. Should the pipe fail, the run goes on
    // without a cleaner.
    if (::pipe2(reaperInput, O_CLOEXEC) == 0) {
        reaper_ = Spawn({"/bin/sh", "-c", kFolderReaper, "sh", folder_}, "", reaperInput[0], false);
        ::close(reaperInput[0]);
        reaperPipe_ = reaperInput[1];
    }
    const std::string log = folder_ + "/server.log";
    const std::string user = UserName();

    // Temporary tables too stay inside the folder, apart from every other server's.
    const std::string tmpdir = "--tmpdir=" + folder_;
    if (RunProgram({installer, "--no-defaults", "--datadir=" + folder_ + "/data", tmpdir,
                    "--user=" + user, "--auth-root-authentication-method=normal", "--skip-test-db"},
                   log) != 0) {
        error = FormatText(message::kServerStartFailed, {installer, Tail(log)});
        Stop();
        return false;
    }
    // The data is thrown away in the end, so the server can do without a log flush at each commit
    // and without a binary log. The packet limit equals the one in ClientCommand, because a long
    // row has to pass both. --no-defaults must stay the first argument to be honoured.
    pid_ = Spawn({server, "--no-defaults", "--datadir=" + folder_ + "/data", "--socket=" + socket_,
                  tmpdir, "--skip-networking", "--skip-name-resolve", "--skip-log-bin",
                  "--pid-file=" + folder_ + "/mariadbd.pid", "--log-error=" + log, "--user=" + user,
                  "--innodb-flush-log-at-trx-commit=0", "--innodb-buffer-pool-size=128M",
                  "--character-set-server=utf8mb4", "--collation-server=utf8mb4_unicode_ci",
                  "--max-allowed-packet=1G"},
                 "");
    if (pid_ < 0) {
        error = FormatText(message::kServerStartFailed, {server, std::strerror(errno)});
        Stop();
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!Answers(client_, socket_)) {
        int status = 0;
        // waitpid has collected the dead server, so its pid may be given to another process;
        // clearing pid_ keeps Stop from signalling that one.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            error = FormatText(message::kServerStartFailed, {server, Tail(log)});
            Stop();
            return false;
        }
        if ((cancel && cancel->load()) || std::chrono::steady_clock::now() > deadline) {
            // The log's tail is read before Stop, which deletes the log with the folder.
            error = cancel && cancel->load()
                        ? std::string(message::kServerInterrupted)
                        : FormatText(message::kServerStartFailed, {server, Tail(log)});
            Stop();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

void PrivateServer::Stop()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        bool gone = false;
        // 600 rounds of 50 ms give the server about 30 seconds to shut down before SIGKILL. A
        // waitpid error other than EINTR counts as gone, since there is no child left to wait for.
        for (int i = 0; i < 600 && !gone; ++i) {
            const pid_t done = ::waitpid(pid_, nullptr, WNOHANG);
            gone = done == pid_ || (done < 0 && errno != EINTR);
            if (!gone)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!gone) {
            ::kill(pid_, SIGKILL);
            WaitFor(pid_);
        }
        pid_ = -1;
    }
    if (!folder_.empty()) {
        std::error_code ignored;
        // The server has to be gone first, or it could write files while they are removed. An
        // error is ignored here; the cleaner, if there is one, tries again.
        std::filesystem::remove_all(folder_, ignored);
        folder_.clear();
    }
    // The shell blocks reading this pipe, so it is closed before the wait below, which would
    // otherwise never end. With the folder gone the shell finds no pid file or socket and finishes
    // without its long wait.
    if (reaperPipe_ >= 0) {
        ::close(reaperPipe_);
        reaperPipe_ = -1;
    }
    if (reaper_ > 0) {
        WaitFor(reaper_);
        reaper_ = -1;
    }
}

ConnectionSettings PrivateServer::Settings(const std::string& database, const std::string& prefix,
                                           const std::string& charset) const
{
    ConnectionSettings settings;
    // The client library takes "localhost" to mean the socket, not TCP. No password is set, as
    // root has none here.
    settings.host = "localhost";
    settings.user = "root";
    settings.passwordGiven = true;
    settings.socket = socket_;
    settings.database = database;
    settings.tablePrefix = prefix;
    settings.charset = charset;
    return settings;
}

std::vector<std::string> PrivateServer::ClientCommand(const std::string& database) const
{
    // Without --force the client stops at the first failing statement, on which LoadDump's error
    // report relies. The database is the one argument without a dash.
    return {client_,
            "--no-defaults",
            "--socket=" + socket_,
            "-uroot",
            "--default-character-set=utf8mb4",
            "--max-allowed-packet=1G",
            "--batch",
            database};
}

} // namespace larchway
