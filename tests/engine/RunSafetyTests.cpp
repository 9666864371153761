// What keeps a run from losing the target's rows or reporting a broken run as done: port
// checks, one run per target, checked deletes, the packet limit, deadlocks in batched mode,
// the backup and its restore, interruption, single log lines, 3-byte target tables.
#include "RunFixture.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <mysql++/mysql++.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace larchway::test {
namespace {

class RunSafety : public RunFixture
{
protected:
    RunOutcome RunWith(RunOptions options)
    {
        options.logPath = LogPath();
        return RunConversion(page_, options);
    }

    static std::string Exec(mysqlpp::Connection& connection, const std::string& statement)
    {
        mysqlpp::Query query = connection.query();
        query << statement;
        query.execute();
        return query.error();
    }

    /// Every table a run may change, the users and the settings too.
    Rows AllChecksums()
    {
        return target_->Query("CHECKSUM TABLE typecho_metas, typecho_contents, "
                              "typecho_relationships, typecho_comments, typecho_users, "
                              "typecho_options EXTENDED");
    }

    std::string NewTablesLeft()
    {
        return target_->Scalar("SELECT count(*) FROM information_schema.TABLES WHERE "
                               "TABLE_SCHEMA = database() AND TABLE_NAME LIKE '%lwnew%'");
    }

    Rows Checksums()
    {
        return target_->Query(
            "CHECKSUM TABLE typecho_metas, typecho_contents, typecho_relationships, "
            "typecho_comments EXTENDED");
    }
};

TEST_F(RunSafety, PortOutsideTheRangeEndsTheRunBeforeConnecting)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    source_->Execute(kTwoPosts);
    const Rows before = TargetState();
    struct Case
    {
        bool sourceSide;
        std::int32_t port;
        std::vector<int> positions;
        std::string message;
    } cases[] = {
        {true,
         99999,
         {0},
         "Emlog的端口“99999”无效：端口必须是0到65535之间的数字（0表示默认端口）。没有连接任何数据库"
         "。"},
        {true,
         -1,
         {0},
         "Emlog的端口“-"
         "1”无效：端口必须是0到65535之间的数字（0表示默认端口）。没有连接任何数据库。"},
        {false,
         65536,
         {0, 10, 20, 30, 50},
         "Typecho的端口“65536”无效：端口必须是0到65535之间的数字（0表示默认端口）。没有连接任何数据"
         "库。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        page_.ClearRecords();
        page_.source = source_->Settings("emlog_");
        page_.target = target_->Settings("typecho_");
        (c.sourceSide ? page_.source : page_.target).port = c.port;

        const RunOutcome outcome = Run();

        EXPECT_EQ(outcome.ending, RunEnding::PortRejected);
        EXPECT_EQ(page_.positions, c.positions);
        EXPECT_EQ(page_.MessageTexts(), std::vector<std::string>{c.message});
        EXPECT_FALSE(outcome.reachedTarget);
    }
    EXPECT_EQ(TargetState(), before);
}

TEST_F(RunSafety, ASecondRunIntoTheSameTargetIsRefusedAndTheFirstCompletes)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    source_->Execute(kTwoPosts);
    RecordingPage second;
    second.source = page_.source;
    second.target = page_.target;
    const std::string secondLog = Folder() + "/second.txt";
    RunOutcome secondOutcome;
    const std::string liveContents = target_->Scalar("SELECT count(*) FROM typecho_contents");
    std::string secondContents;
    // The second run starts while the first is writing its categories.
    page_.atProgress[60] = [&] {
        RunOptions options;
        options.logPath = secondLog;
        options.backup = false;
        secondOutcome = RunConversion(second, options);
        secondContents = target_->Scalar("SELECT count(*) FROM typecho_contents");
    };

    const RunOutcome first = Run();

    EXPECT_EQ(secondOutcome.ending, RunEnding::TargetLocked);
    EXPECT_EQ(second.MessageTexts(),
              std::vector<std::string>{"另一个转换正在写入目标数据库" + target_->Name() +
                                       "（表前缀typecho_），本次转换已停止，没有删除任何数据。"
                                       "请等那次转换结束后再试。"});
    EXPECT_EQ(ReadFile(secondLog), "另一个转换正在写入目标数据库；转换已停止，没有删除任何数据\n");
    // The first run writes beside the live tables; the second one changed nothing either.
    EXPECT_EQ(secondContents, liveContents);
    EXPECT_EQ(first.ending, RunEnding::Completed);
    EXPECT_EQ(LogText(), "");
    EXPECT_EQ(target_->Scalar("SELECT count(*) FROM typecho_metas"), "2");
    EXPECT_EQ(target_->Scalar("SELECT count(*) FROM typecho_contents"), "2");
    EXPECT_EQ(target_->Scalar("SELECT count(*) FROM typecho_relationships"), "4");
    EXPECT_EQ(target_->Scalar("SELECT count(*) FROM typecho_comments"), "2");

    // Once the first run is over, the lock is free again.
    page_.ClearRecords();
    page_.atProgress.clear();
    EXPECT_EQ(Run().ending, RunEnding::Completed);
}

TEST_F(RunSafety, AUserWithoutDeleteEndsTheRunBeforeAnyInsert)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    source_->Execute(kTwoPosts);
    const Rows before = TargetState();
    const std::string user = "nodelete" + std::to_string(::getpid());
    target_->Execute("CREATE USER '" + user +
                     "'@'%' IDENTIFIED BY 'pw';\nGRANT SELECT, INSERT ON `" + target_->Name() +
                     "`.* TO '" + user + "'@'%'");
    page_.target.user = user;
    page_.target.password = "pw";

    const RunOutcome outcome = Run(WriteMode::Batched);

    EXPECT_EQ(outcome.ending, RunEnding::DeleteFailed);
    ASSERT_EQ(page_.messages.size(), 1u);
    EXPECT_THAT(page_.messages[0].text,
                StartsWith("清空目标表typecho_metas出错，转换已停止，没有写入任何数据：\n"
                           "DELETE command denied"))
        << page_.messages[0].text;
    EXPECT_THAT(LogText(), StartsWith("清空表typecho_metas出错，错误DELETE command denied"))
        << LogText();
    EXPECT_EQ(outcome.logLines, 1u);
    EXPECT_EQ(TargetState(), before);
}

TEST_F(RunSafety, AnAccountAllowedOneConnectionStillConvertsWithoutHelperConnections)
{
    CreateSource(SourceGeneration::Current);
    CreateTarget();
    source_->Execute(R"SQL(
INSERT INTO emlog_user (uid, username, password, role, email, state, create_time, update_time)
  VALUES (2, 'lin', 'h', 'writer', 'lin@example.org', 0, 1, 1);
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias, author) VALUES
  (1, 'one', 1, 'a', '', 'one', 1), (2, 'two', 2, 'b', '', 'two', 2);
INSERT INTO emlog_comment (cid, gid, pid, date, poster, uid, comment) VALUES
  (1, 1, 0, 3, 'lin', 2, 'hi'), (2, 2, 0, 4, 'x', 0, 'yo')
)SQL");
    // The comments and the quoting would each want a second connection of this account.
    UseAccountWithConnections(1);

    const RunOutcome outcome = Run(WriteMode::Batched);

    EXPECT_EQ(outcome.ending, RunEnding::Completed) << LogText();
    EXPECT_EQ(LogText(), "");
    EXPECT_EQ(
        target_->Query("SELECT cid, commentsNum, authorId FROM typecho_contents ORDER BY cid"),
        (Rows{{"1", "1", "1"}, {"2", "1", "2"}}));
    EXPECT_EQ(target_->Query("SELECT coid, authorId FROM typecho_comments ORDER BY coid"),
              (Rows{{"1", "2"}, {"2", "0"}}));
}

class PacketLimit : public RunSafety, public ::testing::WithParamInterface<WriteMode>
{
protected:
    // The server's limit is global and a session takes it when it connects: a second test
    // that lowers it, run at the same time from another process (ctest -j), would make this
    // one's big source row fail. A server lock taken before any connection of the test keeps
    // such tests one after another.
    void SetUp() override
    {
        if (TestServer::Available()) {
            limitLock_ = ConnectToTestServer("mysql");
            mysqlpp::Query query =
                limitLock_->query("SELECT GET_LOCK('larchway_test_packet_limit', 300)");
            const mysqlpp::StoreQueryResult result = query.store();
            ASSERT_TRUE(result && result.num_rows() == 1 && result[0][0] == "1") << query.error();
        }
        RunSafety::SetUp();
    }
    void TearDown() override
    {
        if (!previousLimit_.empty())
            target_->Execute("SET GLOBAL max_allowed_packet = " + previousLimit_);
        RunSafety::TearDown();
        limitLock_.reset(); // the lock ends with its session
    }
    std::unique_ptr<mysqlpp::Connection> limitLock_;
    std::string previousLimit_;
};

TEST_P(PacketLimit, APostAboveTheTargetsLimitFailsAloneWithTheLimitNamed)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    source_->Execute(R"SQL(
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias) VALUES
  (1, 'big', 1, repeat('x', 1500000), '', 'big'), (2, 'small', 1, 'text', '', 'small');
INSERT INTO emlog_comment (cid, gid, pid, date, poster, comment) VALUES (1, 2, 0, 1, 'p', 'c')
)SQL");
    // The source is read with the server's usual limit; the target connection, made after
    // 50, gets 1 MB. Other sessions' statements stay far below it.
    page_.atProgress[50] = [this] {
        previousLimit_ = target_->Scalar("SELECT @@global.max_allowed_packet");
        target_->Execute("SET GLOBAL max_allowed_packet = 1048576");
    };

    const RunOutcome outcome = Run(GetParam());

    EXPECT_EQ(outcome.ending, RunEnding::Completed);
    const std::string log = LogText();
    EXPECT_THAT(log, StartsWith("插入表typecho_contents出错，错误该行的语句有")) << log;
    EXPECT_THAT(log,
                HasSubstr("字节，超过了目标服务器的max_allowed_packet（1048576字节），没有发送\n"))
        << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_EQ(target_->Query("SELECT cid FROM typecho_contents"), (Rows{{"2"}}));
    EXPECT_EQ(target_->Scalar("SELECT count(*) FROM typecho_comments"), "1");
    EXPECT_EQ(outcome.report[TargetTable::Contents].failed, 1u);
}

// The count of each category's and tag's published posts names those posts' ids in one
// statement; a blog with more of them than the server's packet holds is counted by a join.
TEST_P(PacketLimit, ACountOfMorePostsThanThePacketHoldsIsStillMade)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    // 3,000 posts of seven-digit ids: their list alone is above 16 KB.
    source_->Execute(R"SQL(
INSERT INTO emlog_sort (sid, sortname, alias, description) VALUES (1, 'a', 'a', '');
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias, sortid)
  SELECT 1000000 + seq, concat('post ', seq), 1, 'text', '', concat('p', seq), 1 FROM seq_1_to_3000;
INSERT INTO emlog_tag (tid, tagname, gid) VALUES (1, 't', ',1000001,1000002,')
)SQL");
    page_.atProgress[50] = [this] {
        previousLimit_ = target_->Scalar("SELECT @@global.max_allowed_packet");
        target_->Execute("SET GLOBAL max_allowed_packet = 16384");
    };

    const RunOutcome outcome = Run(GetParam());

    EXPECT_EQ(outcome.ending, RunEnding::Completed) << LogText();
    EXPECT_EQ(LogText(), "");
    EXPECT_EQ(target_->Query("SELECT type, `count` FROM typecho_metas ORDER BY mid"),
              (Rows{{"category", "3000"}, {"tag", "2"}}));
}

INSTANTIATE_TEST_SUITE_P(Modes, PacketLimit,
                         ::testing::Values(WriteMode::RowByRow, WriteMode::Batched),
                         [](const auto& instance) {
                             return std::string(instance.param == WriteMode::Batched ? "Batched"
                                                                                     : "RowByRow");
                         });

// An account that may not create tables writes the live tables in one transaction; when the
// server undoes it, the whole phase is written again from its start.
TEST_F(RunSafety, ADeadlockInTheOneTransactionWritesEverythingAgainAndReportsOnlyWhatIsThere)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    source_->Execute(R"SQL(
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias)
  SELECT seq, concat('post ', seq), 1, 'see http://old.example/', '', concat('p', seq)
  FROM seq_1_to_3000;
UPDATE emlog_blog SET alias = 'same' WHERE gid IN (10, 20)
)SQL");
    target_->Execute("CREATE TABLE weight (n int) ENGINE=InnoDB");
    const std::string user = "nocreate" + std::to_string(::getpid());
    target_->Execute("CREATE USER '" + user +
                     "'@'%' IDENTIFIED BY 'pw';\nGRANT SELECT, INSERT, "
                     "UPDATE, DELETE ON `" +
                     target_->Name() + "`.* TO '" + user + "'@'%';\nGRANT SELECT ON `" +
                     source_->Name() + "`.* TO '" + user + "'@'%'");
    for (ConnectionSettings* side : {&page_.source, &page_.target}) {
        side->user = user;
        side->password = "pw";
    }
    const std::string database = target_->Name();
    std::unique_ptr<mysqlpp::Connection> other = ConnectToTestServer(database);
    std::string otherError = "not run";
    std::thread second;

    // Before the run's transaction starts, a second session holds post 2500 and much more
    // weight than the run will have, so that InnoDB picks the run's transaction as the victim.
    page_.atProgress[50] = [&] {
        ASSERT_EQ(Exec(*other, "START TRANSACTION"), "");
        ASSERT_EQ(Exec(*other, "INSERT INTO weight SELECT seq FROM seq_1_to_30000"), "");
        ASSERT_EQ(Exec(*other, "INSERT INTO typecho_contents (cid, slug) VALUES (2500, 'b1')"), "");
        second = std::thread([&, database] {
            std::unique_ptr<mysqlpp::Connection> watch = ConnectToTestServer(database);
            // Once the run's delete waits for post 2500, asking for post 1, which the run has
            // locked, closes the cycle.
            for (int i = 0; i < 3000; ++i) {
                mysqlpp::Query query = watch->query();
                // A delete of one row that runs this long is waiting.
                query << "SELECT count(*) FROM information_schema.PROCESSLIST WHERE info LIKE "
                         "'delete from `typecho_contents`%' AND time_ms > 300";
                const mysqlpp::StoreQueryResult waiting = query.store();
                if (waiting.num_rows() > 0 && waiting[0][0].compare("0") != 0)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            otherError = Exec(*other, "INSERT INTO typecho_contents (cid, slug) VALUES (1, 'b2')");
            Exec(*other, "ROLLBACK");
        });
    };

    RunOptions options;
    options.logPath = LogPath();
    options.writeMode = WriteMode::Batched;
    options.backup = false;
    options.urlRewrites = {{"http://old.example/", "https://new.example/"}};
    const RunOutcome outcome = RunConversion(page_, options);
    if (second.joinable())
        second.join();
    target_->Execute("DROP USER '" + user + "'@'%'");

    // The second session's insert got past the run's lock: the run's transaction was the one
    // undone, so the installer's post 1 was there again.
    EXPECT_EQ(otherError, "Duplicate entry '1' for key 'PRIMARY'");
    EXPECT_EQ(outcome.ending, RunEnding::Completed);
    EXPECT_EQ(outcome.road, WriteRoad::OneTransaction);
    EXPECT_EQ(outcome.report[TargetTable::Contents].written, 3000u);
    EXPECT_EQ(target_->Scalar("SELECT count(*) FROM typecho_contents"), "3000");
    // The rows made again keep the slug the first attempt settled on, and what was replaced
    // in them is counted once.
    EXPECT_EQ(target_->Scalar("SELECT slug FROM typecho_contents WHERE cid = 20"), "same-1");
    EXPECT_EQ(target_->Scalar("SELECT count(*) FROM typecho_contents WHERE text = "
                              "'see https://new.example/'"),
              "3000");
    EXPECT_EQ(LogText(), "服务器撤销了整个写入事务（Deadlock found when trying to get lock; try "
                         "restarting transaction），目标数据库没有改变；第2次从头写入\n"
                         "文章20的别名same已被占用，改用same-1\n"
                         "网址替换“http://old.example/”→“https://new.example/”：文章正文中3000处，"
                         "附件路径中0处，评论网址中0处\n"
                         "校验：检查3000项，不一致0项，转换后在新博客中的改动0项\n");
}

TEST_F(RunSafety, TheBackupRestoresThePreviousRowsExactlyAndIsNeverOverwritten)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    source_->Execute(kTwoPosts);
    // Rows a blog in use may hold: quotes, backslashes, line breaks, emoji, NULLs.
    target_->Execute(R"SQL(
INSERT INTO typecho_contents (cid, title, slug, text, password) VALUES
  (7, 'it''s \\ "q"', 'slug-7', 'line\nnext 🔥 \0 end', NULL), (8, '中文', NULL, '', 'pw')
)SQL");
    const Rows before = Checksums();
    backup_ = true;

    const RunOutcome first = Run();

    ASSERT_EQ(first.ending, RunEnding::Completed);
    ASSERT_FALSE(first.backupPath.empty());
    const std::string prefix = Folder() + "/larchway-backup-" + target_->Name() + "-";
    EXPECT_THAT(first.backupPath, StartsWith(prefix)) << first.backupPath;
    EXPECT_EQ(LogText(), "目标表原有的数据已备份到" + first.backupPath + "\n");
    EXPECT_THAT(page_.messages[0].text, HasSubstr("目标表原有的数据已备份到：" + first.backupPath +
                                                  "\n需要恢复时执行：mariadb " + target_->Name() +
                                                  " < " + first.backupPath))
        << page_.messages[0].text;
    EXPECT_NE(Checksums(), before);

    // A second run in the same second gets a file of its own.
    page_.ClearRecords();
    const RunOutcome second = Run();
    EXPECT_NE(second.backupPath, first.backupPath);
    EXPECT_TRUE(FileExists(first.backupPath));
    EXPECT_TRUE(FileExists(second.backupPath));

    // One client call puts the rows back.
    const TestServer server = TestServer::FromEnvironment();
    ::setenv("MYSQL_PWD", server.password.c_str(), 1);
    const std::string command = "mariadb --no-defaults -h " + server.host + " -P " +
                                std::to_string(server.port) + " -u " + server.user + " " +
                                target_->Name() + " < '" + first.backupPath + "'";
    const int status = std::system(command.c_str());
    ::unsetenv("MYSQL_PWD");
    ASSERT_EQ(status, 0) << command;
    EXPECT_EQ(Checksums(), before);
}

TEST_F(RunSafety, ABackupThatCannotBeWrittenEndsTheRunBeforeAnyDelete)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write into any folder";
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    source_->Execute(kTwoPosts);
    const Rows before = TargetState();
    backup_ = true;
    // The log is open by now; only the backup beside it cannot be created.
    page_.atProgress[50] = [this] { ::chmod(Folder().c_str(), 0555); };

    const RunOutcome outcome = Run();
    ::chmod(Folder().c_str(), 0700);

    EXPECT_EQ(outcome.ending, RunEnding::BackupFailed);
    ASSERT_EQ(page_.messages.size(), 1u);
    EXPECT_THAT(page_.messages[0].text,
                StartsWith("无法写入目标表的备份文件" + Folder() + "/larchway-backup-"))
        << page_.messages[0].text;
    EXPECT_THAT(page_.messages[0].text,
                HasSubstr("Permission denied\n转换已停止，没有删除任何数据。"));
    EXPECT_THAT(LogText(), StartsWith("无法写入备份文件"));
    EXPECT_EQ(TargetState(), before);
}

TEST_F(RunSafety, CancellingAnywhereInTheWritePhaseLeavesEveryTargetTableAsItWas)
{
    CreateSource(SourceGeneration::Current);
    CreateTarget();
    source_->Execute(std::string(kTwoPosts) + R"SQL(;
INSERT INTO emlog_user (uid, username, password, role, email, state, create_time, update_time)
  VALUES (2, 'lin', 'h', 'writer', 'lin@example.org', 0, 1, 1);
INSERT INTO emlog_options (option_name, option_value) VALUES ('blogname', 'Old blog')
)SQL");
    const Rows before = AllChecksums();
    // After the categories, after the posts and accounts, after the tags: each stop comes
    // at the next statement, with some tables of the run written and others not.
    // Whatever was written before the stop, none of the run's 11 rows (a category, a tag, two
    // posts, four links, two comments, an account) stays.
    const std::string unsent = "11";
    for (const WriteMode mode : {WriteMode::RowByRow, WriteMode::Batched}) {
        for (const int position : {60, 80, 90}) {
            SCOPED_TRACE(std::to_string(position) +
                         (mode == WriteMode::Batched ? " batched" : " row by row"));
            page_.ClearRecords();
            std::atomic<bool> cancel{false};
            page_.atProgress.clear();
            page_.atProgress[position] = [&cancel] { cancel = true; };
            RunOptions options;
            options.writeMode = mode;
            options.backup = false;
            options.cancel = &cancel;

            const RunOutcome outcome = RunWith(options);

            EXPECT_EQ(outcome.ending, RunEnding::Interrupted);
            EXPECT_EQ(LogText(),
                      "转换被中断：目标数据库没有改变；有" + unsent + "行没有写入目标数据库\n");
            ASSERT_FALSE(page_.messages.empty());
            EXPECT_EQ(page_.messages[0].text,
                      "转换被中断，没有完成，目标数据库没有改变。\n有" + unsent +
                          "条记录没有写入目标数据库，详见日志文件：" + LogPath());
            EXPECT_EQ(outcome.report[TargetTable::Contents].written, 0u);
            EXPECT_EQ(AllChecksums(), before);
            EXPECT_EQ(NewTablesLeft(), "0");
            EXPECT_FALSE(page_.Log().IsOpen());
        }
    }
}

TEST_F(RunSafety, ALineBreakInALoggedValueCannotForgeASecondLogLine)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    source_->Execute("INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias) VALUES\n"
                     "  (1, 'a', 1, '', '', 'x\\n插入表typecho_comments出错'),\n"
                     "  (2, 'b', 1, '', '', 'x\\n插入表typecho_comments出错')");

    Run();

    // The second post's taken alias is named in the line that tells of its new slug.
    EXPECT_EQ(LogText(), "文章2的别名x\\n插入表typecho_comments出错已被占用，"
                         "改用x\\n插入表typecho_comments出错-1\n");
}

TEST_F(RunSafety, ThreeByteTargetTablesAreNamedWithTheRowsThatWillFail)
{
    CreateSource(SourceGeneration::Current);
    CreateTarget("InnoDB", "utf8mb3");
    source_->Execute(R"SQL(
INSERT INTO emlog_sort (sid, sortname, alias, description) VALUES (1, 'a', 'a', '');
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias) VALUES
  (1, 'fire 🔥', 1, '', '', 'one'), (2, 'plain', 1, '', '', 'two'), (3, 'x', 1, '🎉', '', 'three');
INSERT INTO emlog_comment (cid, gid, pid, date, poster, comment) VALUES (1, 1, 0, 1, 'p', '👍'), (2, 2, 0, 1, 'p', 'ok'),
  (3, 2, 0, 1, 'p', '🙂'), (4, 3, 0, 1, 'p', 'on a post that fails')
)SQL");
    RunOptions options;
    options.dryRun = true;

    const RunOutcome outcome = RunWith(options);

    ASSERT_TRUE(outcome.plan);
    ASSERT_EQ(outcome.plan->narrowTables.size(), 3u);
    const NarrowTable& metas = outcome.plan->narrowTables[0];
    const NarrowTable& contents = outcome.plan->narrowTables[1];
    const NarrowTable& comments = outcome.plan->narrowTables[2];
    EXPECT_EQ(metas.name, "typecho_metas");
    EXPECT_EQ(metas.rowsThatFail, 0u);
    EXPECT_EQ(contents.name, "typecho_contents");
    EXPECT_EQ(contents.charset, "utf8mb3");
    EXPECT_EQ(contents.rowsThatFail, 2u);
    EXPECT_EQ(comments.name, "typecho_comments");
    EXPECT_EQ(comments.rowsThatFail, 1u);
    // Comments 1 and 4 are on posts that fail: skipped with them, not failed on their own.
    EXPECT_EQ(contents.commentsOfFailingPosts, 2u);
    EXPECT_EQ(RowsForeseenToFail(*outcome.plan), 5u);
}

TEST_F(RunSafety, ADryRunLeavesThePreviousLogAlone)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    {
        ConversionLog earlier;
        ASSERT_TRUE(earlier.Open(LogPath()));
        earlier.Write("earlier run\n");
    }
    RunOptions options;
    options.dryRun = true;

    EXPECT_EQ(RunWith(options).ending, RunEnding::Completed);
    EXPECT_EQ(LogText(), "earlier run\n");
}

} // namespace
} // namespace larchway::test

namespace larchway::test {
namespace {

TEST_F(RunSafety, AFullTableEndsTheWritePhaseWithOneLine)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget("MyISAM");
    // Two-byte row pointers: the comments' data file cannot grow past 64 KB.
    target_->Execute("ALTER TABLE typecho_comments MAX_ROWS=10 AVG_ROW_LENGTH=100");
    source_->Execute(R"SQL(
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias) VALUES (1, 'a', 1, '', '', 'a');
INSERT INTO emlog_comment (cid, gid, pid, date, poster, comment)
  SELECT seq, 1, 0, 1, 'p', repeat('c', 1000) FROM seq_1_to_300
)SQL");
    const Rows before = TargetState();

    const RunOutcome outcome = Run();

    EXPECT_EQ(outcome.ending, RunEnding::WriteStopped);
    const std::string log = LogText();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    // The new table beside the live one took the table's limits along; the log names it as
    // the operator knows it.
    EXPECT_THAT(log, StartsWith("写入中止：目标服务器的磁盘或表已满（The table "
                                "'typecho_comments' is full）；目标数据库没有改变，有"))
        << log;
    // The new tables are gone, and no row of the run is counted as written.
    EXPECT_EQ(TargetState(), before);
    EXPECT_EQ(outcome.report[TargetTable::Comments].written, 0u);
    EXPECT_EQ(outcome.report[TargetTable::Comments].unsent, 300u);
    EXPECT_EQ(outcome.report[TargetTable::Contents].unsent, 1u);
    EXPECT_THAT(log, HasSubstr("有301行没有写入目标数据库\n"));
}

} // namespace
} // namespace larchway::test
