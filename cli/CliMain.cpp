#include "CliMain.h"

#include "CliPage.h"
#include "CliTexts.h"
#include "ConnectionLines.h"
#include "ConnectionPaths.h"
#include "DumpRoad.h"
#include "PasswordPrompt.h"
#include "RedirectCommand.h"
#include "ReplacedFile.h"
#include "Summary.h"
#include "SummaryJson.h"
#include "VerifyCommand.h"
#include "Version.h"
#include "engine/base/TextFormat.h"
#include "engine/run/UndoRun.h"

#include <istream>
#include <iterator>
#include <ostream>

namespace larchway::cli {

std::size_t RowsRefused(const WriteReport& report)
{
    std::size_t refused = 0;
    for (const TableReport& table : report.tables)
        refused += table.failed + table.unsent;
    return refused;
}

int ExitStatusFor(const RunOutcome& outcome, bool dryRun)
{
    if (outcome.ending == RunEnding::Interrupted)
        return kExitInterrupted;
    if (outcome.ending != RunEnding::Completed)
        return kExitEndedEarly;
    // Rows left out on purpose (the old blog never showed them) are counted and logged, but
    // are no failure.
    if (!dryRun && RowsRefused(outcome.report) > 0)
        return kExitRowsNotWritten;
    if (outcome.verification && outcome.verification->Differing() > 0)
        return kExitRowsNotWritten;
    // A dry run's status follows what it foresees.
    if (dryRun && outcome.plan && RowsForeseenToFail(*outcome.plan) > 0)
        return kExitRowsNotWritten;
    return kExitCompleted;
}

namespace {

std::string LogLine(const std::string& path, std::size_t lines)
{
    return FormatText(text::kLogFileLine, {path, std::to_string(lines)});
}

/// Reads the passwords that the command line asks for. Returns the exit status that ends the
/// program, or -1 to go on.
int AskPasswords(CliOptions& options, std::istream& in, std::ostream& err, Terminal terminal)
{
    struct Side
    {
        bool ask;
        const char* flag;
        const char* variable;
        const char* prompt;
        ConnectionSettings& settings;
    } sides[] = {
        {options.askSourcePassword, "--source-ask-password", "LARCHWAY_SOURCE_PASSWORD",
         text::kSourcePasswordPrompt, options.source},
        {options.askTargetPassword, "--target-ask-password", "LARCHWAY_TARGET_PASSWORD",
         text::kTargetPasswordPrompt, options.target},
    };
    for (Side& side : sides) {
        if (!side.ask)
            continue;
        if (!terminal.inputIsTerminal) {
            err << FormatText(text::kPasswordNeedsTerminal, {side.flag, side.variable});
            return kExitUsage;
        }
        if (!ReadPassword(in, err, terminal.inputDescriptor, side.prompt, side.settings.password)) {
            err << text::kNoPasswordRead;
            return kExitEndedEarly;
        }
        side.settings.passwordGiven = true;
    }
    return -1;
}

/// Writes the JSON summary when --summary-json asked for it; a failure is told, the exit
/// status stays the run's.
void WriteSummaryJson(ReplacedFile& file, const CliOptions& options, const std::string& text,
                      std::ostream& err)
{
    if (!file.IsPrepared())
        return;
    if (const Outcome<> replaced = file.Replace(text); !replaced)
        err << FormatText(text::kSummaryNotWritten, {options.summaryJsonPath, replaced.Error()});
}

/// Readies the file sides (--source-dump, --target-dump) on a private server. Returns the exit
/// status that ends the program, or -1 to go on.
int PrepareDumpFiles(DumpRoad& dumps, CliOptions& options, ReplacedFile& summaryFile,
                     std::ostream& err, const std::atomic<bool>* cancel)
{
    if (!DumpRoad::Wanted(options))
        return -1;
    const int status = dumps.Prepare(options, err, cancel);
    if (status >= 0)
        WriteSummaryJson(summaryFile, options,
                         SummaryJson(RunOutcome(),
                                     status == kExitInterrupted ? "interrupted" : "dump-failed",
                                     status, options.dryRun, options.target.tablePrefix),
                         err);
    return status;
}

} // namespace

std::string NarrowTableLines(const std::vector<NarrowTable>& tables)
{
    std::string lines;
    for (const NarrowTable& table : tables)
        lines += FormatText(text::kNarrowTable,
                            {table.name, table.charset, std::to_string(table.rowsThatFail),
                             table.commentsOfFailingPosts == 0
                                 ? std::string()
                                 : FormatText(text::kNarrowTableComments,
                                              {std::to_string(table.commentsOfFailingPosts)}),
                             table.name});
    return lines;
}

int CliMain(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
            std::ostream& err, Terminal terminal, const std::atomic<bool>* cancel)
{
    const ParseResult parsed = ParseCommandLine(arguments);
    if (!parsed) {
        err << FormatText(text::kUsageError, {parsed.Error()});
        return kExitUsage;
    }
    CliOptions options = parsed.Value();
    if (options.help) {
        out << HelpText();
        return kExitCompleted;
    }
    if (options.version) {
        out << "larchway-cli " << LARCHWAY_FILE_VERSION << "\n";
        return kExitCompleted;
    }

    if (const Outcome<> usable = CheckConnectionPaths(options); !usable) {
        err << "larchway-cli：" << usable.Error() << "\n";
        return kExitUsage;
    }
    if (const int status = AskPasswords(options, in, err, terminal); status >= 0)
        return status;
    if (options.verbose)
        err << ConnectionLines(options);
    if (options.redirectsOnly)
        return WriteRedirects(options, err);
    if (options.undo) {
        ConnectionTimeouts timeouts;
        timeouts.connectSeconds = options.connectTimeoutSeconds;
        const Outcome<std::string> undo = UndoLastRun(options.target, timeouts);
        err << (undo ? undo.Value() : undo.Error()) << '\n';
        return undo ? kExitCompleted : kExitEndedEarly;
    }
    // Opened before anything connects, so that a path that cannot be written costs no run.
    ReplacedFile summaryFile;
    if (const Outcome<> prepared = options.summaryJsonPath.empty()
                                       ? Outcome<>()
                                       : summaryFile.Prepare(options.summaryJsonPath);
        !prepared) {
        err << FormatText(text::kSummaryNotCreated, {options.summaryJsonPath, prepared.Error()});
        return kExitEndedEarly;
    }

    if (options.verify) {
        std::string json;
        const int status = RunVerifyCommand(options, out, err, terminal.errorIsTerminal, json);
        WriteSummaryJson(summaryFile, options, json, err);
        return status;
    }

    RunOptions runOptions;
    runOptions.logPath = options.logPath; // empty: the run picks the default place
    runOptions.writeMode = options.writeMode;
    runOptions.dryRun = options.dryRun;
    runOptions.urlRewrites = options.urlRewrites;
    runOptions.connectTimeoutSeconds = options.connectTimeoutSeconds;
    runOptions.backup = options.backup;
    runOptions.cancel = cancel;
    runOptions.siteRoot = options.siteRoot;

    // The run asks on the terminal once it knows what the target holds. A target file changes
    // nothing of the user's until it is imported: no question.
    runOptions.assumeYes = options.yes || !options.targetDumpPath.empty();

    DumpRoad dumps;
    if (const int status = PrepareDumpFiles(dumps, options, summaryFile, err, cancel); status >= 0)
        return status;
    runOptions.backup = options.backup;

    CliPage page(options, err, terminal.errorIsTerminal, terminal.inputIsTerminal ? &in : nullptr);
    const RunOutcome outcome = RunConversion(page, runOptions);
    if (outcome.plan)
        out << FormatPlan(*outcome.plan, options.target.tablePrefix)
            << HoldingsText(*outcome.plan, options.target.database, options.target.tablePrefix)
            << '\n';
    else if (outcome.reachedTarget)
        out << FormatSummary(outcome, options.target.tablePrefix);
    if (outcome.verification)
        out << FormatVerifyReport(*outcome.verification);
    if (!outcome.plan)
        err << NarrowTableLines(outcome.narrowTables);
    if (!outcome.backupPath.empty())
        err << FormatText(text::kBackupFileLine,
                          {outcome.backupPath, options.target.database, outcome.backupPath});
    // A dry run writes no log.
    if (outcome.ending != RunEnding::LogNotCreated && !options.dryRun)
        err << LogLine(outcome.logPath, outcome.logLines) << '\n';
    int status = ExitStatusFor(outcome, options.dryRun);
    status = dumps.Finish(options, outcome, err, status);
    // The rules need the ids and slugs the run wrote, so only a completed run gets them.
    if (!options.redirectsFormat.empty() && outcome.ending == RunEnding::Completed) {
        const int redirects = WriteRedirects(options, err);
        if (status == kExitCompleted)
            status = redirects;
    }
    WriteSummaryJson(summaryFile, options,
                     SummaryJson(outcome, EndingName(outcome.ending), status, options.dryRun,
                                 options.target.tablePrefix),
                     err);
    return status;
}

} // namespace larchway::cli
