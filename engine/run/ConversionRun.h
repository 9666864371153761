#pragma once

#include "engine/model/ConnectionSettings.h"
#include "engine/model/TargetPlan.h"
#include "engine/model/UrlRewrite.h"
#include "engine/model/WriteMode.h"
#include "engine/model/WriteReport.h"
#include "engine/verify/Verify.h"

#include <atomic>
#include <optional>
#include <string>
#include <vector>

namespace larchway {

class ConversionPage;

struct RunOptions
{
    /// Where the log goes; empty means DefaultLogPath().
    std::string logPath;
    /// Batched by default: the same target and log as row by row, many times faster.
    WriteMode writeMode = WriteMode::Batched;
    /// Connect, read and inspect the target, but write nothing to either database (nor
    /// the log file).
    bool dryRun = false;
    /// Prefix replacements in post texts and attachment paths, in this order.
    std::vector<UrlRewriteRule> urlRewrites;
    /// Seconds to wait for a server to accept the connection.
    unsigned int connectTimeoutSeconds = ConnectionTimeouts{}.connectSeconds;
    /// Save the target tables' rows beside the log before the first delete.
    bool backup = true;
    /// The operator agreed beforehand (--yes): no question before the target is replaced.
    bool assumeYes = false;
    /// Set by the front end (a signal handler, say) to stop the write phase at the next row
    /// or statement, roll back and end the run.
    const std::atomic<bool>* cancel = nullptr;
    /// Compare the new blog with the old one at the end of a completed run (VerifyMove's
    /// checks, on the run's own reading of the source).
    bool verify = true;
    /// The new blog's folder, where the verification looks for every upload's file.
    std::string siteRoot;
};

enum class RunEnding
{
    Completed,
    LogNotCreated,
    PrefixRejected,
    SourceRefused,
    TargetRefused,
    TargetIncomplete, ///< target tables missing: nothing deleted
    Exception,
    PortRejected,     ///< a port outside 0..65535, before connecting
    SourceReadFailed, ///< a source statement failed: nothing written
    TargetLocked,     ///< another run holds the target: nothing deleted
    BackupFailed,     ///< the backup file could not be written: nothing deleted
    DeleteFailed,     ///< a delete failed: nothing inserted
    WriteStopped,     ///< the write phase stopped: connection lost, disk full, packet refused
    Interrupted,      ///< the front end asked to stop (RunOptions::cancel)
    TargetChanged,    ///< someone wrote into a live target table during the run: none replaced
    Declined,         ///< the operator answered No to the question: nothing changed
};

/// What a run did, for front ends that report more than the messages (the command line).
struct RunOutcome
{
    RunEnding ending = RunEnding::Completed;
    std::string logPath;
    std::size_t logLines = 0;
    /// Why the log could not be written completely (a full disk, say); empty when it was.
    std::string logWriteError;
    bool reachedTarget = false;
    double readSeconds = 0;
    double writeSeconds = 0;
    WriteReport report;
    std::optional<TargetPlan> plan; ///< dry runs only
    std::string backupPath;         ///< the backup this run saved, if any
    /// How the write phase keeps a stop from changing the target (known once inspected).
    WriteRoad road = WriteRoad::NewTables;
    std::string changedTable; ///< TargetChanged: the live table someone wrote into
    /// Target tables that cannot hold 4-byte characters, found before writing.
    std::vector<NarrowTable> narrowTables;
    /// The message of an ending other than Completed, with the server's error where one ended it.
    std::string endingText;
    /// The comparison of the new blog with the old one, after a completed run.
    std::optional<VerifyReport> verification;
};

/// One conversion, from opening the log to the closing question, reported through \a page:
/// progress at every Milestone (engine/model/Milestones.h), message boxes for the outcome and one
/// log line per row that did not reach the target.
RunOutcome RunConversion(ConversionPage& page, const RunOptions& options = {});

} // namespace larchway
