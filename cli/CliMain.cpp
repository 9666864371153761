#include "CliMain.h"

#include "CliPage.h"
#include "Summary.h"

#include <istream>
#include <ostream>

namespace larchway::cli {

int ExitStatusFor(const RunOutcome& outcome, bool dryRun)
{
    if (outcome.ending == RunEnding::Interrupted)
        return kExitInterrupted;
    if (outcome.ending != RunEnding::Completed)
        return kExitEndedEarly;
    if (!dryRun && outcome.report.RowsNotWritten() > 0)
        return kExitRowsNotWritten;
    return kExitCompleted;
}

namespace {

bool Confirmed(const CliOptions& options, std::istream& in, std::ostream& err)
{
    const std::string& p = options.target.tablePrefix;
    err << "将清空目标数据库 " << options.target.database << " 中的表 " << p << "metas、" << p
        << "contents、" << p << "relationships 和 " << p << "comments，再写入转换后的数据。\n"
        << "继续吗？[y/N] " << std::flush;
    std::string answer;
    if (!std::getline(in, answer))
        return false;
    return answer == "y" || answer == "Y" || answer == "yes" || answer == "是";
}

std::string LogLine(const std::string& path, std::size_t lines)
{
    return "日志文件：" + path + "（" + std::to_string(lines) + " 行）";
}

} // namespace

std::string NarrowTableLines(const std::vector<NarrowTable>& tables)
{
    std::string lines;
    for (const NarrowTable& table : tables)
        lines += "目标表" + table.name + "的字符集是" + table.charset +
                 "，存不下4字节字符（如表情符号）：其中" + std::to_string(table.rowsThatFail) +
                 "行将写入失败。修复方法：ALTER TABLE `" + table.name +
                 "` CONVERT TO CHARACTER SET utf8mb4;\n";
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
    const CliOptions& options = parsed.options;
    if (options.help) {
        out << HelpText();
        return kExitCompleted;
    }
    if (options.version) {
        out << "larchway-cli " << LARCHWAY_VERSION << "\n";
        return kExitCompleted;
    }

    RunOptions runOptions;
    runOptions.logPath = options.logPath; // empty: the run picks the default place
    runOptions.writeMode = options.writeMode;
    runOptions.dryRun = options.dryRun;
    runOptions.connectTimeoutSeconds = options.connectTimeoutSeconds;
    runOptions.backup = options.backup;
    runOptions.cancel = cancel;

    if (terminal.inputIsTerminal && !options.yes && !options.dryRun &&
        !Confirmed(options, in, err)) {
        err << "已取消，没有连接任何数据库。\n";
        return kExitEndedEarly;
    }
    // A signal during the question (a second one ends the program at once).
    if (cancel && cancel->load()) {
        err << "已中断，没有连接任何数据库。\n";
        return kExitInterrupted;
    }

    CliPage page(options, err, terminal.errorIsTerminal);
    const RunOutcome outcome = RunConversion(page, runOptions);
    if (outcome.plan)
        out << FormatPlan(*outcome.plan, options.target.tablePrefix);
    else if (outcome.reachedTarget)
        out << FormatSummary(outcome, options.target.tablePrefix);
    if (!outcome.plan)
        err << NarrowTableLines(outcome.narrowTables);
    if (!outcome.backupPath.empty())
        err << "备份文件：" << outcome.backupPath << "（恢复：mariadb " << options.target.database
            << " < " << outcome.backupPath << "）\n";
    // A dry run writes no log.
    if (outcome.ending != RunEnding::LogNotCreated && !options.dryRun)
        err << LogLine(outcome.logPath, outcome.logLines) << '\n';
    return ExitStatusFor(outcome, options.dryRun);
}

} // namespace larchway::cli
