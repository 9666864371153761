// Safety of the real larchway-cli: the log and the summary file never written through a link,
// private to their owner, the previous log kept, the summary whole or the earlier one; the
// statuses of a target that cannot take the rows.
#include "ProcessRunner.h"
#include "RunFixture.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using ::testing::HasSubstr;

namespace larchway::test {
namespace {

/// The permission bits of a file (not of a link's target); -1 when there is none.
int ModeOf(const std::string& path)
{
    struct stat status = {};
    if (::lstat(path.c_str(), &status) != 0)
        return -1;
    return static_cast<int>(status.st_mode & 07777);
}

bool IsLink(const std::string& path)
{
    struct stat status = {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

class CliSafety : public RunFixture
{
protected:
    void SetUp() override
    {
        if (CliProgram().empty()) {
            if (TestServer::Required())
                FAIL() << "LARCHWAY_CLI not set";
            GTEST_SKIP() << "LARCHWAY_CLI not set";
        }
        RunFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        CreateSource(SourceGeneration::Classic);
        CreateTarget();
        source_->Execute(
            "INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias, sortid) VALUES "
            "(1, '文章', 1, '正文', '', 'p', -1)");
        ::setenv("LARCHWAY_SOURCE_PASSWORD", page_.source.password.c_str(), 1);
        ::setenv("LARCHWAY_TARGET_PASSWORD", page_.target.password.c_str(), 1);
        json_ = Folder() + "/summary.json";
    }
    void TearDown() override
    {
        ::unsetenv("LARCHWAY_SOURCE_PASSWORD");
        ::unsetenv("LARCHWAY_TARGET_PASSWORD");
        RunFixture::TearDown();
    }

    std::vector<std::string> Argv(const std::string& log, std::vector<std::string> extra = {},
                                  int sourcePort = 0)
    {
        std::vector<std::string> argv = {
            CliProgram(),
            "--source-port",
            std::to_string(sourcePort ? sourcePort : page_.source.port),
            "--source-database",
            source_->Name(),
            "--target-port",
            std::to_string(page_.target.port),
            "--target-database",
            target_->Name(),
            "--log",
            log,
            "--summary-json",
            json_,
            "--yes"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return argv;
    }

    /// A port on 127.0.0.1 where nothing listens: below 1024, where no test server starts.
    static int ClosedPort() { return 1; }

    std::string json_;
};

TEST_F(CliSafety, LinksAtTheLogOrSummaryPathAreNeverFollowed)
{
    const std::string victim = Folder() + "/victim.txt";
    WriteTextFile(victim, "not the run's\n");
    const std::string linkedLog = Folder() + "/linked-log.txt";
    ASSERT_EQ(::symlink(victim.c_str(), linkedLog.c_str()), 0);

    const ProcessResult refused = RunProcess(Argv(linkedLog));
    EXPECT_EQ(refused.status, 3) << refused.err;
    EXPECT_THAT(refused.err, HasSubstr("符号链接")) << refused.err;
    EXPECT_EQ(ReadFile(victim), "not the run's\n");
    EXPECT_TRUE(IsLink(linkedLog));

    // The summary's link is replaced by the file, its target left alone.
    ::unlink(json_.c_str());
    ASSERT_EQ(::symlink(victim.c_str(), json_.c_str()), 0);
    const ProcessResult run = RunProcess(Argv(LogPath()));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(victim), "not the run's\n");
    EXPECT_FALSE(IsLink(json_));
    EXPECT_THAT(ReadFile(json_), HasSubstr("\"ending\": \"completed\""));
    EXPECT_EQ(ModeOf(json_), 0600);
    EXPECT_EQ(ModeOf(LogPath()), 0600);
}

TEST_F(CliSafety, FailedAttemptsKeepThePreviousLog)
{
    const ProcessResult first = RunProcess(Argv(LogPath()));
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string firstLog = LogText();
    ASSERT_THAT(firstLog, HasSubstr("目标表原有的数据已备份到"));

    // Two attempts against a source where nothing listens: the first run's log stays the
    // kept one, and nothing empties it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const ProcessResult refused = RunProcess(Argv(LogPath(), {}, ClosedPort()));
        EXPECT_EQ(refused.status, 3) << refused.err;
        EXPECT_EQ(ReadFile(LogPath() + ".1"), firstLog) << "attempt " << attempt;
        EXPECT_EQ(ModeOf(LogPath()), 0600);
    }

    // The attempts' logs were empty: the next run replaces the last one and still keeps the
    // first run's; the run after it keeps the second run's.
    const ProcessResult second = RunProcess(Argv(LogPath()));
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(ReadFile(LogPath() + ".1"), firstLog);
    const std::string secondLog = LogText();
    EXPECT_NE(secondLog, firstLog); // another backup file
    ASSERT_EQ(RunProcess(Argv(LogPath())).status, 0);
    EXPECT_EQ(ReadFile(LogPath() + ".1"), secondLog);
}

TEST_F(CliSafety, ASecondSignalLeavesTheEarlierSummaryWhole)
{
    WriteTextFile(json_, "{\"earlier\": true}\n");
    RunningProcess running = StartProcess(Argv(LogPath(), {"--no-backup"}));
    std::string err;
    // Held by this session, the lock keeps the run's first look at the live tables waiting.
    target_->Execute("LOCK TABLES typecho_metas WRITE");
    ASSERT_TRUE(WaitForError(running, err, "进度  50%")) << err;
    for (int i = 0; i < 300; ++i) {
        if (target_->Scalar("SELECT count(*) FROM information_schema.PROCESSLIST WHERE db = "
                            "database() AND info LIKE 'CHECKSUM TABLE `typecho_metas`%'") != "0")
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(running.pid, SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::kill(running.pid, SIGTERM);
    const ProcessResult result = FinishProcess(running, err);
    target_->Execute("UNLOCK TABLES");
    EXPECT_EQ(result.status, 130) << result.err;
    EXPECT_EQ(ReadFile(json_), "{\"earlier\": true}\n");
    // Nothing of the new summary is left beside it.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(Folder(), ignored))
        EXPECT_EQ(entry.path().filename().string().find("summary.json.tmp"), std::string::npos)
            << entry.path();
}

TEST_F(CliSafety, ALogThatCannotBeWrittenWholeIsSaidInTheSummary)
{
    if (!FileExists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    const ProcessResult result = RunProcess(Argv("/dev/full"));
    EXPECT_THAT(result.err, HasSubstr("写入日志文件出错")) << result.err;
    const std::string summary = ReadFile(json_);
    EXPECT_THAT(summary, HasSubstr("\"log_lines\": 0,"));
    EXPECT_THAT(summary, HasSubstr("\"log_error\": \"No space left on device\""));
}

TEST_F(CliSafety, ADryRunExitsWithWhatItForesees)
{
    // Without the column the run would end at once: status 3, as the run itself.
    target_->Execute("ALTER TABLE typecho_contents DROP COLUMN allowFeed");
    const std::string installed = target_->Scalar("SELECT group_concat(cid) FROM typecho_contents");
    const ProcessResult unfit = RunProcess(Argv(LogPath(), {"--dry-run"}));
    EXPECT_EQ(unfit.status, 3) << unfit.err;
    EXPECT_THAT(unfit.err, HasSubstr("表typecho_contents缺少列allowFeed")) << unfit.err;
    const ProcessResult run = RunProcess(Argv(LogPath()));
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_EQ(target_->Scalar("SELECT group_concat(cid) FROM typecho_contents"), installed);
    target_->Execute("ALTER TABLE typecho_contents ADD COLUMN allowFeed char(1) DEFAULT '0'");

    // A 3-byte contents table: the post with an emoji fails, and its two comments with it.
    target_->Execute("ALTER TABLE typecho_contents CONVERT TO CHARACTER SET utf8mb3");
    source_->Execute(
        "ALTER TABLE emlog_blog CONVERT TO CHARACTER SET utf8mb4;\n"
        "INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias, sortid) VALUES "
        "(2, 'fire \xF0\x9F\x94\xA5', 1, '', '', 'q', -1);\n"
        "INSERT INTO emlog_comment (cid, gid, pid, date, poster, comment) VALUES "
        "(1, 2, 0, 1, 'p', 'a'), (2, 2, 0, 1, 'p', 'b')");
    const ProcessResult foreseen = RunProcess(Argv(LogPath(), {"--dry-run"}));
    EXPECT_EQ(foreseen.status, 1) << foreseen.err;
    EXPECT_THAT(foreseen.out + foreseen.err,
                HasSubstr("其中1行将写入失败，这些文章的2条评论也将因此跳过。"))
        << foreseen.out << foreseen.err;
    const ProcessResult written = RunProcess(Argv(LogPath()));
    EXPECT_EQ(written.status, 1) << written.err;
    EXPECT_EQ(target_->Scalar("SELECT count(*) FROM typecho_comments"), "0");
}

} // namespace
} // namespace larchway::test
