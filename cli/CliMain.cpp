#include "CliMain.h"

#include "CliPage.h"
#include "ConnectionPaths.h"
#include "DumpRoad.h"
#include "PasswordPrompt.h"
#include "RedirectCommand.h"
#include "ReplacedFile.h"
#include "Summary.h"
#include "SummaryJson.h"
#include "VerifyCommand.h"
#include "Version.h"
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
    return "日志文件：" + path + "（" + std::to_string(lines) + " 行）";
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
         "源数据库（Emlog）的密码：", options.source},
        {options.askTargetPassword, "--target-ask-password", "LARCHWAY_TARGET_PASSWORD",
         "目标数据库（Typecho）的密码：", options.target},
    };
    for (Side& side : sides) {
        if (!side.ask)
            continue;
        if (!terminal.inputIsTerminal) {
            err << "larchway-cli：选项 " << side.flag
                << " 要在终端上输入密码，但标准输入不是终端；请改用环境变量 " << side.variable
                << " 或选项文件。\n";
            return kExitUsage;
        }
        if (!ReadPassword(in, err, terminal.inputDescriptor, side.prompt, side.settings.password)) {
            err << "没有读到密码，已取消，没有连接任何数据库。\n";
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
    std::string reason;
    if (!file.Replace(text, reason))
        err << "写入摘要文件" << options.summaryJsonPath << "出错：" << reason << "\n";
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
        lines += "目标表" + table.name + "的字符集是" + table.charset +
                 "，存不下4字节字符（如表情符号）：其中" + std::to_string(table.rowsThatFail) +
                 "行将写入失败" +
                 (table.commentsOfFailingPosts == 0
                      ? std::string()
                      : "，这些文章的" + std::to_string(table.commentsOfFailingPosts) +
                            "条评论也将因此跳过") +
                 "。修复方法：ALTER TABLE `" + table.name + "` CONVERT TO CHARACTER SET utf8mb4;\n";
    return lines;
}

int CliMain(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
            std::ostream& err, Terminal terminal, const std::atomic<bool>* cancel)
{
    const ParseResult parsed = ParseCommandLine(arguments);
    if (!parsed.ok) {
        err << "larchway-cli：" << parsed.error << "\n用 --help 查看用法。\n";
        return kExitUsage;
    }
    CliOptions options = parsed.options;
    if (options.help) {
        out << HelpText();
        return kExitCompleted;
    }
    if (options.version) {
        out << "larchway-cli " << LARCHWAY_FILE_VERSION << "\n";
        return kExitCompleted;
    }

    if (const std::string problem = UnusableConnectionPath(options); !problem.empty()) {
        err << "larchway-cli：" << problem << "\n";
        return kExitUsage;
    }
    if (const int status = AskPasswords(options, in, err, terminal); status >= 0)
        return status;
    if (options.redirectsOnly)
        return WriteRedirects(options, err);
    if (options.undo) {
        ConnectionTimeouts timeouts;
        timeouts.connectSeconds = options.connectTimeoutSeconds;
        const UndoOutcome undo = UndoLastRun(options.target, timeouts);
        err << undo.message << '\n';
        return undo.undone ? kExitCompleted : kExitEndedEarly;
    }
    // Opened before anything connects, so that a path that cannot be written costs no run.
    ReplacedFile summaryFile;
    if (std::string reason;
        !options.summaryJsonPath.empty() && !summaryFile.Prepare(options.summaryJsonPath, reason)) {
        err << "无法创建摘要文件" << options.summaryJsonPath << "：" << reason << "\n";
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
        err << "备份文件：" << outcome.backupPath << "（恢复：mariadb " << options.target.database
            << " < " << outcome.backupPath << "）\n";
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
