/*
 * Lets a conversion read from or write to SQL files by putting a private MariaDB server in place
 * of the real one. Prepare checks the files, starts the server, loads the source and creates the
 * target schema, and rewrites the options so that the run connects there. Finish then exports the
 * target database, so it needs the options Prepare changed and the server still running. The steps
 * of Prepare return -1 to go on, or the exit status to end with.
 */
#include "DumpRoad.h"

#include "CliTexts.h"
#include "engine/base/TablePrefix.h"
#include "engine/base/TextFormat.h"
#include "engine/connect/ServerConnection.h"
#include "engine/dump/DumpFile.h"
#include "engine/dump/DumpLoader.h"
#include "engine/dump/DumpMessages.h"
#include "engine/dump/TargetDump.h"
#include "engine/dump/TypechoSchema.h"
#include "engine/model/Messages.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ostream>
#include <unistd.h>

namespace larchway::cli {

namespace {

// Databases on the private server. The target's name is pasted between backquotes in a statement,
// so it must not contain one.
constexpr char kSourceDatabase[] = "larchway_source";
constexpr char kTargetDatabase[] = "larchway_target";
/// How many table names a message lists at most.
constexpr std::size_t kListedTables = 30;

std::string Joined(const std::vector<std::string>& parts)
{
    // An empty list gets a text of its own, so the message does not end in a gap.
    if (parts.empty())
        return message::kNothingFound;
    std::string list;
    for (std::size_t i = 0; i < parts.size() && i < kListedTables; ++i)
        list += (i ? text::kListSeparator : "") + parts[i];
    // The number is that of all names, not of those left out: 45 names give the first 30 and then
    // 45.
    if (parts.size() > kListedTables)
        list += FormatText(text::kListCut, {std::to_string(parts.size())});
    return list;
}

std::string PrefixList(const std::vector<EmlogTableSet>& sets)
{
    std::vector<std::string> prefixes;
    // The quotation marks keep an empty prefix visible in the list.
    for (const EmlogTableSet& set : sets)
        prefixes.push_back("“" + set.prefix + "”");
    return Joined(prefixes);
}

/// The private server's target database, made and filled as Typecho's installer leaves it.
Outcome<> MakeTargetSchema(const ConnectionSettings& settings, const std::string& prefix)
{
    // false turns off the library's exceptions, so every failure below has to be caught from a
    // return value.
    mysqlpp::Connection connection(false);
    if (const auto connected =
            ConnectToServer(connection, settings, message::kTargetSide, ConnectionTimeouts{});
        !connected)
        return Fail(connected.Error().message);
    mysqlpp::Query query = connection.query();
    // The database is selected only after it was created, so the error text belongs to whichever
    // of the two failed.
    if (!query.exec(std::string("CREATE DATABASE `") + kTargetDatabase +
                    "` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci") ||
        !connection.select_db(kTargetDatabase))
        return Fail(std::string(connection.error()));
    return CreateTypechoSchema(connection, prefix);
}

} // namespace

bool DumpRoad::Wanted(const CliOptions& options)
{
    // One file is enough: the other side may still be a real server.
    return !options.sourceDumpPath.empty() || !options.targetDumpPath.empty();
}

int DumpRoad::Prepare(CliOptions& options, std::ostream& err, const std::atomic<bool>* cancel)
{
    // The files are read and tried first: a wrong one costs no server and no conversion.
    if (!options.targetDumpPath.empty()) {
        // Trying a neighbouring name tests the folder and the rights without touching a file that
        // already stands at the final path.
        const std::string trial = options.targetDumpPath + ".part";
        const int fd = ::open(trial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) {
            err << FormatText(message::kTargetDumpFailed,
                              {options.targetDumpPath, std::strerror(errno)})
                << "\n";
            return kExitEndedEarly;
        }
        ::close(fd);
        ::unlink(trial.c_str());
    }
    std::string dump;
    // Stays valid through the steps below, which replace options.source but not this path.
    const std::string& file = options.sourceDumpPath;
    if (!file.empty()) {
        Outcome<std::string> read = ReadDumpFile(file);
        if (!read) {
            err << read.Error() << "\n";
            return kExitEndedEarly;
        }
        dump = std::move(read).Value();
        // 0 means that the dump is complete; otherwise it is the line after which it breaks off.
        if (const std::size_t line = TruncatedAfterLine(dump); line > 0) {
            err << FormatText(message::kDumpTruncated, {file, std::to_string(line)}) << "\n";
            return kExitEndedEarly;
        }
    }
    if (!options.quiet)
        err << text::kStartingServer;
    // A start that fails after a cancel request counts as interrupted, 130, and not as an early
    // end, 3. The flag may be null.
    if (const Outcome<> started = server_.Start(cancel); !started) {
        err << started.Error() << "\n";
        return cancel && cancel->load() ? kExitInterrupted : kExitEndedEarly;
    }
    // Exit statuses are 0 or more, so a negative one is free to mean "go on".
    if (!file.empty())
        if (const int status = LoadSource(options, dump, err, cancel); status >= 0)
            return status;
    if (!options.targetDumpPath.empty())
        if (const int status = MakeTarget(options, err); status >= 0)
            return status;
    return -1;
}

int DumpRoad::LoadSource(CliOptions& options, const std::string& text, std::ostream& err,
                         const std::atomic<bool>* cancel)
{
    const std::string& file = options.sourceDumpPath;
    if (!options.quiet)
        err << FormatText(cli::text::kLoadingDump, {file});
    // The parameter named text hides the namespace of that name, which is why the messages here
    // are written cli::text.
    if (const auto load = LoadDump(server_, kSourceDatabase, WithMariaDbCollations(text), cancel);
        !load) {
        const DumpLoadFailure& failure = load.Error();
        if (failure.interrupted) {
            err << message::kServerInterrupted << "\n";
            return kExitInterrupted;
        }
        const std::string line = failure.failedLine ? std::to_string(failure.failedLine) : "?";
        err << FormatText(message::kDumpLoadFailed, {file, line, failure.error}) << "\n";
        return kExitEndedEarly;
    }
    const Outcome<TableSurvey> surveyed = SurveyEmlogTables(server_);
    if (!surveyed) {
        err << surveyed.Error() << "\n";
        return kExitEndedEarly;
    }
    const TableSurvey& survey = surveyed.Value();
    std::vector<EmlogTableSet> chosen;
    // Without --source-prefix every set found is a candidate. With sets emlog_ and blog_ that
    // makes two and ends in an error naming both; giving blog_ leaves one.
    for (const EmlogTableSet& set : survey.sets)
        if (!options.sourcePrefixGiven || set.prefix == options.source.tablePrefix)
            chosen.push_back(set);
    if (chosen.size() != 1) {
        // No sets at all must be tested first, because chosen is then empty too and the message
        // would wrongly blame the prefix.
        if (survey.sets.empty())
            err << FormatText(message::kNoEmlogTables, {file, Joined(survey.tables)});
        else if (chosen.empty())
            err << FormatText(message::kPrefixNotInDump,
                              {file, options.source.tablePrefix, PrefixList(survey.sets)});
        else
            err << FormatText(message::kSeveralEmlogTables, {file, PrefixList(chosen)}) << "（"
                << prefixPlace_ << "）";
        err << "\n";
        return kExitEndedEarly;
    }
    if (!options.quiet)
        err << FormatText(cli::text::kSourcePrefixFound, {chosen.front().prefix});
    // Replaces the whole side, address and login included; only the charset of the user's settings
    // is carried over. The prefix becomes the one found in the file.
    options.source =
        server_.Settings(chosen.front().database, chosen.front().prefix, options.source.charset);
    return -1;
}

int DumpRoad::MakeTarget(CliOptions& options, std::ostream& err)
{
    // A copy, since options.target is replaced as a whole further down.
    const std::string prefix = options.target.tablePrefix;
    // The prefix goes into the schema's statements: the run's own check comes too late.
    if (!IsValidTablePrefix(prefix)) {
        err << FormatText(message::kBadPrefix, {message::kTargetSide, prefix}) << "\n";
        return kExitEndedEarly;
    }
    // No database is named because it does not exist until MakeTargetSchema creates it.
    ConnectionSettings settings = server_.Settings("", prefix, "utf8mb4");
    if (const Outcome<> made = MakeTargetSchema(settings, prefix); !made) {
        err << FormatText(message::kServerStartFailed, {"Typecho", made.Error()}) << "\n";
        return kExitEndedEarly;
    }
    // From here the run writes to the private server, but with the charset the user chose for the
    // target.
    options.target = server_.Settings(kTargetDatabase, prefix, options.target.charset);
    // The private copy is thrown away with the server: nothing of the user's to back up.
    options.backup = false;
    return -1;
}

int DumpRoad::Finish(const CliOptions& options, const RunOutcome& outcome, std::ostream& err,
                     int status)
{
    // A dry run writes no rows, so there is no result to export.
    if (options.targetDumpPath.empty() || options.dryRun)
        return status;
    // A run that did not complete leaves no file, and its own status already tells why.
    if (outcome.ending != RunEnding::Completed) {
        err << message::kTargetDumpNotWritten << "\n";
        return status;
    }
    ConnectionSettings settings = options.target;
    // The export reads in utf8mb4 whatever charset the run used, so 4-byte characters are not lost
    // on the way out. The settings are copied because the options are const here.
    settings.charset = "utf8mb4";
    mysqlpp::Connection connection(false);
    const auto connected =
        ConnectToServer(connection, settings, message::kTargetSide, ConnectionTimeouts{});
    // A failed connection is folded into the same result, so both failures share one message.
    const Outcome<TargetDumpWritten> result =
        connected ? WriteTargetDump(connection, settings.tablePrefix, options.targetDumpPath)
                  : Outcome<TargetDumpWritten>(Fail(connected.Error().message));
    if (!result) {
        err << FormatText(message::kTargetDumpFailed, {options.targetDumpPath, result.Error()})
            << "\n";
        // Overrides the run's status: without the file even a completed run has not delivered.
        return kExitEndedEarly;
    }
    err << FormatText(message::kTargetDumpWritten, {options.targetDumpPath, settings.tablePrefix})
        << "\n";
    // Only a notice; the file is written and the run's status stands, including 1 for refused
    // rows.
    if (const std::size_t large = result.Value().largeStatements; large > 0)
        err << FormatText(message::kTargetDumpLargeStatements,
                          {std::to_string(large), std::to_string(kTargetDumpStatementBytes)})
            << "\n";
    return status;
}

} // namespace larchway::cli
