#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace larchway::test {

struct ProcessResult
{
    int status = -1; ///< the exit status, -1 when the process did not exit normally
    std::string out;
    std::string err;
};

/// A started program with its two outputs on pipes; pid is -1 when it could not start.
struct RunningProcess
{
    pid_t pid = -1;
    int out = -1;
    int err = -1;
};

/// The larchway-cli under test (LARCHWAY_CLI), empty when the build did not name it.
std::string CliProgram();

/// Starts a program (looked up in PATH when the name has no slash) with an argument vector,
/// standard input from /dev/null and both outputs on pipes; the environment is this process's.
RunningProcess StartProcess(const std::vector<std::string>& argv);

/// Reads standard error into \a seen until \a text appears (true) or it ends or 30 s pass
/// (false).
bool WaitForError(RunningProcess& running, std::string& seen, const std::string& text);

/// Reads both outputs to their end and waits for the exit; \a errSoFar is what was read from
/// standard error already.
ProcessResult FinishProcess(RunningProcess& running, const std::string& errSoFar = "");

/// StartProcess and FinishProcess in one.
ProcessResult RunProcess(const std::vector<std::string>& argv);

/// Starts a program (a path) on a new pseudo-terminal, its controlling terminal; the
/// terminal's other end goes to \a terminal. Returns the pid, negative when it could not fork.
pid_t StartOnTerminal(const std::vector<std::string>& argv, int& terminal);

/// Reads from the pseudo-terminal until \a wanted appears or it stays quiet for
/// \a quietMilliseconds; with \a wanted empty, until it ends or stays quiet.
bool ReadTerminalUntil(int terminal, std::string& screen, const std::string& wanted,
                       int quietMilliseconds = 30000);

/// Reads the pseudo-terminal to its end, waits for the program and closes the terminal;
/// returns the wait status.
int FinishOnTerminal(pid_t pid, int terminal, std::string& screen);

/// Whether a program of that name is in PATH.
bool ProgramInPath(const std::string& name);

/// A file's text written whole; fails the test when it cannot be.
void WriteTextFile(const std::string& path, const std::string& text);

} // namespace larchway::test
