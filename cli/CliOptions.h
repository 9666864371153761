#pragma once

#include "engine/base/Outcome.h"
#include "engine/model/ConnectionSettings.h"
#include "engine/run/ConversionRun.h"

#include <string>
#include <vector>

namespace larchway::cli {

/// Exit statuses, as --help and the README document them.
enum ExitStatus : int
{
    kExitCompleted = 0,       ///< the run completed and every row was written
    kExitRowsNotWritten = 1,  ///< the target refused rows, or the new blog differs from the old
    kExitUsage = 2,           ///< the command line is wrong
    kExitEndedEarly = 3,      ///< refused, rejected prefix, no log, library error, declined
    kExitRedirectsFailed = 4, ///< the redirect rules could not be read or written
    kExitInterrupted = 130,   ///< SIGINT or SIGTERM: stopped at a row, rolled back
};

struct CliOptions
{
    ConnectionSettings source;
    ConnectionSettings target;
    std::string logPath; ///< empty: beside the executable
    bool dryRun = false;
    bool yes = false;
    bool quiet = false;
    bool verbose = false; ///< also say where each side connects, before it does
    bool help = false;
    bool version = false;
    WriteMode writeMode = RunOptions{}.writeMode;
    std::vector<UrlRewriteRule> urlRewrites; ///< --rewrite-url, in the order given
    std::string redirectsFormat; ///< kRedirectsNginx, kRedirectsApache or empty: no rules
    std::string redirectsFile;
    bool redirectsOnly = false; ///< write the rules for an earlier run, and nothing else
    bool targetUrlRewrite = false;
    std::string redirectsBase; ///< where both blogs live on their site, "/PATH"; empty: the root
    bool askSourcePassword = false;
    bool askTargetPassword = false;
    std::string summaryJsonPath; ///< empty: no machine-readable summary
    unsigned int connectTimeoutSeconds = RunOptions{}.connectTimeoutSeconds;
    bool backup = true;
    /// An Emlog backup or database export to convert from instead of a source server.
    std::string sourceDumpPath;
    bool sourcePrefixGiven = false; ///< --source-prefix given: no prefix is looked for in the file
    /// A SQL file to write the result to instead of writing into a target server.
    std::string targetDumpPath;
    bool verify = false;  ///< only compare the new blog with the old one; convert nothing
    std::string siteRoot; ///< the new blog's folder, where every upload's file must be
    bool undo = false;    ///< put back the tables the last run replaced, and nothing else
};

inline constexpr char kRedirectsNginx[] = "nginx";
inline constexpr char kRedirectsApache[] = "apache";

/// The options, or what is wrong with the command line, naming the flag.
using ParseResult = Outcome<CliOptions>;

/// The form's defaults: 127.0.0.1, 3306, root, emlog/typecho, emlog_/typecho_, UTF8, and
/// the passwords from LARCHWAY_SOURCE_PASSWORD and LARCHWAY_TARGET_PASSWORD.
CliOptions DefaultOptions();

/// Reads the arguments after the program name. A flag given twice keeps its last value,
/// except --rewrite-url, which adds a rule each time. A long flag may be shortened to any
/// start that no other flag shares. -h, -P, -u and -S (--host, --port, --user, --socket) set
/// both sides, where a side's own flag does not, whichever comes first.
/// Values may follow as the next argument or after '='. A side with a defaults file leaves
/// the host, port, user and password that the command line and the environment do not give
/// to that file instead of the defaults above.
ParseResult ParseCommandLine(const std::vector<std::string>& arguments);

/// Every flag that ParseCommandLine accepts, from its own tables, for --help, the manual
/// page and the shell completion to be checked against.
std::vector<std::string> AcceptedFlags();

std::string HelpText();

} // namespace larchway::cli
