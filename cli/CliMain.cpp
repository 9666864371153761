#include "CliMain.h"

#include "CliPage.h"
#include "Summary.h"
#include "Version.h"

#include <istream>
#include <ostream>

namespace larchway::cli {

int ExitStatusFor(const RunOutcome& outcome, bool dryRun)
{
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

int CliMain(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
            std::ostream& err, Terminal terminal)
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
        out << "larchway-cli " << LARCHWAY_FILE_VERSION << "\n";
        return kExitCompleted;
    }

    RunOptions runOptions;
    runOptions.logPath = options.logPath; // empty: the run picks the default place
    runOptions.writeMode = options.writeMode;
    runOptions.dryRun = options.dryRun;

    if (terminal.inputIsTerminal && !options.yes && !options.dryRun &&
        !Confirmed(options, in, err)) {
        err << "已取消，没有连接任何数据库。\n";
        return kExitEndedEarly;
    }

    CliPage page(options, err, terminal.errorIsTerminal);
    const RunOutcome outcome = RunConversion(page, runOptions);
    if (outcome.plan)
        out << FormatPlan(*outcome.plan, options.target.tablePrefix);
    else if (outcome.reachedTarget)
        out << FormatSummary(outcome, options.target.tablePrefix);
    if (outcome.ending != RunEnding::LogNotCreated)
        err << LogLine(outcome.logPath, outcome.logLines) << '\n';
    return ExitStatusFor(outcome, options.dryRun);
}

} // namespace larchway::cli
