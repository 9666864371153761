#pragma once

#include "TargetInspection.h"
#include "TargetWriter.h"
#include "WriteReport.h"

#include <optional>
#include <string>

namespace larchway {

class ConversionPage;

struct RunOptions
{
    /// Where the log goes; empty means DefaultLogPath().
    std::string logPath;
    /// Batched by default: the same target and log as row by row, many times faster.
    WriteMode writeMode = WriteMode::Batched;
    /// Connect, read and inspect the target, but write nothing to either database.
    bool dryRun = false;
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
