/*
 * Runs child programs for the tests, either with standard output and error on pipes or on a
 * pseudo-terminal. On pipes, StartProcess returns the pid and the two read ends, WaitForError may
 * then consume standard error up to a marker, and FinishProcess drains both pipes, closes them and
 * reaps the child. Text that WaitForError has read is gone from the pipe, so it must be handed to
 * FinishProcess to appear in the result. On a terminal, StartOnTerminal, ReadTerminalUntil and
 * FinishOnTerminal play the same three parts with one descriptor that carries all the output.
 */
#include "ProcessRunner.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace larchway::test {

namespace {

// The pointers lead into the caller's strings, so argv must stay alive and unchanged until the
// program has been started. The exec family needs the null pointer at the end.
std::vector<char*> Pointers(std::vector<std::string>& argv)
{
    std::vector<char*> pointers;
    for (std::string& argument : argv)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

std::string CliProgram()
{
    const char* program = std::getenv("LARCHWAY_CLI");
    return program ? program : "";
}

RunningProcess StartProcess(const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv = arguments;
    std::vector<char*> pointers = Pointers(argv);

    int outPipe[2], errPipe[2];
    EXPECT_EQ(::pipe(outPipe), 0);
    EXPECT_EQ(::pipe(errPipe), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    // The child drops the read ends, and the parent closes its write ends below; were the parent
    // to keep them, reading would never reach the end of the output.
    posix_spawn_file_actions_addclose(&actions, outPipe[0]);
    posix_spawn_file_actions_addclose(&actions, errPipe[0]);
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, 0 for success, and the pid is meaningful only
    // then.
    const int spawned =
        ::posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    EXPECT_EQ(spawned, 0) << argv[0];
    RunningProcess running;
    running.pid = spawned == 0 ? pid : -1;
    running.out = outPipe[0];
    running.err = errPipe[0];
    return running;
}

bool WaitForError(RunningProcess& running, std::string& seen, const std::string& text)
{
    char buffer[4096];
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (seen.find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        // Waits at most 100 ms at a time, so that the 30 s limit is checked even while the program
        // is silent.
        pollfd ready{running.err, POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0)
            continue;
        const ssize_t got = ::read(running.err, buffer, sizeof buffer);
        if (got <= 0)
            return false;
        seen.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

ProcessResult FinishProcess(RunningProcess& running, const std::string& errSoFar)
{
    ProcessResult result;
    result.err = errSoFar;
    // Both outputs at once, so that neither pipe fills while the other is read.
    pollfd ends[2] = {{running.out, POLLIN, 0}, {running.err, POLLIN, 0}};
    std::string* texts[2] = {&result.out, &result.err};
    int open = 2;
    // A program that never started has no output to wait for: the loop is skipped, the pipes are
    // still closed and the status stays -1.
    while (running.pid >= 0 && open > 0 && ::poll(ends, 2, -1) > 0) {
        for (int i = 0; i < 2; ++i) {
            if (ends[i].fd < 0 || ends[i].revents == 0)
                continue;
            char buffer[4096];
            const ssize_t got = ::read(ends[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                texts[i]->append(buffer, static_cast<std::size_t>(got));
            } else {
                // poll ignores an entry with a negative descriptor, so an ended pipe no longer
                // wakes the loop while the other is still read.
                ends[i].fd = -1;
                --open;
            }
        }
    }
    ::close(running.out);
    ::close(running.err);
    if (running.pid >= 0) {
        int status = 0;
        ::waitpid(running.pid, &status, 0);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return result;
}

ProcessResult RunProcess(const std::vector<std::string>& argv)
{
    RunningProcess running = StartProcess(argv);
    return FinishProcess(running);
}

pid_t StartOnTerminal(const std::vector<std::string>& arguments, int& terminal)
{
    std::vector<std::string> argv = arguments;
    std::vector<char*> pointers = Pointers(argv);
    const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    // In the child, execv returns only on failure; _exit then leaves without running the test
    // program's exit handlers or flushing its copied buffers.
    if (pid == 0) {
        ::execv(pointers[0], pointers.data());
        ::_exit(127);
    }
    return pid;
}

bool ReadTerminalUntil(int terminal, std::string& screen, const std::string& wanted,
                       int quietMilliseconds)
{
    char buffer[1024];
    while (wanted.empty() || screen.find(wanted) == std::string::npos) {
        pollfd ready{terminal, POLLIN, 0};
        if (::poll(&ready, 1, quietMilliseconds) <= 0)
            return false;
        const ssize_t got = ::read(terminal, buffer, sizeof buffer);
        // On Linux, reading this end fails once the program's side is closed, so an error counts
        // as the end too. That is success only when no particular text was wanted.
        if (got <= 0)
            return wanted.empty();
        screen.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

int FinishOnTerminal(pid_t pid, int terminal, std::string& screen)
{
    // A loaded machine may keep a run silent for a while: read to its end, not to a pause.
    ReadTerminalUntil(terminal, screen, "", 120000);
    // The terminal is closed only after the wait, because closing this end earlier would hang up
    // on a program still running.
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(terminal);
    return status;
}

bool ProgramInPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    // Walks the colon-separated folders, skipping empty ones. For "/bin:/usr/bin", 13 characters
    // long, start goes 0, 5, 14, and 14 ends the loop.
    for (std::size_t start = 0; start <= folders.size();) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string candidate = folders.substr(start, end - start) + "/" + name;
        if (end > start && ::access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

void WriteTextFile(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    // Closing flushes the buffer, so a write that fails only at that point is still seen by the
    // check.
    file.close();
    ASSERT_FALSE(file.fail()) << path;
}

} // namespace larchway::test
