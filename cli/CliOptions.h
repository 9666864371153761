#pragma once

#include "ConnectionSettings.h"
#include "ConversionRun.h"
#include "TargetWriter.h"

#include <string>
#include <vector>

namespace larchway::cli {

/// Exit statuses, as --help and the README document them.
enum ExitStatus : int
{
    kExitCompleted = 0,      ///< the run completed and every row was written
    kExitRowsNotWritten = 1, ///< the run completed, some rows are in the log instead
    kExitUsage = 2,          ///< the command line is wrong
    kExitEndedEarly = 3,     ///< refused, rejected prefix, no log, library error, declined
};

struct CliOptions
{
    ConnectionSettings source;
    ConnectionSettings target;
    std::string logPath; ///< empty: beside the executable
    bool dryRun = false;
    bool yes = false;
    bool quiet = false;
    bool help = false;
    bool version = false;
    WriteMode writeMode = RunOptions{}.writeMode;
};

struct ParseResult
{
    bool ok = true;
    std::string error; ///< what is wrong, naming the flag
    CliOptions options;
};

/// The form's defaults: 127.0.0.1, 3306, root, emlog/typecho, emlog_/typecho_, UTF8, and
/// the passwords from LARCHWAY_SOURCE_PASSWORD and LARCHWAY_TARGET_PASSWORD.
CliOptions DefaultOptions();

/// Reads the arguments after the program name. A flag given twice keeps its last value.
/// Values may follow as the next argument or after '='.
ParseResult ParseCommandLine(const std::vector<std::string>& arguments);

std::string HelpText();

} // namespace larchway::cli
