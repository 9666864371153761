// A run either replaces every target table at once or leaves all of them as they were: the
// swap and its undo, a visitor's row written during the run, the one-transaction road of an
// account that may not create tables, and a server with a small packet limit.
#include "RunFixture.h"
#include "engine/run/UndoRun.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <mysql++/mysql++.h>
#include <thread>
#include <unistd.h>

using ::testing::StartsWith;

namespace larchway::test {
namespace {

// One tag on both posts, listed as ",1,2,", and one comment for each post. The last statement has
// no semicolon, so a test that appends more SQL must begin with one.
const char kTwoPostsWithTexts[] = R"SQL(
INSERT INTO emlog_sort (sid, sortname, alias, description) VALUES (1, 'a', 'a', '');
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias, sortid) VALUES
  (1, 'one', 1, 'first', '', 'one', 1), (2, 'two', 1, 'second', '', 'two', 1);
INSERT INTO emlog_tag (tid, tagname, gid) VALUES (1, 't', ',1,2,');
INSERT INTO emlog_comment (cid, gid, pid, date, poster, comment) VALUES (1, 1, 0, 1, 'p', 'c'), (2, 2, 0, 1, 'p', 'c')
)SQL";

// Adds to RunFixture the checksums that tell whether a table changed, and two server-wide changes,
// an account and a packet limit, that a test may make. Both are noted in fields so that TearDown
// can take them back.
class AllOrNothing : public RunFixture
{
protected:
    /// Every table a run may change.
    Rows AllChecksums()
    {
        // One row for each table, its name and then its checksum, in the order listed here;
        // ARowAVisitorWritesDuringTheRunStopsItAndStays relies on that order by index. EXTENDED
        // reads the rows themselves instead of a stored value.
        return target_->Query("CHECKSUM TABLE typecho_metas, typecho_contents, "
                              "typecho_relationships, typecho_comments, typecho_users, "
                              "typecho_options EXTENDED");
    }

    std::string TablesLike(const std::string& part)
    {
        // The doubled backslash reaches SQL as a single one, which makes LIKE take the underscore
        // literally. "lwold" thus counts the tables whose names begin with typecho_lwold_. The
        // count is returned as text.
        return target_->Scalar("SELECT count(*) FROM information_schema.TABLES WHERE "
                               "TABLE_SCHEMA = database() AND TABLE_NAME LIKE 'typecho\\_" +
                               part + "\\_%'");
    }

    /// Settings for an account of the test's own with only these rights on the target (and
    /// reading on the source); dropped at the end of the test.
    void UseAccountWith(const std::string& rights)
    {
        // Accounts belong to the whole server, so the process id keeps test processes that run
        // side by side from sharing one.
        account_ = "limited" + std::to_string(::getpid());
        target_->Execute("CREATE USER '" + account_ + "'@'%' IDENTIFIED BY 'pw';\nGRANT " + rights +
                         " ON `" + target_->Name() + "`.* TO '" + account_ +
                         "'@'%';\nGRANT SELECT ON `" + source_->Name() + "`.* TO '" + account_ +
                         "'@'%'");
        // Only the settings handed to the run change. target_ and source_ keep their own rights,
        // which the checks and the later DROP USER need.
        for (ConnectionSettings* side : {&page_.source, &page_.target}) {
            side->user = account_;
            side->password = "pw";
        }
    }

    void TearDown() override
    {
        // Both changes would outlive the test's tables, so they are undone here, before the base
        // TearDown, while target_ is still usable. An empty field means the test did not make that
        // change.
        if (!account_.empty())
            target_->Execute("DROP USER '" + account_ + "'@'%'");
        if (!previousPacketLimit_.empty())
            target_->Execute("SET GLOBAL max_allowed_packet = " + previousPacketLimit_);
        RunFixture::TearDown();
    }

    std::string account_;
    std::string previousPacketLimit_;
};

// Follows the replaced tables through a run, two undos and another run. Checksums taken under the
// live names show which of the two contents is in place at each step.
TEST_F(AllOrNothing, ACompletedRunKeepsTheReplacedTablesAndUndoSwapsThemBack)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    source_->Execute(kTwoPostsWithTexts);
    const Rows before = AllChecksums();

    // With no earlier run there is nothing to swap back, and the attempt itself must not touch the
    // tables.
    const UndoOutcome nothing = UndoLastRun(page_.target);
    EXPECT_FALSE(nothing.undone);
    EXPECT_EQ(nothing.message, "没有可以撤销的转换：数据库" + target_->Name() +
                                   "中没有上次转换替换下来的表（typecho_lwold_…）。目标数据库没有"
                                   "改变。");
    EXPECT_EQ(AllChecksums(), before);

    ASSERT_EQ(Run(WriteMode::Batched).ending, RunEnding::Completed);
    const Rows converted = AllChecksums();
    EXPECT_NE(converted, before);
    // Each replaced table is kept under the lwold prefix, while no half-built lwnew table remains
    // after the swap.
    EXPECT_EQ(TablesLike("lwold"), std::to_string(kTargetTableCount));
    EXPECT_EQ(TablesLike("lwnew"), "0");

    const UndoOutcome undo = UndoLastRun(page_.target);
    EXPECT_TRUE(undo.undone);
    EXPECT_EQ(undo.message, "已撤销上次转换：数据库" + target_->Name() +
                                "中表前缀为typecho_的表恢复为转换前的内容。\n转换写入的表现在以"
                                "typecho_lwold_为前缀保存，再撤销一次即可换回；下一次转换会删除"
                                "它们。");
    EXPECT_EQ(AllChecksums(), before);
    EXPECT_EQ(TablesLike("lwnew"), "0");

    // A second undo brings the run's tables back.
    EXPECT_TRUE(UndoLastRun(page_.target).undone);
    EXPECT_EQ(AllChecksums(), converted);

    // The next run replaces what the last one kept; its own replaced tables are the
    // converted ones.
    page_.ClearRecords();
    ASSERT_EQ(Run(WriteMode::RowByRow).ending, RunEnding::Completed);
    // The count has not doubled, so the set kept by the earlier run was dropped and not added to.
    EXPECT_EQ(TablesLike("lwold"), std::to_string(kTargetTableCount));
    // Written row by row, the same source gives the same checksums as the batched run did, so the
    // mode leaves no trace in the data.
    EXPECT_EQ(AllChecksums(), converted);
}

TEST_F(AllOrNothing, ARowAVisitorWritesDuringTheRunStopsItAndStays)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    source_->Execute(kTwoPostsWithTexts);
    const std::unique_ptr<mysqlpp::Connection> visitor = ConnectToTestServer(target_->Name());
    const Rows before = AllChecksums();
    // The hook fires inside the run at position 90, so the foreign row arrives at a repeatable
    // place. It comes from a session of its own, as a visitor's would, and the run cannot take it
    // for its own write.
    page_.atProgress[90] = [&visitor] {
        mysqlpp::Query query = visitor->query();
        query << "INSERT INTO typecho_comments (cid, created, author, text) VALUES (1, 5, "
                 "'visitor', 'hello')";
        query.execute();
    };
    backup_ = true;

    const RunOutcome outcome = Run(WriteMode::Batched);

    EXPECT_EQ(outcome.ending, RunEnding::TargetChanged);
    EXPECT_EQ(outcome.changedTable, "typecho_comments");
    ASSERT_FALSE(page_.messages.empty());
    EXPECT_EQ(page_.messages[0].text,
              "转换期间有人写入了目标表typecho_comments（例如博客的访客发表了评论），为了不丢失"
              "这些数据，转换已停止，目标数据库没有改变。请在没有人写入博客时再试。");
    // With the backup on, the log must open with the backup line and close with the stop, which
    // also fixes the order of the two.
    EXPECT_THAT(LogText(), StartsWith("目标表原有的数据已备份到"));
    EXPECT_THAT(LogText(), testing::EndsWith("转换期间目标表typecho_comments被写入；转换已停止，"
                                             "新表已删除，目标数据库没有改变\n"));
    // The visitor's comment is there, and nothing else changed.
    EXPECT_EQ(target_->Query("SELECT author, text FROM typecho_comments WHERE author = 'visitor'"),
              (Rows{{"visitor", "hello"}}));
    const Rows after = AllChecksums();
    // Index 3 is left out because it is typecho_comments, whose checksum rightly differs by the
    // visitor's row.
    for (std::size_t table : {0u, 1u, 2u, 4u, 5u})
        EXPECT_EQ(after[table], before[table]) << after[table][0];
    EXPECT_EQ(TablesLike("lwnew"), "0");
}

// A run with full rights supplies the expected rows, an undo restores the installed state, and the
// limited account must then reach the same rows by the other road.
TEST_F(AllOrNothing, AnAccountThatMayNotCreateTablesWritesTheSameRowsInOneTransaction)
{
    CreateSource(SourceGeneration::Current);
    CreateTarget();
    source_->Execute(std::string(kTwoPostsWithTexts) + R"SQL(;
INSERT INTO emlog_user (uid, username, password, role, email, state, create_time, update_time)
  VALUES (2, 'lin', 'h', 'writer', 'lin@example.org', 0, 1, 1)
)SQL");
    const Rows installed = AllChecksums();
    ASSERT_EQ(Run(WriteMode::Batched).ending, RunEnding::Completed);
    // The reference has to be read before the undo, which puts the installed rows back under the
    // live names.
    const Rows byNewTables = TargetState();
    ASSERT_TRUE(UndoLastRun(page_.target).undone);
    ASSERT_EQ(AllChecksums(), installed);
    // Without the right to create tables the run cannot build new ones beside the old, so it falls
    // back to WriteRoad::OneTransaction, as checked below.
    UseAccountWith("SELECT, INSERT, UPDATE, DELETE");

    // Stopped anywhere, the one transaction leaves every table as it was.
    for (const int position : {60, 80, 90}) {
        SCOPED_TRACE(position);
        page_.ClearRecords();
        // Declared inside the loop so that each pass starts uncancelled. The hook sets it at a
        // given progress position, which makes the stop independent of timing.
        std::atomic<bool> cancel{false};
        page_.atProgress.clear();
        page_.atProgress[position] = [&cancel] { cancel = true; };
        RunOptions options;
        options.logPath = LogPath();
        options.cancel = &cancel;
        options.backup = false;
        const RunOutcome stopped = RunConversion(page_, options);
        EXPECT_EQ(stopped.ending, RunEnding::Interrupted);
        EXPECT_EQ(stopped.road, WriteRoad::OneTransaction);
        EXPECT_TRUE(stopped.report.nothingKept);
        EXPECT_THAT(LogText(), StartsWith("转换被中断：目标数据库没有改变；")) << LogText();
        EXPECT_EQ(AllChecksums(), installed);
    }

    // The last hook still refers to a cancel flag that has gone out of scope, so it must be
    // removed before the next run.
    page_.atProgress.clear();
    for (const WriteMode mode : {WriteMode::RowByRow, WriteMode::Batched}) {
        page_.ClearRecords();
        const RunOutcome outcome = Run(mode);
        EXPECT_EQ(outcome.ending, RunEnding::Completed);
        EXPECT_EQ(outcome.road, WriteRoad::OneTransaction);
        // The second run finds the first one's account and keeps it.
        if (mode == WriteMode::RowByRow) {
            EXPECT_EQ(LogText(), "");
        }
        // The batched pass runs over a target the first pass has already converted, so this also
        // shows that a repeated run adds nothing twice.
        EXPECT_EQ(TargetState(), byNewTables);
    }
}

TEST_F(AllOrNothing, TheQuestionTellsWhatTheTargetHoldsAndNoChangesNothing)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    source_->Execute(kTwoPostsWithTexts);
    // The cases build on each other, since the rows stay in the target. The second adds a post and
    // a draft to the installer's one post, which makes 3 posts because drafts count, and raises
    // the tags and the other accounts from 0 to 1 each.
    struct Case
    {
        const char* rows; ///< added to the installer's
        const char* holdings;
    } cases[] = {
        {"", "文章1篇、页面1个、评论1条、分类1个、标签0个，安装时的管理员以外的账户0个。"
             "看起来是刚安装的Typecho。"},
        {"INSERT INTO typecho_contents (cid, slug, type) VALUES (10, 'a', 'post'), (11, 'b', "
         "'post_draft');\nINSERT INTO typecho_metas (mid, slug, type) VALUES (9, 't', 'tag');\n"
         "INSERT INTO typecho_users (uid, name, mail) VALUES (5, 'x', 'x@example.org')",
         "文章3篇、页面1个、评论1条、分类1个、标签1个，安装时的管理员以外的账户1个。这不是刚安装"
         "的Typecho"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.holdings);
        if (*c.rows)
            target_->Execute(c.rows);
        const Rows before = AllChecksums();
        page_.ClearRecords();
        // The page answers No, so the run must end as Declined after exactly one question, with
        // the checksums unchanged.
        page_.confirmAnswer = MessageAnswer::No;

        const RunOutcome declined = Run();

        EXPECT_EQ(declined.ending, RunEnding::Declined);
        ASSERT_EQ(page_.questions.size(), 1u);
        EXPECT_THAT(page_.questions[0].text, StartsWith("目标数据库" + target_->Name() +
                                                        "（表前缀typecho_）现有：" + c.holdings))
            << page_.questions[0].text;
        EXPECT_EQ(page_.messages[0].text, "已取消，目标数据库没有改变。");
        EXPECT_EQ(AllChecksums(), before);

        // The plan of a dry run must describe the target in the same words as the question did.
        RunOptions dryRun;
        dryRun.dryRun = true;
        const RunOutcome planned = RunConversion(page_, dryRun);
        ASSERT_TRUE(planned.plan);
        EXPECT_THAT(HoldingsText(*planned.plan, target_->Name(), "typecho_"),
                    testing::HasSubstr(c.holdings));
    }
    // Answered beforehand, nothing is asked.
    page_.ClearRecords();
    RunOptions answered;
    answered.logPath = LogPath();
    answered.assumeYes = true;
    // The prepared answer is still No, so a completed run proves that assumeYes kept it from being
    // consulted.
    page_.confirmAnswer = MessageAnswer::No;
    EXPECT_EQ(RunConversion(page_, answered).ending, RunEnding::Completed);
    EXPECT_TRUE(page_.questions.empty());
}

// Without transactions or the right to create tables, rows written before a stop stay. The test
// cuts the run's connection at a known row and checks what the outcome claims against what the
// tables hold.
TEST_F(AllOrNothing, AStopInMyIsamTablesWithoutCreateRightsIsToldAndCountsWhatIsThere)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget("MyISAM");
    source_->Execute(R"SQL(
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias) VALUES (1, 'a', 1, '', '', 'a');
INSERT INTO emlog_comment (cid, gid, pid, date, poster, comment)
  SELECT seq, 1, 0, 1, 'p', 'c' FROM seq_1_to_500
)SQL");
    // The comment 250 waits for a lock this session holds; then the run's connection is cut.
    const std::string hold = "larchway-hold-" + target_->Name();
    // A lock taken with GET_LOCK belongs to its session, so it is held only as long as this
    // connection stays open.
    const std::unique_ptr<mysqlpp::Connection> holder = ConnectToTestServer(target_->Name());
    {
        mysqlpp::Query query = holder->query();
        query << "SELECT GET_LOCK('" << hold << "', 0)";
        query.store();
    }
    // Every other comment passes at once, as IF yields 0. Row 250 waits up to 60 seconds, long
    // enough for the cutter to find the session.
    target_->Execute("CREATE TRIGGER hold_comment BEFORE INSERT ON typecho_comments FOR EACH ROW "
                     "SET @held = IF(NEW.coid = 250, GET_LOCK('" +
                     hold + "', 60), 0)");
    UseAccountWith("SELECT, INSERT, UPDATE, DELETE");

    RunOptions dryRun;
    dryRun.dryRun = true;
    const RunOutcome planned = RunConversion(page_, dryRun);
    ASSERT_TRUE(planned.plan);
    EXPECT_TRUE(planned.plan->stopCannotBeUndone);
    EXPECT_THAT(HoldingsText(*planned.plan, target_->Name(), "typecho_"),
                testing::HasSubstr("注意：目标表不支持事务，且数据库用户没有建表权限"));

    // Twice: without a backup the summary counts what the stop left; with one, the run puts
    // it back by itself.
    for (const bool withBackup : {false, true}) {
        SCOPED_TRACE(withBackup ? "backup" : "no backup");
        // On the second pass this is the half-written state the first one left, with 249 comments,
        // so the backup must bring back that state and not the installer's rows.
        const Rows before = AllChecksums();
        // The first pass released the lock at its end. Unless it is taken again, row 250 would not
        // wait and the run would not be stopped.
        if (withBackup) {
            mysqlpp::Query query = holder->query();
            query << "SELECT GET_LOCK('" << hold << "', 0)";
            query.store();
        }
        // Run blocks this thread while the trigger waits, so another one has to cut the
        // connection. It looks up to 1000 times, 10 ms apart, about 10 seconds in all and well
        // inside the trigger's 60.
        std::thread cutter([this] {
            for (int i = 0; i < 1000; ++i) {
                // Inside the trigger the session shows the trigger's definer and statement.
                const Rows waiting =
                    target_->Query("SELECT id FROM information_schema.PROCESSLIST WHERE db = "
                                   "database() AND state = 'User lock' AND info LIKE "
                                   "'SET @held%'");
                if (!waiting.empty()) {
                    target_->Execute("KILL CONNECTION " + waiting[0][0]);
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        page_.ClearRecords();
        backup_ = withBackup;
        const RunOutcome outcome = Run(WriteMode::Batched);
        // The cutter queries through target_, and a connection serves one thread at a time, so it
        // must be finished before the checks below use target_ again.
        cutter.join();
        {
            mysqlpp::Query query = holder->query();
            query << "SELECT RELEASE_LOCK('" << hold << "')";
            query.store();
        }

        EXPECT_EQ(outcome.ending, RunEnding::WriteStopped);
        EXPECT_EQ(outcome.report.nothingKept, withBackup);
        // Comments 1 to 249 went in before row 250 was held, and MyISAM keeps them although the
        // statement failed. The report has to count them as written.
        if (!withBackup) {
            // What the summary calls written is what the tables hold.
            EXPECT_EQ(outcome.report[TargetTable::Comments].written, 249u);
            EXPECT_EQ(std::to_string(outcome.report[TargetTable::Comments].written),
                      target_->Scalar("SELECT count(*) FROM typecho_comments"));
            EXPECT_EQ(std::to_string(outcome.report[TargetTable::Contents].written),
                      target_->Scalar("SELECT count(*) FROM typecho_contents"));
        } else {
            // The restore took the run's rows out again, so the report must not claim any of them.
            EXPECT_EQ(outcome.report[TargetTable::Comments].written, 0u);
            EXPECT_EQ(AllChecksums(), before);
            EXPECT_THAT(LogText(), testing::HasSubstr("目标表不支持事务：已用备份文件"));
            ASSERT_FALSE(page_.messages.empty());
            EXPECT_THAT(page_.messages[0].text, testing::HasSubstr("\n目标数据库没有改变。"));
        }
    }
}

TEST_F(AllOrNothing, ASmallPacketLimitConvertsAndItsBackupRestores)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    // Each post carries 500 bytes of content, about 150,000 in all, against a limit of 16,384, so
    // the rows cannot travel in one statement. seq % 300 + 1 stays within 1 to 300 (300 gives 1,
    // 301 gives 2), so each post gets two comments and none lacks its post.
    source_->Execute(R"SQL(
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias)
  SELECT seq, concat('post ', seq), 1, repeat('text ', 100), '', concat('p', seq) FROM seq_1_to_300;
INSERT INTO emlog_comment (cid, gid, pid, date, poster, comment)
  SELECT seq, seq % 300 + 1, 0, 1, 'p', repeat('c', 200) FROM seq_1_to_600
)SQL");
    // Rows the backup has to carry, several times the limit in all.
    target_->Execute("INSERT INTO typecho_comments (cid, created, author, text) SELECT 1, seq, "
                     "'old', repeat('o', 300) FROM seq_1_to_200");
    const Rows before = AllChecksums();
    // Read before the hook lowers the limit, so that TearDown can put it back even when an
    // assertion ends the test early.
    previousPacketLimit_ = target_->Scalar("SELECT @@GLOBAL.max_allowed_packet");
    // The source is read with the usual limit; every target connection gets 16 KB.
    page_.atProgress[50] = [this] { target_->Execute("SET GLOBAL max_allowed_packet = 16384"); };
    backup_ = true;

    // Only the first run's backup holds the rows that the checksums in before describe. By the
    // second run the target already contains converted rows.
    std::string firstBackup;
    for (const WriteMode mode : {WriteMode::Batched, WriteMode::RowByRow}) {
        page_.ClearRecords();
        const RunOutcome outcome = Run(mode);
        EXPECT_EQ(outcome.ending, RunEnding::Completed) << page_.messages[0].text;
        EXPECT_EQ(outcome.report.RowsNotWritten(), 0u);
        // 600 is the source's count alone: the 201 comments that were there before have been
        // replaced, not added to.
        EXPECT_EQ(target_->Scalar("SELECT count(*) FROM typecho_comments"), "600");
        // Each table's progress ends at its last row, named as the operator knows it.
        const auto last = std::find_if(
            page_.details.rbegin(), page_.details.rend(),
            [](const ProgressDetail& detail) { return detail.table == "typecho_comments"; });
        // The search runs backwards to find the table's last report, and it must have found one
        // before the lines below read from it.
        ASSERT_NE(last, page_.details.rend());
        EXPECT_EQ(last->step, "写入表");
        EXPECT_EQ(last->position, 100);
        EXPECT_EQ(last->done, 600u);
        EXPECT_EQ(last->total, 600u);
        if (firstBackup.empty()) {
            firstBackup = outcome.backupPath;
            // The backup told how far it was: the installer's comment and the 200 old ones.
            const auto saved = std::find_if(
                page_.details.begin(), page_.details.end(), [](const ProgressDetail& detail) {
                    return detail.step == "备份表" && detail.table == "typecho_comments";
                });
            ASSERT_NE(saved, page_.details.end());
            EXPECT_EQ(saved->done, 201u);
        }
    }

    const TestServer server = TestServer::FromEnvironment();
    ::setenv("MYSQL_PWD", server.password.c_str(), 1);
    // The password goes through the environment, so it appears neither in the process list nor in
    // the command printed on failure. --no-defaults has to be the first option and keeps the
    // machine's own option files out of the result.
    const std::string command = "mariadb --no-defaults -h " + server.host + " -P " +
                                std::to_string(server.port) + " -u " + server.user + " " +
                                target_->Name() + " < '" + firstBackup + "'";
    const int status = std::system(command.c_str());
    ::unsetenv("MYSQL_PWD");
    ASSERT_EQ(status, 0) << command;
    // The lowered limit still holds for the client's session, so the restore also shows that each
    // statement in the backup fits within it.
    EXPECT_EQ(AllChecksums(), before);
}

} // namespace
} // namespace larchway::test
