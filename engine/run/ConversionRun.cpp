#include "engine/run/ConversionRun.h"

#include "engine/base/TablePrefix.h"
#include "engine/base/TextFormat.h"
#include "engine/connect/ServerConnection.h"
#include "engine/convert/TargetInspection.h"
#include "engine/convert/TargetWriter.h"
#include "engine/convert/WritePhaseGuard.h"
#include "engine/model/ConversionLog.h"
#include "engine/model/ConversionPage.h"
#include "engine/model/LogLocation.h"
#include "engine/model/LogMessages.h"
#include "engine/model/Messages.h"
#include "engine/model/Milestones.h"
#include "engine/source/SourceReader.h"
#include "engine/target/ShadowTables.h"
#include "engine/target/TargetBackup.h"
#include "engine/target/TargetHoldings.h"
#include "engine/target/TargetLock.h"
#include "engine/verify/VerifyRun.h"

#include <chrono>
#include <exception>
#include <mysql++/mysql++.h>
#include <optional>
#include <vector>

namespace larchway {

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void ShowMessage(ConversionPage& page, const std::string& text)
{
    page.MessageBox(text, std::string(), MessageButtons::Ok);
}

std::string CompletionMessage(const RunOutcome& outcome, const ConversionLog& log,
                              const std::string& database)
{
    std::string text = message::kCompleted;
    const WriteReport& report = outcome.report;
    const std::size_t notWritten = report.RowsNotWritten();
    if (report.stopped && report.stopCause == StopCause::Interrupted)
        text = FormatText(report.nothingKept ? message::kInterruptedNothingKept
                                             : message::kInterrupted,
                          {std::to_string(notWritten), outcome.logPath});
    else if (report.stopped)
        text = FormatText(message::kWriteStopped, {StopCauseText(report.stopCause), report.stopText,
                                                   std::to_string(notWritten), outcome.logPath}) +
               (report.nothingKept ? message::kTargetUnchanged : "");
    else if (notWritten > 0)
        text = FormatText(message::kCompletedWithFailures,
                          {std::to_string(notWritten), outcome.logPath});
    if (!outcome.backupPath.empty())
        text +=
            FormatText(message::kBackupSaved, {outcome.backupPath, database, outcome.backupPath});
    if (!log.WriteError().empty())
        text += FormatText(message::kLogWriteFailed, {log.WriteError()});
    return text;
}

std::string MissingTablesMessage(const TargetPlan& plan)
{
    return FormatText(message::kTablesMissing, {MissingTableNames(plan)});
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

/// Every table the write phase changes, which the backup saves first.
std::vector<std::string> TablesToBackUp(const std::string& prefix)
{
    std::vector<std::string> tables;
    for (const TargetTable table : kTargetTables)
        tables.push_back(prefix + TargetTableName(table));
    return tables;
}

/// How a run ends: its ending and the message that tells the operator.
struct Ending
{
    RunEnding ending = RunEnding::Completed;
    std::string message;
    /// A write phase's message names the log and counts its lines, so the log closes first.
    bool closeLogFirst = false;
};

/// An ending before the write phase ran: no closing question follows.
Ending EndEarly(RunEnding ending, std::string text)
{
    return Ending{ending, std::move(text)};
}

/// A side that refused the connection; an option file that overrode its settings ends the run
/// as a client library error does.
Ending EndRefused(RunEnding ending, const ConnectRefusal& refusal)
{
    return EndEarly(refusal.optionFileOverrode ? RunEnding::Exception : ending, refusal.message);
}

std::string BadPrefixMessage(const char* side, const std::string& prefix)
{
    return FormatText(message::kBadPrefix, {side, prefix});
}

std::string BadPortMessage(const char* side, std::int32_t port)
{
    return FormatText(message::kBadPort, {side, std::to_string(port)});
}

RunEnding EndingOf(const WriteReport& report)
{
    if (!report.deleteError.empty())
        return RunEnding::DeleteFailed;
    if (report.stopped)
        return report.stopCause == StopCause::Interrupted ? RunEnding::Interrupted
                                                          : RunEnding::WriteStopped;
    return RunEnding::Completed;
}

VerifyOptions VerifyOptionsOf(const RunOptions& options)
{
    VerifyOptions verify;
    verify.siteRoot = options.siteRoot;
    verify.urlRewrites = options.urlRewrites;
    verify.connectTimeoutSeconds = options.connectTimeoutSeconds;
    return verify;
}

/// New tables swapped in where the account may create, drop and rename tables and their
/// names fit; else the one transaction.
WriteRoad ChooseRoad(mysqlpp::Connection& connection, const std::string& prefix)
{
    mysqlpp::Query query = connection.query();
    return NewTableNamesFit(prefix) && MayReplaceTables(query) ? WriteRoad::NewTables
                                                               : WriteRoad::OneTransaction;
}

/// After the write phase on the new tables: puts them in place of the live ones, unless the
/// phase stopped or someone wrote into a live table since \a before was taken; then they are
/// dropped and the live blog stays as it was. An ending other than Completed comes back with
/// its message.
std::optional<Ending> SwapOrDrop(mysqlpp::Connection& connection, const std::string& prefix,
                                 const std::vector<std::string>& before, RunOutcome& outcome,
                                 ConversionLog& log)
{
    mysqlpp::Query query = connection.query();
    WriteReport& report = outcome.report;
    if (report.stopped || !report.deleteError.empty()) {
        DropNewTables(query, prefix);
        return std::nullopt;
    }
    outcome.changedTable = ChangedTable(before, LiveChecksums(query, prefix), prefix);
    if (!outcome.changedTable.empty()) {
        DropNewTables(query, prefix);
        log.Write(FormatText(message::kLogTargetChanged, {outcome.changedTable}));
        return Ending{RunEnding::TargetChanged,
                      FormatText(message::kTargetChanged, {outcome.changedTable}), true};
    }
    if (const Outcome<> swapped = SwapInNewTables(query, prefix); !swapped) {
        const std::string& error = swapped.Error();
        DropNewTables(query, prefix);
        log.Write(FormatText(message::kLogSwapFailed, {error}));
        report.stopped = true;
        report.stopCause = StopCause::ServerError;
        report.stopText = error;
        report.KeepNothing();
        return Ending{RunEnding::WriteStopped, FormatText(message::kSwapFailed, {error}), true};
    }
    return std::nullopt;
}

/// The part of the run in which the client library may raise. The connection and the
/// snapshot live here, so both are gone when the run's message shows.
Ending ConvertInside(ConversionPage& page, const RunOptions& options, RunOutcome& outcome)
{
    ConversionLog& log = page.Log();
    mysqlpp::Connection connection(false);
    const auto progress = [&page](int position) { page.ProgressSink(position); };
    ConnectionTimeouts timeouts;
    timeouts.connectSeconds = options.connectTimeoutSeconds;

    const ConnectionSettings source = page.ReadSourceSettings();
    if (!IsValidTablePrefix(source.tablePrefix))
        return EndEarly(RunEnding::PrefixRejected,
                        BadPrefixMessage(message::kSourceSide, source.tablePrefix));
    if (!IsValidPort(source.port))
        return EndEarly(RunEnding::PortRejected, BadPortMessage(message::kSourceSide, source.port));
    page.ProgressSink(kConnectingSource);
    if (const auto connected = ConnectToServer(connection, source, message::kSourceSide, timeouts);
        !connected)
        return EndRefused(RunEnding::SourceRefused, connected.Error());

    const auto readStart = Clock::now();
    const auto read = ReadSource(connection, source.tablePrefix, progress,
                                 FurtherSessionsTo(source, message::kSourceSide, timeouts));
    connection.disconnect();
    outcome.readSeconds = SecondsSince(readStart);
    if (!read) {
        const SourceReadFailure& failure = read.Error();
        log.Write(FormatText(message::kLogSourceReadFailed, {failure.table, failure.error}));
        return EndEarly(RunEnding::SourceReadFailed,
                        FormatText(message::kSourceReadFailed, {failure.table, failure.error}));
    }
    const SourceSnapshot& snapshot = read.Value();
    page.ProgressSink(kSourceRead);

    const ConnectionSettings target = page.ReadTargetSettings();
    if (!IsValidTablePrefix(target.tablePrefix))
        return EndEarly(RunEnding::PrefixRejected,
                        BadPrefixMessage(message::kTargetSide, target.tablePrefix));
    if (!IsValidPort(target.port))
        return EndEarly(RunEnding::PortRejected, BadPortMessage(message::kTargetSide, target.port));
    if (const auto connected = ConnectToServer(connection, target, message::kTargetSide, timeouts);
        !connected)
        return EndRefused(RunEnding::TargetRefused, connected.Error());
    outcome.reachedTarget = true;

    TargetPlan plan = InspectTarget(connection, target.tablePrefix, snapshot);
    outcome.narrowTables = plan.narrowTables;
    outcome.road = ChooseRoad(connection, target.tablePrefix);
    {
        mysqlpp::Query query = connection.query();
        plan.holdings = ReadTargetHoldings(query, target.tablePrefix);
        plan.stopCannotBeUndone = outcome.road == WriteRoad::OneTransaction &&
                                  plan.missingTables.empty() &&
                                  !TablesAreTransactional(query, target.tablePrefix);
    }
    if (options.dryRun) {
        outcome.plan = std::move(plan);
        page.ProgressSink(kDone);
        if (!outcome.plan->missingTables.empty())
            return Ending{RunEnding::TargetIncomplete, MissingTablesMessage(*outcome.plan)};
        if (!outcome.plan->unfitColumns.empty())
            return Ending{RunEnding::TargetIncomplete,
                          FormatText(message::kColumnsUnfit, {UnfitColumnTexts(*outcome.plan)})};
        return Ending{RunEnding::Completed, message::kDryRunDone};
    }
    if (!plan.missingTables.empty()) {
        log.Write(FormatText(message::kLogTablesMissing, {MissingTableNames(plan)}));
        return EndEarly(RunEnding::TargetIncomplete,
                        FormatText(message::kTargetTablesMissing, {MissingTableNames(plan)}));
    }
    // Every post would fail on a missing column, after the four tables were emptied.
    if (!plan.unfitColumns.empty()) {
        log.Write(FormatText(message::kLogColumnsUnfit, {UnfitColumnTexts(plan)}));
        return EndEarly(RunEnding::TargetIncomplete,
                        FormatText(message::kColumnsUnfit, {UnfitColumnTexts(plan)}));
    }

    const auto interrupted = [&] { return options.cancel && options.cancel->load(); };
    // A run stopped while it read is not asked about any more.
    if (!interrupted() && !options.assumeYes) {
        const std::string holdings = HoldingsText(plan, target.database, target.tablePrefix);
        const char* question = outcome.road == WriteRoad::NewTables
                                   ? message::kConfirmReplace
                                   : message::kConfirmReplaceInPlace;
        if (page.MessageBox(FormatText(question, {holdings}), message::kConfirmReplaceCaption,
                            MessageButtons::YesNoDefaultNo) != MessageAnswer::Yes)
            return EndEarly(RunEnding::Declined, message::kDeclined);
    }
    if (interrupted()) {
        log.Write(message::kLogInterruptedBeforeWriting);
        return EndEarly(RunEnding::Interrupted, message::kInterruptedBeforeWriting);
    }

    // Held by this connection until it closes: a second run into the same tables would
    // interleave its rows with this one's.
    if (!TakeTargetLock(connection, target)) {
        log.Write(message::kLogTargetLocked);
        return EndEarly(RunEnding::TargetLocked,
                        FormatText(message::kTargetLocked, {target.database, target.tablePrefix}));
    }
    mysqlpp::Query query = connection.query();
    if (outcome.road == WriteRoad::NewTables) {
        if (const Outcome<> dropped = DropLeftoverNewTables(query, target.tablePrefix, log);
            !dropped) {
            const std::string table = NewTablePrefix(target.tablePrefix) + "*";
            log.Write(FormatText(message::kLogNewTablesFailed, {table, dropped.Error()}));
            return EndEarly(RunEnding::DeleteFailed,
                            FormatText(message::kNewTablesFailed, {table, dropped.Error()}));
        }
    }
    // Taken before the backup reads them: a row written from here on is either in the backup
    // or makes the swap stop.
    const std::vector<std::string> liveBefore = LiveChecksums(query, target.tablePrefix);
    if (options.backup) {
        const BackupOutcome backup = BackUpTarget(
            target, timeouts, FolderOf(outcome.logPath), TablesToBackUp(target.tablePrefix),
            [&page](const std::string& table, std::size_t rows) {
                page.ShowProgressDetail(ProgressDetail{
                    kCategoriesWritten, message::kBackingUpTableStep, table, rows, 0});
            });
        if (!backup) {
            const BackupFailure& failure = backup.Error();
            log.Write(FormatText(message::kLogBackupFailed, {failure.path, failure.error}));
            return EndEarly(RunEnding::BackupFailed,
                            FormatText(message::kBackupFailed, {failure.path, failure.error}));
        }
        outcome.backupPath = backup.Value();
        log.Write(FormatText(message::kLogBackupSaved, {outcome.backupPath}));
    }

    // Only quotes values, on the batched road's second thread. No database, so it is never
    // taken for the run's own session.
    mysqlpp::Connection quoting(false);
    ConnectionSettings quotingSettings = target;
    quotingSettings.database.clear();
    mysqlpp::Connection* quotingConnection =
        options.writeMode == WriteMode::Batched
            ? ConnectFurther(quoting, quotingSettings, message::kTargetSide, timeouts)
            : nullptr;

    if (outcome.road == WriteRoad::NewTables) {
        if (const auto made = CreateNewTables(query, target.tablePrefix); !made) {
            const NewTableFailure& failure = made.Error();
            DropNewTables(query, target.tablePrefix);
            log.Write(FormatText(message::kLogNewTablesFailed, {failure.table, failure.error}));
            return EndEarly(RunEnding::DeleteFailed,
                            FormatText(message::kNewTablesFailed, {failure.table, failure.error}));
        }
        log.ShowTablesAs(NewTablePrefix(target.tablePrefix), target.tablePrefix);
    }
    const auto writeStart = Clock::now();
    outcome.report = WriteTarget(
        connection, target.tablePrefix, snapshot, log, progress, options.writeMode,
        options.urlRewrites, options.cancel, quotingConnection, outcome.road,
        [&page](const ProgressDetail& detail) { page.ShowProgressDetail(detail); },
        // Further sessions for the large tables, opened while they are written.
        FurtherSessionsTo(target, message::kTargetSide, timeouts));
    outcome.writeSeconds = SecondsSince(writeStart);
    log.ShowTablesAs(std::string(), std::string());
    // Tables without transactions keep what a stopped phase wrote: the backup puts them back.
    WriteReport& report = outcome.report;
    if (report.stopped && !report.nothingKept && !outcome.backupPath.empty()) {
        const Outcome<> restored = RestoreTargetBackup(target, timeouts, outcome.backupPath);
        if (restored) {
            log.Write(FormatText(message::kLogBackupRestored, {outcome.backupPath}));
            report.KeepNothing();
        } else {
            log.Write(
                FormatText(message::kLogBackupNotRestored, {outcome.backupPath, restored.Error()}));
        }
    }
    std::optional<Ending> swapEnding;
    if (outcome.road == WriteRoad::NewTables)
        swapEnding = SwapOrDrop(connection, target.tablePrefix, liveBefore, outcome, log);
    ReleaseTargetLock(connection, target);
    if (swapEnding)
        return *swapEnding;
    const RunEnding ending = EndingOf(outcome.report);
    if (ending == RunEnding::DeleteFailed)
        return EndEarly(ending, FormatText(message::kDeleteFailed, {outcome.report.deleteTable,
                                                                    outcome.report.deleteError}));
    if (ending == RunEnding::Completed && options.verify)
        outcome.verification =
            VerifyAfterRun(connection, target, snapshot, log, VerifyOptionsOf(options));
    if (ending == RunEnding::Completed)
        page.ProgressSink(kDone);
    return Ending{ending, CompletionMessage(outcome, log, target.database), true};
}

/// The closing question follows a write phase that ran (to its end or until it stopped) and
/// a library error; every other ending wrote nothing worth reading in the log.
bool OffersTheLog(const RunOutcome& outcome, const RunOptions& options)
{
    if (outcome.ending == RunEnding::Exception)
        return true;
    return !options.dryRun && (outcome.ending == RunEnding::Completed || outcome.report.stopped);
}

} // namespace

RunOutcome RunConversion(ConversionPage& page, const RunOptions& options)
{
    RunOutcome outcome;
    outcome.logPath = options.logPath.empty() ? DefaultLogPath() : options.logPath;
    ConversionLog& log = page.Log();

    // A dry run writes nothing, not even the log: the previous run's log stays.
    if (const Outcome<> opened = options.dryRun ? Outcome<>() : log.Open(outcome.logPath);
        !opened) {
        outcome.ending = RunEnding::LogNotCreated;
        outcome.endingText = FormatText(message::kLogNotCreated, {outcome.logPath, opened.Error()});
        ShowMessage(page, outcome.endingText);
        return outcome;
    }
    page.ProgressSink(kStarted);

    Ending end;
    try {
        end = ConvertInside(page, options, outcome);
    } catch (const std::exception& error) {
        // The client library's exceptions are std::exceptions too, as is running out of
        // memory: each ends the run with its text.
        end = Ending{RunEnding::Exception, error.what()};
    }
    outcome.ending = end.ending;
    if (end.ending != RunEnding::Completed)
        outcome.endingText = end.message;
    // The one place the log closes, whatever way the run ended, and always before the closing
    // question hands it to the desktop: before a write phase's message, which counts its
    // lines; after the message of any other ending, which the operator reads first.
    const auto closeLog = [&] {
        outcome.logLines = log.LinesWritten();
        outcome.logWriteError = log.WriteError();
        log.Close();
    };
    if (end.closeLogFirst)
        closeLog();
    ShowMessage(page, end.message);
    if (!end.closeLogFirst)
        closeLog();

    if (OffersTheLog(outcome, options) &&
        page.MessageBox(message::kAskViewLog, message::kAskViewLogCaption, MessageButtons::YesNo) ==
            MessageAnswer::Yes)
        page.OpenWithDesktop(outcome.logPath);
    return outcome;
}

} // namespace larchway
