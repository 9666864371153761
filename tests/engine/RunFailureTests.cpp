// Runs that end early or meet rows the target rejects: what the operator sees, what the log
// holds and what the databases keep.
#include "RunFixture.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <mysql++/mysql++.h>

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace larchway::test {
namespace {

// Makes conversions fail at chosen points and compares the ending, the progress positions, the
// messages, the log and the target's rows with exact values. The tests spoil settings, tables or
// rows beforehand, or hang a function on page_.atProgress to act in the middle of a run. page_
// plays the operator: it supplies the settings, gives the answers and records what was shown. The
// positions tell how far a run came before it stopped. This constant is a fresh target as
// TargetState reads it, with "--" before each table, for runs that must change nothing.
const Rows kUntouchedTarget = {
    {"--"},
    {"1", "默认分类", "default", "category", "只是一个默认分类", "1", "1", "0"},
    {"--"},
    {"1", "欢迎使用 Typecho", "start", "1700000000", "1700000000",
     "<!--markdown-->如果您看到这篇文章,表示您的 blog 已经安装成功.", "0", "1", "<NULL>", "post",
     "publish", "<NULL>", "1", "1", "1", "1", "0"},
    {"2", "关于", "start-page", "1700000000", "1700000000",
     "<!--markdown-->本页面由 Typecho 创建, 这只是个测试页面.", "0", "1", "<NULL>", "page",
     "publish", "<NULL>", "0", "1", "1", "1", "0"},
    {"--"},
    {"1", "1"},
    {"--"},
    {"1", "1", "1700000000", "Typecho", "0", "1", "<NULL>", "http://typecho.org", "127.0.0.1",
     "Typecho 1.3", "欢迎加入 Typecho 大家族", "comment", "approved", "0"}};

using RunFailure = RunFixture;

TEST_F(RunFailure, RefusedSourceShowsTheServersTextAndAsksNothing)
{
    struct Case
    {
        const char* name;
        // Changes one setting of an otherwise good source, so the error can have only that cause.
        std::function<void(ConnectionSettings&)> spoil;
        const char* errorPart;
    } cases[] = {
        {"wrong password", [](ConnectionSettings& s) { s.password += "x"; }, "Access denied"},
        {"unknown database", [](ConnectionSettings& s) { s.database = "no_such_blog"; },
         "Unknown database"},
        {"port 1", [](ConnectionSettings& s) { s.port = 1; }, "Can't connect"},
    };
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The page is shared by all cases, so the records and the settings spoiled by the previous
        // case must be replaced first.
        page_.ClearRecords();
        page_.source = source_->Settings("emlog_");
        page_.target = target_->Settings("typecho_");
        c.spoil(page_.source);
        // Yes would open the log if the question were asked, so the empty page_.opened below means
        // something.
        page_.answer = MessageAnswer::Yes;

        const RunOutcome outcome = Run();

        EXPECT_EQ(outcome.ending, RunEnding::SourceRefused);
        // The run stops after 10, the step at which the source is connected.
        EXPECT_EQ(page_.positions, (std::vector<int>{0, 10}));
        ASSERT_EQ(page_.messages.size(), 1u);
        EXPECT_NE(page_.messages[0].text, "");
        EXPECT_THAT(page_.messages[0].text, HasSubstr(c.errorPart)) << page_.messages[0].text;
        // The side, host and port on the first line, the server's own text below it.
        EXPECT_THAT(page_.messages[0].text,
                    StartsWith("无法连接Emlog数据库（" + page_.source.host + "，端口" +
                               std::to_string(page_.source.port) + "）：\n"))
            << page_.messages[0].text;
        // The server's text is passed on to the operator, but the password that was tried must not
        // be in it.
        EXPECT_THAT(page_.messages[0].text, Not(HasSubstr(page_.source.password)));
        EXPECT_EQ(page_.messages[0].buttons, MessageButtons::Ok);
        EXPECT_TRUE(page_.opened.empty());
        // The target's settings are not even read when the source refuses.
        EXPECT_EQ(page_.targetReads, 0);
        EXPECT_FALSE(page_.Log().IsOpen());
        // The log file is created before the connection is tried, so it exists, closed and empty,
        // even after a refusal.
        EXPECT_TRUE(FileExists(LogPath()));
        EXPECT_EQ(LogText(), "");
    }
    EXPECT_EQ(TargetState(), kUntouchedTarget);
}

TEST_F(RunFailure, RefusedTargetLeavesItUntouched)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    source_->Execute(kTwoPosts);
    page_.target.password = "wrong";

    const RunOutcome outcome = Run();

    EXPECT_EQ(outcome.ending, RunEnding::TargetRefused);
    // The source is read completely before the target is connected, so a refused target still
    // shows the reading steps up to 50.
    EXPECT_EQ(page_.positions, (std::vector<int>{0, 10, 20, 30, 50}));
    ASSERT_EQ(page_.messages.size(), 1u);
    EXPECT_THAT(page_.messages[0].text, HasSubstr("Access denied"));
    EXPECT_FALSE(page_.Log().IsOpen());
    EXPECT_EQ(LogText(), "");
    EXPECT_EQ(TargetState(), kUntouchedTarget);

    // The next run with good settings completes.
    page_.ClearRecords();
    // Only the target's settings were spoiled, and the same page is used again: a failed run must
    // leave nothing behind that stops the next one.
    page_.target = target_->Settings("typecho_");
    EXPECT_EQ(Run().ending, RunEnding::Completed);
    // Two rows mean that the posts replaced the two that came with the target and were not added
    // to them.
    EXPECT_EQ(target_->Scalar("SELECT count(*) FROM typecho_contents"), "2");
}

TEST_F(RunFailure, BadPrefixEndsTheRunBeforeThatSideConnects)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    source_->Execute(kTwoPosts);

    // The prefix becomes part of table names in the statements, so it is checked before its side
    // connects. Only letters, digits, '_' and '$' may appear in it, and it may be empty.
    struct Case
    {
        const char* name;
        bool sourceSide;
        const char* prefix;
        // A bad source prefix stops at 0, before the connection step at 10. A bad target prefix is
        // noticed only after the source has been read.
        std::vector<int> positions;
        std::string message;
    } cases[] = {
        {"source",
         true,
         "emlog_ sort; --",
         {0},
         "Emlog的表前缀“emlog_ sort; "
         "--”无效：表前缀只能为空，或由英文字母、数字、下划线(_)和$组成。"},
        {"target",
         false,
         "x`; DROP TABLE typecho_metas; --",
         {0, 10, 20, 30, 50},
         "Typecho的表前缀“x`; DROP TABLE typecho_metas; "
         "--”无效：表前缀只能为空，或由英文字母、数字、"
         "下划线(_)和$组成。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page_.ClearRecords();
        page_.source = source_->Settings("emlog_");
        page_.target = target_->Settings("typecho_");
        (c.sourceSide ? page_.source : page_.target).tablePrefix = c.prefix;

        const RunOutcome outcome = Run();

        EXPECT_EQ(outcome.ending, RunEnding::PrefixRejected);
        EXPECT_EQ(page_.positions, c.positions);
        // The message repeats the prefix unchanged, so the operator can see which characters are
        // wrong.
        EXPECT_EQ(page_.MessageTexts(), std::vector<std::string>{c.message});
        EXPECT_FALSE(page_.Log().IsOpen());
        EXPECT_EQ(LogText(), "");
        EXPECT_FALSE(outcome.reachedTarget);
    }
    EXPECT_EQ(TargetState(), kUntouchedTarget);
}

TEST_F(RunFailure, RejectedRowsGetOneExactLineEachAndTheRunGoesOn)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget("MyISAM", "utf8");
    // Post 2 has a negative date and comment 1 an address of 100 characters; these are the two
    // rows the target rejects. Post 3 has no category. Tag 'twice' lists post 3 two times, and
    // 'next' lists post 1 and the rejected post 2.
    source_->Execute(R"SQL(
INSERT INTO emlog_sort (sid, sortname, alias, description) VALUES (1, 'a', 'a', '');
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias, sortid) VALUES
  (1, 'one', 1, '', '', 'one', 1), (2, 't', -1, '', '', 'two', 1), (3, 'three', 1, '', '', 'three', -1);
INSERT INTO emlog_tag (tid, tagname, gid) VALUES (1, 'twice', ',3,3,'), (2, 'next', ',1,2,');
INSERT INTO emlog_comment (cid, gid, pid, date, poster, comment, ip) VALUES
  (1, 1, 0, 1, 'p', 'c', repeat('9', 100)), (2, 3, 0, 1, 'p', 'c', '::1')
)SQL");

    const RunOutcome outcome = Run();

    // A date the target cannot hold fails its post (the session is strict even on a table
    // without transactions), and with it the post's category link, which would point at
    // nothing.
    EXPECT_EQ(LogText(),
              "插入表typecho_contents出错，错误Out of range value for column 'created' at row 1\n"
              "插入表typecho_comments出错，错误Data too long for column 'ip' at row 1\n");
    EXPECT_EQ(target_->Query("SELECT cid FROM typecho_contents ORDER BY cid"),
              (Rows{{"1"}, {"3"}}));
    // The columns are post and then category or tag. Post 1 keeps its category and tag 3, and post
    // 3 has tag 2 once in spite of the doubled entry. No link to post 2 is left.
    EXPECT_EQ(Relationships(), (Rows{{"1", "1"}, {"1", "3"}, {"3", "2"}}));
    // The counts follow the links that exist: each tag lists two posts, but only one link of each
    // remains.
    EXPECT_EQ(target_->Query("SELECT mid, `count` FROM typecho_metas WHERE type = 'tag'"),
              (Rows{{"2", "1"}, {"3", "1"}}));
    EXPECT_EQ(target_->Query("SELECT coid FROM typecho_comments"), (Rows{{"2"}}));
    ASSERT_EQ(page_.messages.size(), 2u);
    // Only rows that the server rejected are counted, the post and the comment; links that went
    // with the post are not.
    EXPECT_EQ(page_.messages[0].text,
              "转换完成。\n有2条记录未能写入目标数据库，详见日志文件：" + LogPath());
    EXPECT_EQ(outcome.report[TargetTable::Contents].failed, 1u);
    EXPECT_EQ(outcome.report[TargetTable::Comments].failed, 1u);
    // Links dropped along with their post were never sent, so they are not failures of this table.
    EXPECT_EQ(outcome.report[TargetTable::Relationships].failed, 0u);
    EXPECT_EQ(outcome.report.adjustments.tagLinksDropped, 1u);
}

// Runs the same test in both write modes: rows are sent differently, but a lost connection must
// leave the same target, log and counts.
class LostConnection : public RunFixture, public ::testing::WithParamInterface<WriteMode>
{
};

TEST_P(LostConnection, EndsTheWritePhaseWithOneLineAndSaysTheRunDidNotComplete)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    source_->Execute(kTwoPosts);
    // Taken before the run, so the comparison at the end covers every table that TargetState
    // reads.
    const Rows before = TargetState();
    const std::string targetName = target_->Name();
    // Position 80 belongs to the write phase, so the connection is lost after writing has begun.
    page_.atProgress[80] = [this, targetName] {
        // A second session ends the run's own target connection.
        const Rows sessions =
            target_->Query("SELECT id FROM information_schema.PROCESSLIST WHERE db = '" +
                           targetName + "' AND id <> connection_id()");
        // The run must hold exactly one session on the target besides the test's own. A failed
        // ASSERT leaves only this lambda, so the run would go on without being cut.
        ASSERT_EQ(sessions.size(), 1u);
        target_->Execute("KILL CONNECTION " + sessions[0][0]);
    };

    const RunOutcome outcome = Run(GetParam());

    EXPECT_EQ(outcome.ending, RunEnding::WriteStopped);
    // 80 is the last position; a step reported after the loss would make the run look further
    // along than it was.
    EXPECT_EQ(page_.positions, (std::vector<int>{0, 10, 20, 30, 50, 60, 80}));
    EXPECT_FALSE(page_.Log().IsOpen());
    // The rows written into the new tables went with them: none of the ten is in the target.
    const std::string log = LogText();
    // One lost connection gives one line, not one for each row that could no longer be sent.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_THAT(log, StartsWith("写入中止：与目标数据库的连接已断开（")) << log;
    EXPECT_THAT(log, HasSubstr("）；目标数据库没有改变，有10行没有写入目标数据库\n")) << log;
    ASSERT_FALSE(page_.messages.empty());
    EXPECT_THAT(page_.messages[0].text, StartsWith("转换没有完成：与目标数据库的连接已断开（"))
        << page_.messages[0].text;
    EXPECT_THAT(page_.messages[0].text, Not(HasSubstr("转换完成")));
    EXPECT_THAT(page_.messages[0].text, HasSubstr("\n目标数据库没有改变。"));
    // Nothing counts as written, even if rows had reached the new tables, because those tables
    // never took the place of the old ones.
    EXPECT_EQ(outcome.report[TargetTable::Metas].written, 0u);
    EXPECT_EQ(outcome.report[TargetTable::Metas].unsent, 2u);
    EXPECT_EQ(outcome.report[TargetTable::Relationships].unsent, 4u);
    EXPECT_EQ(outcome.report[TargetTable::Comments].unsent, 2u);
    // Metas 2, relationships 4 and comments 2 make 8; the two posts bring the total to the ten
    // named in the log.
    EXPECT_EQ(outcome.report.RowsNotWritten(), 10u);
    EXPECT_EQ(TargetState(), before);

    // The cut connection could not drop the new tables; the next run does, with a line.
    page_.ClearRecords();
    // Without this the hook would cut the second run at 80 as well.
    page_.atProgress.clear();
    EXPECT_EQ(Run(GetParam()).ending, RunEnding::Completed);
    // All seven new tables are named in one line, among them those for users, options and fields,
    // so each of them existed when the connection was cut.
    EXPECT_EQ(LogText(), "删除了上次被强行终止的转换留下的新表typecho_lwnew_metas、"
                         "typecho_lwnew_contents、typecho_lwnew_relationships、"
                         "typecho_lwnew_comments、typecho_lwnew_users、typecho_lwnew_options、"
                         "typecho_lwnew_fields\n");
    EXPECT_EQ(target_->Scalar("SELECT count(*) FROM typecho_comments"), "2");
}

INSTANTIATE_TEST_SUITE_P(Modes, LostConnection,
                         ::testing::Values(WriteMode::RowByRow, WriteMode::Batched),
                         [](const auto& instance) {
                             // Two outcomes are enough here: whatever is not Batched is named
                             // RowByRow.
                             return std::string(instance.param == WriteMode::Batched ? "Batched"
                                                                                     : "RowByRow");
                         });

TEST_F(RunFailure, LibraryExceptionIsShownAfterTheConnectionIsGoneThenTheQuestion)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    // Two categories share the alias a and two posts share the alias same, so the run has lines to
    // log before the exception comes.
    source_->Execute(R"SQL(
INSERT INTO emlog_sort (sid, sortname, alias, description) VALUES (1, 'a', 'a', ''), (2, 'b', 'a', '');
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias, sortid) VALUES
  (1, 'one', 1, '', '', 'same', 1), (2, 'two', 1, '', '', 'same', 1)
)SQL");
    const std::string targetName = target_->Name();
    // Thrown from the progress call, the exception passes through the run's own code as one from
    // the client library would.
    page_.atProgress[80] = [] { throw mysqlpp::BadQuery("simulated client failure"); };
    page_.answer = MessageAnswer::Yes;

    const RunOutcome outcome = Run();

    EXPECT_EQ(outcome.ending, RunEnding::Exception);
    EXPECT_EQ(page_.positions, (std::vector<int>{0, 10, 20, 30, 50, 60, 80}));
    // The exception's text is shown as it is, with nothing put before it, and the question about
    // the log comes second.
    EXPECT_EQ(page_.MessageTexts(),
              (std::vector<std::string>{"simulated client failure", "是否查看错误日志？"}));
    // The log is still open at the first message but closed before the question, so the file is
    // complete when a Yes opens it.
    EXPECT_EQ(page_.logOpenAtMessage, (std::vector<bool>{true, false}));
    EXPECT_EQ(page_.opened, std::vector<std::string>{LogPath()});
    // Lines written before the exception are kept, and no session is left behind.
    EXPECT_EQ(LogText(), "分类2的别名a已被占用，改用a-1\n文章2的别名same已被占用，改用same-1\n");
    // The run's connection must be closed on the way out of an exception too; the query leaves out
    // the test's own session.
    EXPECT_EQ(target_->Scalar("SELECT count(*) FROM information_schema.PROCESSLIST WHERE db = '" +
                              targetName + "' AND id <> connection_id()"),
              "0");
}

TEST_F(RunFailure, FailedTagInsertStillWritesItsLinksAndUsesUpItsId)
{
    CreateSource(SourceGeneration::Current);
    CreateTarget();
    // Tag 2 carries the emoji and belongs to both posts, so its loss would show in the links of
    // each.
    source_->Execute(R"SQL(
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias) VALUES (1, 'a', 1, '', '', 'a'), (2, 'b', 1, '', '', 'b');
INSERT INTO emlog_tag (tid, tagname, description, title, kw, gid) VALUES
  (1, 'first', '', '', '', ',1,'), (2, 'fire 🔥', '', '', '', ',1,2,'), (3, 'third', '', '', '', ',2,')
)SQL");
    // A three-byte target connection cannot write the emoji tag name.
    page_.target.charset = "utf8mb3";

    Run();

    // Ids are handed out before the insert, so the failed tag leaves a gap at 2 and 'third' keeps
    // 3. If the ids moved up, the links, which use the same numbers, would point at the wrong tag.
    EXPECT_EQ(target_->Query("SELECT mid, name FROM typecho_metas ORDER BY mid"),
              (Rows{{"1", "first"}, {"3", "third"}}));
    // Both links to tag 2 are written although its row is not there: a rejected tag does not hold
    // back its links, unlike a rejected post.
    EXPECT_EQ(Relationships(), (Rows{{"1", "1"}, {"1", "2"}, {"2", "2"}, {"2", "3"}}));
    EXPECT_THAT(LogText(), StartsWith("插入表typecho_metas出错，错误Incorrect string value"))
        << LogText();
}

TEST_F(RunFailure, FailedSourceReadEndsTheRunBeforeTheTargetIsTouched)
{
    struct Case
    {
        const char* name;
        // The lambdas hold the fixture, not a database, so after the loop replaces source_ and
        // target_ they reach the new ones.
        std::function<void()> spoil;
        std::string table;
        std::string errorPart;
    } cases[] = {
        {"wrong prefix", [this] { page_.source.tablePrefix = "wrong_"; }, "wrong_sort",
         "doesn't exist"},
        // A database of the same server that holds no blog: the target's own.
        {"wrong database", [this] { page_.source.database = target_->Name(); }, "emlog_sort",
         "doesn't exist"},
        {"missing category table", [this] { source_->Execute("DROP TABLE emlog_sort"); },
         "emlog_sort", "doesn't exist"},
        {"missing comment table", [this] { source_->Execute("DROP TABLE emlog_comment"); },
         "emlog_comment", "doesn't exist"},
        // The source server goes away while the posts and comments are read: every session
        // of the run (the large tables come over several at once) ends, and the read fails
        // in whichever table was being read then.
        {"source killed during reading",
         [this] {
             // The hook is only set here; it acts during the run, when 30 is reported, after the
             // source has been connected.
             page_.atProgress[30] = [this] {
                 const Rows sessions =
                     source_->Query("SELECT id FROM information_schema.PROCESSLIST WHERE db = '" +
                                    source_->Name() + "' AND id <> connection_id()");
                 // At least one, not exactly one, because the number of reading sessions may vary.
                 ASSERT_GE(sessions.size(), 1u);
                 for (const auto& session : sessions)
                     source_->Execute("KILL CONNECTION " + session[0]);
             };
         },
         "", "server"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets new databases, since some cases drop tables that the next one needs.
        source_ = std::make_unique<TestDatabase>("src");
        target_ = std::make_unique<TestDatabase>("dst");
        CreateSource(SourceGeneration::Classic);
        CreateTarget();
        source_->Execute(kTwoPosts);
        page_.ClearRecords();
        // A hook left from another case would end sessions in a run that is meant to fail for a
        // different reason.
        page_.atProgress.clear();
        page_.source = source_->Settings("emlog_");
        page_.target = target_->Settings("typecho_");
        page_.answer = MessageAnswer::Yes;
        // This must come after the settings are assigned, or the wrong prefix and the wrong
        // database would be overwritten.
        c.spoil();

        const RunOutcome outcome = Run();

        EXPECT_EQ(outcome.ending, RunEnding::SourceReadFailed);
        EXPECT_FALSE(outcome.reachedTarget);
        EXPECT_EQ(page_.targetReads, 0);
        // One message although the answer is Yes: the question about the log is not asked after a
        // failed read.
        ASSERT_EQ(page_.messages.size(), 1u);
        const std::string& text = page_.messages[0].text;
        // No table named: any of the blog's.
        const std::string table = c.table.empty() ? "emlog_" : c.table + "出错，";
        EXPECT_THAT(text, StartsWith("读取Emlog数据库的表" + table)) << text;
        EXPECT_THAT(text, HasSubstr(c.errorPart)) << text;
        const std::string log = LogText();
        // Even when several sessions end at once, the failure is logged a single time.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_THAT(log, StartsWith("读取表" + table)) << log;
        EXPECT_EQ(TargetState(), kUntouchedTarget);
    }
}

TEST_F(RunFailure, LogThatCannotBeCreatedEndsTheRunBeforeAnyConnection)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    source_->Execute(kTwoPosts);
    RunOptions options;
    // The folder does not exist, so creating the file fails with the system's own text, which the
    // message repeats.
    options.logPath = "/nonexistent-folder-of-larchway/log.txt";

    // Called directly so that the options carry this path.
    const RunOutcome outcome = RunConversion(page_, options);

    EXPECT_EQ(outcome.ending, RunEnding::LogNotCreated);
    EXPECT_EQ(page_.MessageTexts(),
              std::vector<std::string>{"无法创建日志文件/nonexistent-folder-of-larchway/log.txt："
                                       "No such file or directory"});
    EXPECT_TRUE(page_.positions.empty());
    // The settings are not read at all, so the log file is the very first thing a run needs.
    EXPECT_EQ(page_.sourceReads, 0);
    EXPECT_EQ(TargetState(), kUntouchedTarget);
}

TEST_F(RunFailure, MissingTargetTablesEndTheRunBeforeAnyDelete)
{
    CreateSource(SourceGeneration::Classic);
    source_->Execute(kTwoPosts);
    CreateTarget();
    // Two of the tables are dropped and two remain, so a run that deleted first and checked later
    // would show in the remaining ones.
    target_->Execute("DROP TABLE typecho_relationships;\nDROP TABLE typecho_comments");
    // The two tables are read one by one, because TargetState also covers those that are gone.
    const Rows metas = Metas();
    const Rows contents = Contents();

    const RunOutcome outcome = Run();

    EXPECT_EQ(outcome.ending, RunEnding::TargetIncomplete);
    // All missing tables are named in one message, so the operator need not run again to find the
    // next one.
    EXPECT_EQ(
        page_.MessageTexts(),
        std::vector<std::string>{"目标数据库缺少表：typecho_relationships、typecho_comments"
                                 "\n转换已停止，没有删除任何数据。请检查目标数据库名和表前缀。"});
    EXPECT_EQ(LogText(), "目标数据库缺少表typecho_relationships、typecho_comments；转换已停止，"
                         "没有删除任何数据\n");
    EXPECT_EQ(Metas(), metas);
    EXPECT_EQ(Contents(), contents);
    // The report's own count of log lines must agree with the single line in the file.
    EXPECT_EQ(outcome.logLines, 1u);
}

} // namespace
} // namespace larchway::test
