/*
 * Loads SQL text into a private server by piping it to the command-line client, and finds the
 * Emlog tables that result. Two steps work on the text alone: one tells from its head and tail
 * whether the export was cut short, the other renames collations. LoadDump creates the database
 * over a mysql++ connection, forks the client, feeds it the text and takes the verdict from its
 * exit status and an output file in the server's folder. The survey opens a connection of its own,
 * so both need a running server.
 */
#include "engine/dump/DumpLoader.h"

#include "engine/connect/ServerConnection.h"
#include "engine/dump/DumpMessages.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <mysql++/mysql++.h>
#include <pthread.h>
#include <regex>
#include <set>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace larchway {

namespace {

constexpr char kEmlogStart[] = "#version:emlog";
constexpr char kEmlogEnd[] = "#the end of backup";
constexpr char kDumpToolEnd[] = "-- Dump completed";
/// The tables that make a set: the run reads all four.
constexpr const char* kEmlogTables[] = {"blog", "comment", "sort", "tag"};

std::size_t LineCount(const std::string& text)
{
    std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    if (!text.empty() && text.back() != '\n')
        ++lines;
    return lines;
}

/// phpMyAdmin encloses an export in a transaction by default and commits it at the end.
bool IsPhpMyAdminTransaction(const std::string& text)
{
    // Only the head is searched, so the same words in a post far below do not count; the newline
    // in the pattern ties the statement to the start of a line.
    const std::string head = text.substr(0, 2000);
    return head.find("-- phpMyAdmin SQL Dump") != std::string::npos &&
           head.find("\nSTART TRANSACTION;") != std::string::npos;
}

bool IsDumpToolFile(const std::string& text)
{
    const std::string head = text.substr(0, 400);
    return head.find("-- MySQL dump") != std::string::npos ||
           head.find("-- MariaDB dump") != std::string::npos;
}

/// SIGPIPE is held back while writing to the client, so that a client that stops early
/// ends the write with EPIPE instead of ending the program.
class PipeSignalHeld
{
public:
    PipeSignalHeld()
    {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    }
    ~PipeSignalHeld()
    {
        sigset_t pending;
        sigpending(&pending);
        // A write that met a closed pipe left SIGPIPE pending. It is taken off here without
        // waiting, because restoring the old mask first could deliver it and end the program.
        if (sigismember(&pending, SIGPIPE)) {
            const timespec none{0, 0};
            ::sigtimedwait(&pipe_, nullptr, &none);
        }
        ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    PipeSignalHeld(const PipeSignalHeld&) = delete;
    PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

private:
    sigset_t pipe_;
    sigset_t old_;
};

/// "ERROR 1064 (42000) at line 12: ..." gives 12; 0 when there is no line.
std::size_t LineOfClientError(const std::string& error)
{
    const std::size_t at = error.find(" at line ");
    if (at == std::string::npos)
        return 0;
    std::size_t line = 0;
    // The nine characters of " at line " are skipped, then digits are gathered: "12:" gives 1,
    // then 1 * 10 + 2 = 12, and the colon ends the loop.
    for (std::size_t i = at + 9; i < error.size() && error[i] >= '0' && error[i] <= '9'; ++i)
        line = line * 10 + static_cast<std::size_t>(error[i] - '0');
    return line;
}

std::string ReadWhole(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

/// The client's "ERROR ..." lines: it also echoes the failed statement, which may be a
/// megabyte of values.
std::string ErrorLines(const std::string& output)
{
    std::istringstream lines(output);
    std::string errors;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("ERROR", 0) == 0)
            errors += (errors.empty() ? "" : "\n") + line.substr(0, 1000);
    return errors.empty() ? output.substr(0, 1000) : errors;
}

bool Connect(mysqlpp::Connection& connection, const PrivateServer& server, std::string& error)
{
    // No database is named: LoadDump connects before its database need exist, and the survey looks
    // across databases.
    return ConnectToServer(connection, server.Settings("", "", "utf8mb4"), "MariaDB",
                           ConnectionTimeouts{}, error);
}

} // namespace

std::size_t TruncatedAfterLine(const std::string& text)
{
    // The closing line is looked for in the last 4096 bytes only, so a post that quotes it far
    // above does not hide a cut. A text of 10000 bytes is searched from 5904, one of 3000 from 0.
    const std::string tail = text.substr(text.size() > 4096 ? text.size() - 4096 : 0);
    const bool emlog = text.rfind(kEmlogStart, 0) == 0;
    if (emlog && tail.find(kEmlogEnd) == std::string::npos)
        return LineCount(text);
    if (!emlog && IsDumpToolFile(text) && tail.find(kDumpToolEnd) == std::string::npos)
        return LineCount(text);
    if (!emlog && IsPhpMyAdminTransaction(text) && tail.find("\nCOMMIT;") == std::string::npos)
        return LineCount(text);
    return 0;
}

std::string WithMariaDbCollations(const std::string& text)
{
    static const std::regex mysql8("utf8mb4_0900_[a-z_]*ci");
    if (text.find("utf8mb4_0900_") == std::string::npos)
        return text;
    std::string adapted;
    adapted.reserve(text.size());
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        // The newline stays part of the line, so the adapted text keeps its line count and the
        // client's error lines still fit the user's file. A last line without a newline ends where
        // the text does.
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string_view line(text.data() + start, end - start);
        const bool values = line.rfind("INSERT", 0) == 0 || line.rfind('(', 0) == 0;
        if (values || line.find("utf8mb4_0900_") == std::string_view::npos)
            adapted.append(line);
        else
            adapted += std::regex_replace(std::string(line), mysql8, "utf8mb4_unicode_ci");
        start = end;
    }
    return adapted;
}

DumpLoad LoadDump(const PrivateServer& server, const std::string& database, const std::string& text,
                  const std::atomic<bool>* cancel)
{
    DumpLoad load;
    {
        // False turns mysql++ exceptions off, so failures come back as return values. The inner
        // block closes this connection before the fork.
        mysqlpp::Connection connection(false);
        if (!Connect(connection, server, load.error))
            return load;
        mysqlpp::Query query = connection.query();
        query << "CREATE DATABASE IF NOT EXISTS `" << database
              << "` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci";
        if (!query.exec()) {
            load.error = query.error();
            return load;
        }
    }
    const std::string errors = server.Folder() + "/load-errors.txt";
    const std::vector<std::string> command = server.ClientCommand(database);
    // argv and envp point into command and environment, which must stay unchanged until the fork.
    // Both are built beforehand, since a child forked from a program with threads should not
    // allocate memory.
    std::vector<char*> argv;
    for (const std::string& part : command)
        argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    const std::vector<std::string> environment = ChildEnvironment();
    std::vector<char*> envp;
    for (const std::string& variable : environment)
        envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);

    int pipeEnds[2];
    // Close-on-exec removes the client's copy of the write end. If it kept one, it would never see
    // the end of its own input.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        load.error = std::strerror(errno);
        return load;
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(127);
        const int out = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0)
            ::_exit(127);
        ::dup2(pipeEnds[0], STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(pipeEnds[0]);
    if (pid < 0) {
        ::close(pipeEnds[1]);
        load.error = std::strerror(errno);
        return load;
    }
    {
        PipeSignalHeld held;
        constexpr std::size_t kBlock = 1 << 16;
        // A write may take less than a block, so done moves by what was accepted: 100000 bytes go
        // as 65536 and 34464 when both writes are taken whole.
        for (std::size_t done = 0; done < text.size();) {
            if (cancel && cancel->load()) {
                load.interrupted = true;
                break;
            }
            const std::size_t size = std::min(kBlock, text.size() - done);
            const ssize_t wrote = ::write(pipeEnds[1], text.data() + done, size);
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote <= 0)
                break; // the client stopped: its errors say why
            done += static_cast<std::size_t>(wrote);
        }
        ::close(pipeEnds[1]);
    }
    if (load.interrupted)
        ::kill(pid, SIGTERM);
    int status = 0;
    // The write end is closed by now, which is how the client learns that the text is complete;
    // waiting with it open would hang both.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (load.interrupted)
        return load;
    // A client that stopped reading early is judged here, not in the write loop: only exit status
    // 0 counts as loaded.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        load.ok = true;
        return load;
    }
    load.error = ErrorLines(ReadWhole(errors));
    load.failedLine = LineOfClientError(load.error);
    return load;
}

TableSurvey SurveyEmlogTables(const PrivateServer& server)
{
    TableSurvey survey;
    mysqlpp::Connection connection(false);
    if (!Connect(connection, server, survey.error))
        return survey;
    mysqlpp::Query query = connection.query(
        "SELECT TABLE_SCHEMA, TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA NOT IN "
        "('mysql', 'information_schema', 'performance_schema', 'sys') ORDER BY TABLE_SCHEMA, "
        "TABLE_NAME");
    const mysqlpp::StoreQueryResult rows = query.store();
    if (!rows) {
        survey.error = query.error();
        return survey;
    }
    std::set<std::pair<std::string, std::string>> names;
    for (const mysqlpp::Row& row : rows) {
        names.emplace(std::string(row[0]), std::string(row[1]));
        survey.tables.push_back(std::string(row[0]) + "." + std::string(row[1]));
    }
    const std::string first = kEmlogTables[0];
    for (const auto& name : names) {
        const std::string& database = name.first;
        const std::string& table = name.second;
        // The length is tested first, as the subtraction after it would wrap round for a name
        // shorter than "blog".
        if (table.size() < first.size() ||
            table.compare(table.size() - first.size(), first.size(), first) != 0)
            continue;
        // "emlog_blog" gives the prefix "emlog_", and the set counts when emlog_comment,
        // emlog_sort and emlog_tag are in the same database. A table named just "blog" gives an
        // empty prefix. Starting from one of the four names reports a set once.
        const std::string prefix = table.substr(0, table.size() - first.size());
        const bool complete = std::all_of(
            std::begin(kEmlogTables), std::end(kEmlogTables), [&](const char* emlogTable) {
                return names.count({database, prefix + emlogTable}) > 0;
            });
        if (complete)
            survey.sets.push_back({database, prefix});
    }
    return survey;
}

} // namespace larchway
