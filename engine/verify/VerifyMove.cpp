/*
 * Runs the check of a moved blog from start to end and turns each outcome into one VerifyReport
 * that is timed, logged and returned. VerifyMove starts from the page's settings and opens both
 * connections itself, while VerifyAfterRun takes a target connection and a source snapshot from
 * its caller. Both meet in CompareWithTarget, where the source must be complete before the target
 * is read, since StreamedCheck judges target rows against it as they arrive. Expected failures
 * travel back as a report with its ending set; exceptions are caught only in the two entry
 * functions.
 */
#include "engine/base/TablePrefix.h"
#include "engine/base/TextFormat.h"
#include "engine/connect/ServerConnection.h"
#include "engine/model/ConversionLog.h"
#include "engine/model/ConversionPage.h"
#include "engine/model/LogMessages.h"
#include "engine/model/Messages.h"
#include "engine/source/SourceReader.h"
#include "engine/verify/VerifyCompare.h"
#include "engine/verify/VerifyRun.h"

#include <chrono>
#include <ctime>
#include <exception>

namespace larchway {

namespace {

using Clock = std::chrono::steady_clock;

// The steady clock does not follow changes of the system time, so setting the computer's clock
// during a long check does not distort the seconds.
double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Fills in no groups, so Differing() and Changes() give 0 for such a report. Look at ending first:
// 0 differences mean a match only with VerifyEnding::Verified.
VerifyReport Failed(VerifyEnding ending, std::string error)
{
    VerifyReport report;
    report.ending = ending;
    report.error = std::move(error);
    return report;
}

/// A side that refused the connection; an option file that overrode its settings ends the
/// check as a client library error does.
VerifyReport Refused(VerifyEnding ending, const ConnectRefusal& refusal)
{
    return Failed(refusal.optionFileOverrode ? VerifyEnding::Exception : ending, refusal.message);
}

// Only the connect limit comes from the options; everything else in the timeouts keeps its
// default.
ConnectionTimeouts TimeoutsOf(const VerifyOptions& options)
{
    ConnectionTimeouts timeouts;
    timeouts.connectSeconds = options.connectTimeoutSeconds;
    return timeouts;
}

/// Reads the target, its comments and texts checked as they arrive, and compares.
VerifyReport CompareWithTarget(mysqlpp::Connection& connection, const ConnectionSettings& target,
                               const SourceSnapshot& source, const VerifyOptions& options)
{
    // Must exist before the read, because Takes() is how the reader passes rows to it on arrival,
    // and must outlive it, because CompareBlogs needs what it found.
    StreamedCheck streamed(source, options);
    const Outcome<TargetRows> rows =
        ReadTargetRows(connection, target.tablePrefix, streamed.Takes(),
                       FurtherSessionsTo(target, message::kTargetSide, TimeoutsOf(options)));
    if (!rows)
        return Failed(VerifyEnding::TargetReadFailed, rows.Error());
    // Calendar time, not Clock: a zone's offset depends on the date, which a steady clock cannot
    // give.
    return CompareBlogs(source, rows.Value(), options, std::time(nullptr), streamed);
}

// Returns at the first step that fails, so the ending names the earliest problem. A target that
// refuses the connection is therefore reported only after the whole old blog has been read.
VerifyReport VerifyInside(ConversionPage& page, const VerifyOptions& options)
{
    const ConnectionTimeouts timeouts = TimeoutsOf(options);
    const ConnectionSettings source = page.ReadSourceSettings();
    const ConnectionSettings target = page.ReadTargetSettings();
    for (const ConnectionSettings* side : {&source, &target}) {
        // side points at one of the two locals above, so its address tells which side the message
        // names. With both prefixes bad, only the source's is reported.
        if (!IsValidTablePrefix(side->tablePrefix))
            return Failed(VerifyEnding::PrefixRejected,
                          FormatText(message::kBadPrefix,
                                     {side == &source ? message::kSourceSide : message::kTargetSide,
                                      side->tablePrefix}));
    }
    // false turns off MySQL++'s exceptions for this connection, so a refusal comes back as the
    // result of ConnectToServer and keeps its own ending.
    mysqlpp::Connection sourceConnection(false);
    if (const auto connected =
            ConnectToServer(sourceConnection, source, message::kSourceSide, timeouts);
        !connected)
        return Refused(VerifyEnding::SourceRefused, connected.Error());
    // The old blog first: the target's texts are checked against it as they arrive. Its
    // connections close before the target's open, so that an account allowed one connection
    // to a server holding both blogs can check too.
    const auto read = ReadSource(
        sourceConnection, source.tablePrefix, [](int) {},
        FurtherSessionsTo(source, message::kSourceSide, timeouts));
    if (!read)
        return Failed(
            VerifyEnding::SourceReadFailed,
            FormatText(message::kSourceReadFailed, {read.Error().table, read.Error().error}));
    // The snapshot in read is used after this line, so it must hold its rows without the
    // connection.
    sourceConnection.disconnect();
    mysqlpp::Connection targetConnection(false);
    if (const auto connected =
            ConnectToServer(targetConnection, target, message::kTargetSide, timeouts);
        !connected)
        return Refused(VerifyEnding::TargetRefused, connected.Error());
    return CompareWithTarget(targetConnection, target, read.Value(), options);
}

} // namespace

std::size_t VerifyReport::Differing() const
{
    std::size_t total = 0;
    for (const VerifyGroup& group : groups)
        total += group.differing;
    return total;
}

// Kept apart from Differing(): a group can have changes and yet no differing row, and the log
// prints both numbers.
std::size_t VerifyReport::Changes() const
{
    std::size_t total = 0;
    for (const VerifyGroup& group : groups)
        total += group.changes;
    return total;
}

// An unknown name gives an empty string, not null, so the result can be made into a string without
// a test. A new group needs its entry here, or its log lines carry no label.
const char* VerifyGroupLabel(const std::string& name)
{
    static const std::pair<const char*, const char*> labels[] = {
        {"posts", message::kVerifyPosts},       {"pages", message::kVerifyPages},
        {"comments", message::kVerifyComments}, {"categories", message::kVerifyCategories},
        {"tags", message::kVerifyTags},         {"accounts", message::kVerifyAccounts},
        {"settings", message::kVerifySettings}, {"uploads", message::kVerifyUploads},
    };
    for (const auto& [key, label] : labels) {
        if (name == key)
            return label;
    }
    return "";
}

void LogVerifyReport(ConversionLog& log, const VerifyReport& report)
{
    if (!log.IsOpen())
        return;
    // The error is the whole entry for a check that broke off; totals of 0 would read like a
    // match.
    if (report.ending != VerifyEnding::Verified) {
        log.Write(FormatText(message::kVerifyFailed, {report.error}) + "\n");
        return;
    }
    std::size_t checked = 0;
    for (const VerifyGroup& group : report.groups)
        checked += group.checked;
    // One line when every row matches; the groups that differ or changed follow it.
    log.Write(FormatText(message::kLogVerifyTotal,
                         {std::to_string(checked), std::to_string(report.Differing()),
                          std::to_string(report.Changes())}));
    for (const VerifyGroup& group : report.groups) {
        if (group.differing == 0 && group.changes == 0)
            continue;
        const char* label = VerifyGroupLabel(group.name);
        log.Write(FormatText(message::kLogVerifyGroup,
                             {label, std::to_string(group.checked), std::to_string(group.matching),
                              std::to_string(group.differing), std::to_string(group.changes)}));
        for (const VerifyDifference& difference : group.differences)
            log.Write(
                FormatText(message::kLogVerifyDifference, {label, difference.id, difference.field,
                                                           difference.expected, difference.found}));
        for (const VerifyChange& change : group.namedChanges)
            log.Write(
                FormatText(message::kLogVerifyChange, {label, change.id,
                                                       change.what == std::string(kVerifyAdded)
                                                           ? message::kVerifyAddedText
                                                           : message::kVerifyChangedText}));
    }
}

// Neither tests the prefix nor connects: the caller hands over an open target connection and the
// settings that belong to it.
VerifyReport VerifyAfterRun(mysqlpp::Connection& connection, const ConnectionSettings& target,
                            const SourceSnapshot& source, ConversionLog& log,
                            const VerifyOptions& options)
{
    const auto start = Clock::now();
    VerifyReport report;
    try {
        report = CompareWithTarget(connection, target, source, options);
    } catch (const std::exception& error) {
        report = Failed(VerifyEnding::Exception, error.what());
    }
    // Set after the try block, since both assignments above replace the whole report and would
    // wipe out an earlier value.
    report.seconds = SecondsSince(start);
    LogVerifyReport(log, report);
    return report;
}

// A std::exception from reading the settings, connecting or comparing ends up in the report, so
// the caller has one result to look at and the log gets its entry either way.
VerifyReport VerifyMove(ConversionPage& page, const VerifyOptions& options)
{
    const auto start = Clock::now();
    VerifyReport report;
    try {
        report = VerifyInside(page, options);
    } catch (const std::exception& error) {
        report = Failed(VerifyEnding::Exception, error.what());
    }
    report.seconds = SecondsSince(start);
    LogVerifyReport(page.Log(), report);
    return report;
}

} // namespace larchway
