#pragma once

#include "TargetInspection.h"
#include "TargetWriter.h"
#include "WriteReport.h"

#include <optional>
#include <string>
#include <vector>

namespace larchway {

class ConversionPage;

struct RunOptions
{
    /// Where the log goes; empty means DefaultLogPath().
    std::string logPath;
    WriteMode writeMode = WriteMode::RowByRow;
    /// Connect, read and inspect the target, but write nothing to either database.
    bool dryRun = false;
    /// Prefix replacements in post texts and attachment paths, in this order.
    std::vector<UrlRewriteRule> urlRewrites;
};

enum class RunEnding
{
    Completed,
    LogNotCreated,
    PrefixRejected,
    SourceRefused,
    TargetRefused,
    TargetIncomplete, ///< a dry run found target tables missing
    Exception,
};

/// What a run did, for front ends that report more than the messages (the command line).
struct RunOutcome
{
    RunEnding ending = RunEnding::Completed;
    std::string logPath;
    std::size_t logLines = 0;
    std::string backupPath; ///< the target's rows saved before the deletes; empty: none saved
    bool reachedTarget = false;
    double readSeconds = 0;
    double writeSeconds = 0;
    WriteReport report;
    std::optional<TargetPlan> plan; ///< dry runs only
};

/// One conversion, from opening the log to the closing question, reported through \a page:
/// progress 0, 10, 20, 30, 50, 60, 80, 90 and 100, message boxes for the outcome and one log
/// line per row that did not reach the target.
RunOutcome RunConversion(ConversionPage& page, const RunOptions& options = {});

} // namespace larchway
