/*
 * Runs one conversion from opening the log to the closing question. RunConversion owns the outcome
 * and the exception handling, while ConvertInside reads the source into a snapshot, then inspects
 * or writes the target. Both sides use the same connection object, one after the other, so the
 * source is disconnected before the target is contacted. Each way out records its ending in the
 * outcome, and the boolean from ConvertInside decides only whether the user is asked about viewing
 * the log.
 */
#include "ConversionRun.h"

#include "ClientOptions.h"
#include "ConnectionCharset.h"
#include "ConversionLog.h"
#include "ConversionPage.h"
#include "LogLocation.h"
#include "Messages.h"
#include "SourceReader.h"
#include "TablePrefix.h"
#include "TextFormat.h"

#include <chrono>
#include <exception>
#include <mysql++/mysql++.h>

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

// Options must be set before connect, which applies them. KeepsSettings runs only on an
// established connection, and its refusal counts as a failed connect.
bool Connect(mysqlpp::Connection& connection, const ConnectionSettings& settings)
{
    // The connection owns and frees the option; the next connect uses it.
    connection.set_option(new mysqlpp::SetCharsetNameOption(ConnectionCharset(settings.charset)));
    ApplyClientOptions(connection, settings);
    return connection.connect(settings.database.c_str(), ServerArgument(settings),
                              settings.user.c_str(), PasswordArgument(settings),
                              static_cast<unsigned int>(settings.port)) &&
           KeepsSettings(connection, settings);
}

std::string CompletionMessage(const RunOutcome& outcome, const ConversionLog& log)
{
    std::string text = message::kCompleted;
    // With 3 rows not written, the text names 3 and the log path instead of plain completion. A
    // log write error is appended to either text, since the log may then lack the very lines the
    // user is sent to.
    const std::size_t notWritten = outcome.report.RowsNotWritten();
    if (notWritten > 0)
        text = FormatText(message::kCompletedWithFailures,
                          {std::to_string(notWritten), outcome.logPath});
    if (!log.WriteError().empty())
        text += FormatText(message::kLogWriteFailed, {log.WriteError()});
    return text;
}

std::string MissingTablesMessage(const TargetPlan& plan)
{
    std::string names;
    // The separator goes before every name but the first, so two tables a and b read "a、b".
    for (const std::string& table : plan.missingTables)
        names += (names.empty() ? "" : "、") + table;
    return "目标数据库缺少表：" + names;
}

/// Ends the run the way a refused connection does: the message, then the log closed, and
/// no closing question.
bool EndEarly(ConversionPage& page, RunOutcome& outcome, RunEnding ending, const std::string& text)
{
    outcome.ending = ending;
    ShowMessage(page, text);
    page.Log().Close();
    return false;
}

std::string BadPrefixMessage(const char* side, const std::string& prefix)
{
    return FormatText(message::kBadPrefix, {side, prefix});
}

/// The part of the run in which the client library may raise. Returns true when the run
/// goes on to the closing question.
bool ConvertInside(ConversionPage& page, const RunOptions& options, RunOutcome& outcome)
{
    ConversionLog& log = page.Log();
    // Passing false turns off the library's exceptions for this connection, so a refused connect
    // comes back as a false result with its text in error().
    mysqlpp::Connection connection(false);
    const auto progress = [&page](int position) { page.ProgressSink(position); };

    const ConnectionSettings source = page.ReadSourceSettings();
    // The prefix is checked before connecting, so a rejected one ends the run without contacting
    // that server.
    if (!IsValidTablePrefix(source.tablePrefix))
        return EndEarly(page, outcome, RunEnding::PrefixRejected,
                        BadPrefixMessage(message::kSourceSide, source.tablePrefix));
    page.ProgressSink(10);
    if (!Connect(connection, source))
        return EndEarly(page, outcome, RunEnding::SourceRefused, connection.error());

    const auto readStart = Clock::now();
    // The snapshot holds what the later steps need from the source, which is why the connection
    // can be given up right after it. Batched writing also selects one grouped comment count over
    // a query for each post.
    const SourceSnapshot snapshot =
        ReadSource(connection, source.tablePrefix, progress,
                   options.writeMode == WriteMode::Batched ? CommentCountQuery::Grouped
                                                           : CommentCountQuery::PerPost);
    connection.disconnect();
    outcome.readSeconds = SecondsSince(readStart);
    for (const std::string& failure : snapshot.site.readFailures)
        log.Write(failure);
    page.ProgressSink(50);

    // Target settings are requested only now, so the front end supplies them as they stand after
    // the source has been read.
    const ConnectionSettings target = page.ReadTargetSettings();
    if (!IsValidTablePrefix(target.tablePrefix))
        return EndEarly(page, outcome, RunEnding::PrefixRejected,
                        BadPrefixMessage(message::kTargetSide, target.tablePrefix));
    if (!Connect(connection, target))
        return EndEarly(page, outcome, RunEnding::TargetRefused, connection.error());
    outcome.reachedTarget = true;

    // A dry run shares every step up to here, including both connections, but returns before
    // WriteTarget. Missing tables give TargetIncomplete rather than an early refusal, and the plan
    // stays in the outcome either way.
    if (options.dryRun) {
        outcome.plan = InspectTarget(connection, target.tablePrefix, snapshot);
        connection.disconnect();
        log.Close();
        page.ProgressSink(100);
        const bool complete = outcome.plan->missingTables.empty();
        outcome.ending = complete ? RunEnding::Completed : RunEnding::TargetIncomplete;
        ShowMessage(page, complete ? message::kDryRunDone : MissingTablesMessage(*outcome.plan));
        return false;
    }

    const auto writeStart = Clock::now();
    outcome.report = WriteTarget(connection, target.tablePrefix, snapshot, log, progress,
                                 options.writeMode, options.urlRewrites);
    outcome.writeSeconds = SecondsSince(writeStart);
    connection.disconnect();
    // Closed before the message appears, so the file is complete while the dialog waits. The line
    // count and write error read afterwards survive the close.
    log.Close();
    outcome.logLines = log.LinesWritten();
    page.ProgressSink(100);
    outcome.ending = RunEnding::Completed;
    ShowMessage(page, CompletionMessage(outcome, log));
    return true;
}

} // namespace

RunOutcome RunConversion(ConversionPage& page, const RunOptions& options)
{
    RunOutcome outcome;
    outcome.logPath = options.logPath.empty() ? DefaultLogPath() : options.logPath;
    ConversionLog& log = page.Log();

    std::string reason;
    // Without a log the run stops before any settings are read, so neither database is contacted.
    if (!log.Open(outcome.logPath, &reason)) {
        outcome.ending = RunEnding::LogNotCreated;
        ShowMessage(page, FormatText(message::kLogNotCreated, {outcome.logPath, reason}));
        return outcome;
    }
    page.ProgressSink(0);

    bool askToViewLog = false;
    try {
        // The outcome is passed by reference, so what was filled in before an exception, such as
        // readSeconds or reachedTarget, is still reported. A throw inside WriteTarget leaves the
        // report unassigned.
        askToViewLog = ConvertInside(page, options, outcome);
    } catch (const mysqlpp::Exception& error) {
        // The connection and the snapshot are gone by now, so nothing is held open while
        // the operator reads the message.
        outcome.ending = RunEnding::Exception;
        ShowMessage(page, error.what());
        askToViewLog = true;
    } catch (const std::exception& error) {
        outcome.ending = RunEnding::Exception;
        ShowMessage(page, error.what());
        askToViewLog = true;
    }
    // Early endings, dry runs and exceptions skip the count taken after writing, so it is taken
    // here for all of them. Closing again is harmless, as a closed log ignores it.
    outcome.logLines = log.LinesWritten();
    log.Close();

    // The question is reached only after a completed write or an exception; refusals and dry runs
    // have already shown their only message.
    if (askToViewLog && page.MessageBox(message::kAskViewLog, message::kAskViewLogCaption,
                                        MessageButtons::YesNo) == MessageAnswer::Yes)
        page.OpenWithDesktop(outcome.logPath);
    return outcome;
}

} // namespace larchway
