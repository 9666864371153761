// The command line without a database: flags, defaults, exit statuses and the summary.
#include "CliMain.h"
#include "CliOptions.h"
#include "Summary.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>

namespace larchway::cli {
namespace {

TEST(ParseCommandLine, DefaultsAreTheFormsAndPasswordsComeFromTheEnvironment)
{
    ::setenv("LARCHWAY_SOURCE_PASSWORD", "from env ' 1", 1);
    ::unsetenv("LARCHWAY_TARGET_PASSWORD");
    const ParseResult parsed = ParseCommandLine({});
    ASSERT_TRUE(parsed.ok);
    const CliOptions& o = parsed.options;
    EXPECT_EQ(o.source.host, "127.0.0.1");
    EXPECT_EQ(o.source.port, 3306);
    EXPECT_EQ(o.source.user, "root");
    EXPECT_EQ(o.source.password, "from env ' 1");
    EXPECT_EQ(o.source.database, "emlog");
    EXPECT_EQ(o.source.tablePrefix, "emlog_");
    EXPECT_EQ(o.source.charset, "UTF8");
    EXPECT_EQ(o.target.host, "127.0.0.1");
    EXPECT_EQ(o.target.port, 3306);
    EXPECT_EQ(o.target.password, "");
    EXPECT_EQ(o.target.database, "typecho");
    EXPECT_EQ(o.target.tablePrefix, "typecho_");
    EXPECT_EQ(o.logPath, "");
    EXPECT_FALSE(o.dryRun || o.yes || o.quiet || o.help || o.version);
    EXPECT_EQ(o.writeMode, WriteMode::Batched);
    ::unsetenv("LARCHWAY_SOURCE_PASSWORD");
}

TEST(ParseCommandLine, BatchedIsTheDefaultAndRowByRowIsAskedFor)
{
    struct Case
    {
        std::vector<std::string> arguments;
        WriteMode mode;
    } cases[] = {
        {{}, WriteMode::Batched},
        {{"--batch"}, WriteMode::Batched},
        {{"--row-by-row"}, WriteMode::RowByRow},
        {{"--batch", "--row-by-row"}, WriteMode::RowByRow},
        {{"--row-by-row", "--batch"}, WriteMode::Batched},
    };
    for (const Case& c : cases) {
        const ParseResult parsed = ParseCommandLine(c.arguments);
        ASSERT_TRUE(parsed.ok) << parsed.error;
        EXPECT_EQ(parsed.options.writeMode, c.mode) << c.arguments.size();
    }
    EXPECT_FALSE(ParseCommandLine({"--row-by-row=1"}).ok);
}

TEST(ParseCommandLine, ReadsEveryFlagAndTheLastOneCounts)
{
    const ParseResult parsed = ParseCommandLine({"--source-host",
                                                 "db1",
                                                 "--source-port",
                                                 "3307",
                                                 "--source-user",
                                                 "u1",
                                                 "--source-database",
                                                 "d1",
                                                 "--source-prefix",
                                                 "",
                                                 "--source-charset",
                                                 "latin1",
                                                 "--target-host=db2",
                                                 "--target-port=0",
                                                 "--target-user",
                                                 "u2",
                                                 "--target-database",
                                                 "d2",
                                                 "--target-prefix",
                                                 "t_",
                                                 "--target-charset",
                                                 "utf8mb4",
                                                 "--log",
                                                 "/tmp/x.log",
                                                 "--dry-run",
                                                 "--yes",
                                                 "--quiet",
                                                 "--batch",
                                                 "--source-host",
                                                 "db3",
                                                 "--target-port",
                                                 "65535"});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    const CliOptions& o = parsed.options;
    EXPECT_EQ(o.source.host, "db3");
    EXPECT_EQ(o.source.port, 3307);
    EXPECT_EQ(o.source.user, "u1");
    EXPECT_EQ(o.source.database, "d1");
    EXPECT_EQ(o.source.tablePrefix, "");
    EXPECT_EQ(o.source.charset, "latin1");
    EXPECT_EQ(o.target.host, "db2");
    EXPECT_EQ(o.target.port, 65535);
    EXPECT_EQ(o.target.user, "u2");
    EXPECT_EQ(o.target.database, "d2");
    EXPECT_EQ(o.target.tablePrefix, "t_");
    EXPECT_EQ(o.target.charset, "utf8mb4");
    EXPECT_EQ(o.logPath, "/tmp/x.log");
    EXPECT_TRUE(o.dryRun && o.yes && o.quiet);
    EXPECT_EQ(o.writeMode, WriteMode::Batched);
}

TEST(ParseCommandLine, WrongCommandLinesSayWhatIsWrong)
{
    struct Case
    {
        std::vector<std::string> arguments;
        std::string error;
    } cases[] = {
        {{"--source-port", "abc"}, "选项 --source-port 的值“abc”不是 0 到 65535 之间的端口号"},
        {{"--target-port=65536"}, "选项 --target-port 的值“65536”不是 0 到 65535 之间的端口号"},
        {{"--source-port", "-1"}, "选项 --source-port 的值“-1”不是 0 到 65535 之间的端口号"},
        {{"--source-port", ""}, "选项 --source-port 的值“”不是 0 到 65535 之间的端口号"},
        {{"--source-password", "x"}, "未知的选项：--source-password"},
        {{"extra"}, "未知的选项：extra"},
        {{"--log"}, "选项 --log 缺少值"},
        {{"--yes=1"}, "选项 --yes 不接受值"},
    };
    for (const Case& c : cases) {
        const ParseResult parsed = ParseCommandLine(c.arguments);
        EXPECT_FALSE(parsed.ok) << c.arguments[0];
        EXPECT_EQ(parsed.error, c.error);
    }
}

TEST(CliMain, UsageErrorsExitWithTwoAndHelpDocumentsPasswordsAndStatuses)
{
    std::istringstream in;
    std::ostringstream out, err;
    EXPECT_EQ(CliMain({"--bogus"}, in, out, err, {}), kExitUsage);
    EXPECT_NE(err.str().find("未知的选项：--bogus"), std::string::npos);
    EXPECT_EQ(out.str(), "");

    std::ostringstream helpOut, helpErr;
    EXPECT_EQ(CliMain({"--help"}, in, helpOut, helpErr, {}), kExitCompleted);
    for (const char* part : {"LARCHWAY_SOURCE_PASSWORD", "LARCHWAY_TARGET_PASSWORD", "--dry-run",
                             "--batch", "--row-by-row", "回滚", "草稿", "0  转换完成",
                             "1  转换完成", "2  命令行有误", "3  转换提前结束"})
        EXPECT_NE(helpOut.str().find(part), std::string::npos) << part;

    std::ostringstream versionOut;
    EXPECT_EQ(CliMain({"--version"}, in, versionOut, err, {}), kExitCompleted);
    EXPECT_EQ(versionOut.str(), "larchway-cli 1.0.0.1\n");
}

TEST(ExitStatusFor, FollowsHowTheRunEnded)
{
    RunOutcome outcome;
    EXPECT_EQ(ExitStatusFor(outcome, false), kExitCompleted);
    outcome.report[TargetTable::Comments].skipped = 1;
    EXPECT_EQ(ExitStatusFor(outcome, false), kExitRowsNotWritten);
    outcome.report = WriteReport();
    outcome.report[TargetTable::Contents].failed = 2;
    EXPECT_EQ(ExitStatusFor(outcome, false), kExitRowsNotWritten);
    for (RunEnding ending :
         {RunEnding::LogNotCreated, RunEnding::PrefixRejected, RunEnding::SourceRefused,
          RunEnding::TargetRefused, RunEnding::TargetIncomplete, RunEnding::Exception}) {
        outcome.ending = ending;
        EXPECT_EQ(ExitStatusFor(outcome, false), kExitEndedEarly);
    }
    RunOutcome dry;
    EXPECT_EQ(ExitStatusFor(dry, true), kExitCompleted);
}

TEST(FormatSummary, ShowsEachTableAndTheTotals)
{
    RunOutcome outcome;
    outcome.report[TargetTable::Metas] = {5, 4, 1, 0, 0.5};
    outcome.report[TargetTable::Contents] = {3, 3, 0, 0, 0.25};
    outcome.report[TargetTable::Relationships] = {7, 6, 1, 0, 0.125};
    outcome.report[TargetTable::Comments] = {9, 6, 0, 3, 1.0};
    outcome.readSeconds = 2;
    outcome.writeSeconds = 2;
    const std::string summary = FormatSummary(outcome, "typecho_");
    std::istringstream lines(summary);
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);)
        rows.push_back(line);
    ASSERT_EQ(rows.size(), 9u) << summary;
    EXPECT_EQ(rows[0].rfind("目标表", 0), 0u);
    EXPECT_EQ(rows[1], "typecho_metas                 5       4         1       0  0.500s");
    EXPECT_EQ(rows[4], "typecho_comments              9       6         0       3  1.000s");
    EXPECT_EQ(rows[8], "合计                         24      19         2       3  4.000s");
    // Every data row is as wide as the header on screen.
    for (std::size_t i : {1u, 2u, 3u, 4u, 8u})
        EXPECT_EQ(DisplayWidth(rows[i]), DisplayWidth(rows[0])) << rows[i];
}

TEST(DisplayWidth, CountsWideCharactersTwice)
{
    EXPECT_EQ(DisplayWidth("abc"), 3u);
    EXPECT_EQ(DisplayWidth("目标表"), 6u);
    EXPECT_EQ(DisplayWidth("a合计b"), 6u);
    EXPECT_EQ(DisplayWidth("😀"), 2u);
}

} // namespace
} // namespace larchway::cli
