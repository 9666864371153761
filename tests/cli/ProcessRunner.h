#pragma once

#include <string>
#include <vector>

namespace larchway::test {

struct ProcessResult
{
    int status = -1; ///< the exit status, -1 when the process did not exit normally
    std::string out;
    std::string err;
};

/// Runs a program (looked up in PATH when the name has no slash) with an argument vector,
/// standard input from /dev/null and both outputs captured; the environment is this
/// process's.
ProcessResult RunProcess(const std::vector<std::string>& argv);

/// Whether a program of that name is in PATH.
bool ProgramInPath(const std::string& name);

/// A file's text written whole; fails the test when it cannot be.
void WriteTextFile(const std::string& path, const std::string& text);

} // namespace larchway::test
