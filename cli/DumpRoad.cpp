#include "DumpRoad.h"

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

constexpr char kSourceDatabase[] = "larchway_source";
constexpr char kTargetDatabase[] = "larchway_target";
/// How many table names a message lists at most.
constexpr std::size_t kListedTables = 30;

std::string Joined(const std::vector<std::string>& parts)
{
    if (parts.empty())
        return message::kNothingFound;
    std::string text;
    for (std::size_t i = 0; i < parts.size() && i < kListedTables; ++i)
        text += (i ? "、" : "") + parts[i];
    if (parts.size() > kListedTables)
        text += "……（共" + std::to_string(parts.size()) + "张）";
    return text;
}

std::string PrefixList(const std::vector<EmlogTableSet>& sets)
{
    std::vector<std::string> prefixes;
    for (const EmlogTableSet& set : sets)
        prefixes.push_back("“" + set.prefix + "”");
    return Joined(prefixes);
}

} // namespace

bool DumpRoad::Wanted(const CliOptions& options)
{
    return !options.sourceDumpPath.empty() || !options.targetDumpPath.empty();
}

int DumpRoad::Prepare(CliOptions& options, std::ostream& err, const std::atomic<bool>* cancel)
{
    // The files are read and tried first: a wrong one costs no server and no conversion.
    if (!options.targetDumpPath.empty()) {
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
    DumpText dump;
    const std::string& file = options.sourceDumpPath;
    if (!file.empty()) {
        dump = ReadDumpFile(file);
        if (!dump.ok) {
            err << dump.error << "\n";
            return kExitEndedEarly;
        }
        if (const std::size_t line = TruncatedAfterLine(dump.text); line > 0) {
            err << FormatText(message::kDumpTruncated, {file, std::to_string(line)}) << "\n";
            return kExitEndedEarly;
        }
    }
    if (!options.quiet)
        err << "正在启动临时 MariaDB 服务器……\n";
    std::string error;
    if (!server_.Start(error, cancel)) {
        err << error << "\n";
        return cancel && cancel->load() ? kExitInterrupted : kExitEndedEarly;
    }
    if (!file.empty())
        if (const int status = LoadSource(options, dump.text, err, cancel); status >= 0)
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
        err << "正在载入 SQL 文件 " << file << "……\n";
    const DumpLoad load = LoadDump(server_, kSourceDatabase, WithMariaDbCollations(text), cancel);
    if (load.interrupted) {
        err << message::kServerInterrupted << "\n";
        return kExitInterrupted;
    }
    if (!load.ok) {
        const std::string line = load.failedLine ? std::to_string(load.failedLine) : "?";
        err << FormatText(message::kDumpLoadFailed, {file, line, load.error}) << "\n";
        return kExitEndedEarly;
    }
    const TableSurvey survey = SurveyEmlogTables(server_);
    if (!survey.error.empty()) {
        err << survey.error << "\n";
        return kExitEndedEarly;
    }
    std::vector<EmlogTableSet> chosen;
    for (const EmlogTableSet& set : survey.sets)
        if (!options.sourcePrefixGiven || set.prefix == options.source.tablePrefix)
            chosen.push_back(set);
    if (chosen.size() != 1) {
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
        err << "源博客的表前缀：“" << chosen.front().prefix << "”\n";
    options.source =
        server_.Settings(chosen.front().database, chosen.front().prefix, options.source.charset);
    return -1;
}

int DumpRoad::MakeTarget(CliOptions& options, std::ostream& err)
{
    const std::string prefix = options.target.tablePrefix;
    // The prefix goes into the schema's statements: the run's own check comes too late.
    if (!IsValidTablePrefix(prefix)) {
        err << FormatText(message::kBadPrefix, {message::kTargetSide, prefix}) << "\n";
        return kExitEndedEarly;
    }
    ConnectionSettings settings = server_.Settings("", prefix, "utf8mb4");
    mysqlpp::Connection connection(false);
    std::string error;
    bool made =
        ConnectToServer(connection, settings, message::kTargetSide, ConnectionTimeouts{}, error);
    if (made) {
        mysqlpp::Query query = connection.query();
        made = query.exec(std::string("CREATE DATABASE `") + kTargetDatabase +
                          "` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci") &&
               connection.select_db(kTargetDatabase) &&
               CreateTypechoSchema(connection, prefix, error);
        if (!made && error.empty())
            error = connection.error();
    }
    if (!made) {
        err << FormatText(message::kServerStartFailed, {"Typecho", error}) << "\n";
        return kExitEndedEarly;
    }
    options.target = server_.Settings(kTargetDatabase, prefix, options.target.charset);
    // The private copy is thrown away with the server: nothing of the user's to back up.
    options.backup = false;
    return -1;
}

int DumpRoad::Finish(const CliOptions& options, const RunOutcome& outcome, std::ostream& err,
                     int status)
{
    if (options.targetDumpPath.empty() || options.dryRun)
        return status;
    if (outcome.ending != RunEnding::Completed) {
        err << message::kTargetDumpNotWritten << "\n";
        return status;
    }
    ConnectionSettings settings = options.target;
    settings.charset = "utf8mb4";
    mysqlpp::Connection connection(false);
    std::string error;
    TargetDumpResult result;
    if (ConnectToServer(connection, settings, message::kTargetSide, ConnectionTimeouts{}, error))
        result = WriteTargetDump(connection, settings.tablePrefix, options.targetDumpPath);
    else
        result.error = error;
    if (!result.written) {
        err << FormatText(message::kTargetDumpFailed, {options.targetDumpPath, result.error})
            << "\n";
        return kExitEndedEarly;
    }
    err << FormatText(message::kTargetDumpWritten, {options.targetDumpPath, settings.tablePrefix})
        << "\n";
    if (result.largeStatements > 0)
        err << FormatText(message::kTargetDumpLargeStatements,
                          {std::to_string(result.largeStatements),
                           std::to_string(kTargetDumpStatementBytes)})
            << "\n";
    return status;
}

} // namespace larchway::cli
