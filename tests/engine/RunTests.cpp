// Whole runs that complete: every target row and column against the source, for both
// source generations and both target engines.
#include "RunFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::StartsWith;

namespace larchway::test {
namespace {

// RunFixture's page records the progress positions in the order a run reports them, and tests
// compare the whole vector, so a position that is left out, reported twice or out of order fails.
// A run that ends early reports only a beginning of this list, such as 0 and 10 when the source
// cannot be read.
const std::vector<int> kAllMilestones = {0, 10, 20, 30, 50, 60, 80, 90, 100};

// A small classic blog: a category with a slug, one without, one without posts; a post, a
// page without slug and without category, a post in a category that does not exist (its
// link is left out with a line); tags with several posts, one post and none; a threaded
// comment.
const char kClassicBlog[] = R"SQL(
INSERT INTO emlog_sort (sid, sortname, alias, description) VALUES
  (1, '技术', 'tech', ''), (2, '生活', '', ''), (5, 'Empty', 'empty', '');
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias, sortid, type, allow_remark) VALUES
  (1, 'Hello 世界', 1600000000, '<p>内容</p>', 'ex', 'hello', 1, 'blog', 'y'),
  (2, 'About', 1600000100, 'about page', '', '', -1, 'page', 'n'),
  (3, 'Life', 1600000200, 'life', '', 'life', 2, 'blog', 'y'),
  (4, 'Lost category', 1600000300, 'lost', '', 'lost', 9, 'blog', 'n');
INSERT INTO emlog_tag (tid, tagname, gid) VALUES
  (1, 'C++', ',1,3,'), (2, '生活随笔', ',3,'), (3, 'empty', '');
INSERT INTO emlog_comment (cid, gid, pid, date, poster, comment, mail, url, ip) VALUES
  (1, 1, 0, 1600001000, 'Alice', 'Nice!', 'a@example.org', 'http://a.example.org', '1.2.3.4'),
  (2, 1, 1, 1600001100, 'Bob', 'Thanks', '', '', '5.6.7.8'),
  (3, 3, 0, 1600001200, '张三', '好文', 'z@example.org', '', '::1')
)SQL";

// Categories keep their source ids, while tags are numbered on from the highest category id in tid
// order: sids 1, 2 and 5 put tag 1 at mid 6, and the gap at 3 and 4 stays unused. A category
// without an alias takes its name as slug, and "C++" is cut to "C". The sixth column is the number
// of linked posts: 2 for C++, from posts 1 and 3.
const Rows kExpectedMetas = {
    {"1", "技术", "tech", "category", "<NULL>", "1", "0", "0"},
    {"2", "生活", "生活", "category", "<NULL>", "1", "0", "0"},
    {"5", "Empty", "empty", "category", "<NULL>", "0", "0", "0"},
    {"6", "C++", "C", "tag", "<NULL>", "2", "0", "0"},
    {"7", "生活随笔", "生活随笔", "tag", "<NULL>", "1", "0", "0"},
    {"8", "empty", "empty", "tag", "<NULL>", "0", "0", "0"},
};

// Post 2 has no alias, so its id becomes the slug. The thirteenth column counts comments (2, 0, 1,
// 0) and the fourteenth follows allow_remark, y giving 1 and n giving 0. Post 4 is still written
// in full although its category is missing, and the excerpt 'ex' of post 1 reaches no column.
const Rows kExpectedContents = {
    {"1", "Hello 世界", "hello", "1600000000", "<NULL>", "<p>内容</p>", "0", "1", "<NULL>", "post",
     "publish", "<NULL>", "2", "1", "0", "1", "0"},
    {"2", "About", "2", "1600000100", "<NULL>", "about page", "0", "1", "<NULL>", "page", "publish",
     "<NULL>", "0", "0", "0", "1", "0"},
    {"3", "Life", "life", "1600000200", "<NULL>", "life", "0", "1", "<NULL>", "post", "publish",
     "<NULL>", "1", "1", "0", "1", "0"},
    {"4", "Lost category", "lost", "1600000300", "<NULL>", "lost", "0", "1", "<NULL>", "post",
     "publish", "<NULL>", "0", "0", "0", "1", "0"},
};

// Pairs of post id and meta id, where the tag ids are the new ones from kExpectedMetas, not the
// source's tid. Post 2 has sortid -1, which means no link and no log line; post 4 names category
// 9, which does not exist, so its link is dropped with a line.
const Rows kExpectedRelationships = {{"1", "1"}, {"1", "6"}, {"3", "2"}, {"3", "6"}, {"3", "7"}};

// Comment ids are kept, so the last column can take over pid unchanged: comment 2 still answers
// comment 1.
const Rows kExpectedComments = {
    {"1", "1", "1600001000", "Alice", "0", "1", "a@example.org", "http://a.example.org", "1.2.3.4",
     "<NULL>", "Nice!", "comment", "approved", "0"},
    {"2", "1", "1600001100", "Bob", "0", "1", "", "", "5.6.7.8", "<NULL>", "Thanks", "comment",
     "approved", "1"},
    {"3", "3", "1600001200", "张三", "0", "1", "z@example.org", "", "::1", "<NULL>", "好文",
     "comment", "approved", "0"},
};

// One parameter of CompleteRun. The pointers are not owned; the string literals given to them
// below live as long as the program.
struct TargetKind
{
    const char* engine;
    const char* charset;
};

// The parameter interface is added here and not in RunFixture, because the WholeRun tests use that
// fixture with plain TEST_F.
class CompleteRun : public RunFixture, public ::testing::WithParamInterface<TargetKind>
{
};

TEST_P(CompleteRun, ConvertsEveryRowAndColumnOfAClassicBlog)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget(GetParam().engine, GetParam().charset);
    source_->Execute(kClassicBlog);
    // Yes to the question about the log is what makes the run open the log file, checked below
    // through page_.opened.
    page_.answer = MessageAnswer::Yes;

    const RunOutcome outcome = Run();

    EXPECT_EQ(page_.positions, kAllMilestones);
    EXPECT_EQ(page_.MessageTexts(),
              (std::vector<std::string>{"转换完成。\n有1条记录未能写入目标数据库，详见日志文件：" +
                                            LogPath(),
                                        "是否查看错误日志？"}));
    EXPECT_EQ(page_.messages[0].caption, "");
    EXPECT_EQ(page_.messages[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(page_.messages[1].caption, "提示");
    EXPECT_EQ(page_.messages[1].buttons, MessageButtons::YesNo);
    // The log must already be closed when either message appears, so the file the user is pointed
    // to, and may open at once, holds its last line.
    EXPECT_EQ(page_.logOpenAtMessage, (std::vector<bool>{false, false}));
    EXPECT_EQ(page_.opened, std::vector<std::string>{LogPath()});
    EXPECT_EQ(page_.sourceReads, 1);
    EXPECT_EQ(page_.targetReads, 1);
    EXPECT_TRUE(FileExists(LogPath()));
    EXPECT_EQ(LogText(), "跳过文章4的分类关联：分类9不在表typecho_metas中\n");

    EXPECT_EQ(Metas(), kExpectedMetas);
    EXPECT_EQ(Contents(), kExpectedContents);
    EXPECT_EQ(Relationships(), kExpectedRelationships);
    EXPECT_EQ(Comments(), kExpectedComments);

    EXPECT_EQ(outcome.ending, RunEnding::Completed);
    // The one row not written is the category link of post 4; the post itself counts as written.
    EXPECT_EQ(outcome.report.RowsNotWritten(), 1u);
    EXPECT_EQ(outcome.report[TargetTable::Relationships].skipped, 1u);
    EXPECT_EQ(outcome.report.adjustments.categoryLinksDropped, 1u);
    EXPECT_EQ(outcome.report[TargetTable::Metas].written, 6u);
    // Links read: three posts with a category id other than -1 (1, 3 and 4), two from ',1,3,' and
    // one from ',3,' make 6. One is skipped, which leaves the 5 in kExpectedRelationships.
    EXPECT_EQ(outcome.report[TargetTable::Relationships].read, 6u);
    EXPECT_EQ(outcome.report.firstTagMid, 6);
}

// The engine alone names each instance, and GoogleTest requires these names to be unique within
// the suite. A second InnoDB entry with another character set would need the charset in its name
// as well. The classic blog holds no character above three bytes in UTF-8, so the same expected
// rows serve both targets.
INSTANTIATE_TEST_SUITE_P(Targets, CompleteRun,
                         ::testing::Values(TargetKind{"InnoDB", "utf8mb4"},
                                           TargetKind{"MyISAM", "utf8"}),
                         [](const auto& instance) { return std::string(instance.param.engine); });

using WholeRun = RunFixture;

// The current comment table has columns the target lacks, such as top, avatar and like_count.
// Every field of the comment has a value of its own kind, so a value read from the wrong column
// shows up in the expected row.
TEST_F(WholeRun, ReadsCurrentGenerationCommentsByNameAndKeepsEmoji)
{
    CreateSource(SourceGeneration::Current);
    CreateTarget("InnoDB", "utf8mb4");
    source_->Execute(R"SQL(
INSERT INTO emlog_sort (sid, sortname, alias, description) VALUES (3, '表情 😀', 'emoji', '');
INSERT INTO emlog_blog (gid, title, date, content, excerpt, cover, alias, sortid, type) VALUES
  (10, '周末 🎉', 1700000000, '正文 🚀 text', '', 'cover.png', '', 3, 'blog');
INSERT INTO emlog_tag (tid, tagname, description, title, kw, gid) VALUES (4, '火 🔥', '', '', '', ',10,');
INSERT INTO emlog_comment (cid, gid, pid, top, poster, avatar, uid, comment, mail, url, ip, agent, hide, like_count, date)
  VALUES (20, 10, 0, 'n', '小明 😺', 'https://avatar.example.org/a.png', 7, '赞 👍', 'm@example.org', 'https://m.example.org', '10.0.0.1', 'Mozilla', 'n', 3, 1700000500)
)SQL");

    Run();

    EXPECT_EQ(page_.positions, kAllMilestones);
    EXPECT_EQ(LogText(), "");
    // The emoji stays in both names, but the slug made from the tag's name drops it along with the
    // space. The tag's mid 4 is the highest category id 3 plus one; that it equals the tid is
    // chance.
    EXPECT_EQ(Metas(), (Rows{{"3", "表情 😀", "emoji", "category", "<NULL>", "1", "0", "0"},
                             {"4", "火 🔥", "火", "tag", "<NULL>", "1", "0", "0"}}));
    // Text from a current-generation source gets the "<!--markdown-->" mark in front, unlike the
    // classic posts above. The empty alias again gives the id as slug, and cover.png appears in no
    // column.
    EXPECT_EQ(Contents(),
              (Rows{{"10", "周末 🎉", "10", "1700000000", "<NULL>", "<!--markdown-->正文 🚀 text",
                     "0", "1", "<NULL>", "post", "publish", "<NULL>", "1", "1", "0", "1", "0"}}));
    EXPECT_EQ(Relationships(), (Rows{{"10", "3"}, {"10", "4"}}));
    // The source comment has uid 7, but the test adds no such account, so the author id arrives as
    // 0.
    EXPECT_EQ(Comments(), (Rows{{"20", "10", "1700000500", "小明 😺", "0", "1", "m@example.org",
                                 "https://m.example.org", "10.0.0.1", "Mozilla", "赞 👍", "comment",
                                 "approved", "0"}}));
}

// Titles and comment texts are stored escaped as the target's editor stores them, names and
// comment authors as its forms store them (a backslash, which they refuse, made full-width);
// everything else arrives byte for byte.
TEST_F(WholeRun, QuotesAndBackslashesInEveryTextColumnArriveUnchanged)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    source_->Execute(R"SQL(
INSERT INTO emlog_sort (sid, sortname, alias, description) VALUES (1, 'It''s \\ "x"', 'a''b\\c', '');
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias, sortid) VALUES
  (1, 'T''1 \\n "q"', 1, 'c''); DROP TABLE typecho_metas; -- \\', '', 's''l\\ug', 1);
INSERT INTO emlog_tag (tid, tagname, gid) VALUES (1, 'ta''g\\', ',1,');
INSERT INTO emlog_comment (cid, gid, pid, date, poster, comment, mail, url, ip) VALUES
  (1, 1, 0, 2, 'O''Brien\\', 'he said ''hi'' \\ ); --', 'o''b@x', 'http://x/?a=''1''', '1''2')
)SQL");

    Run();

    // Only the three values whose characters were replaced get a line, each with the old and the
    // new spelling. Escaping a title or a comment text is not logged.
    EXPECT_EQ(LogText(), "分类1的名称“It's \\ \"x\"”含有Typecho表单不接受的字符（< > \" ( ) \\ "
                         "或控制字符），已写作“It's ＼ ＂x＂”\n"
                         "标签“ta'g\\”含有Typecho表单不接受的字符（< > \" ( ) \\ 或控制字符），"
                         "已写作“ta'g＼”\n"
                         "评论1的作者“O'Brien\\”含有Typecho表单不接受的字符（< > \" ( ) \\ "
                         "或控制字符），已写作“O'Brien＼”\n");
    // The category's own alias is kept as it is, quote and backslash included. The tag has no
    // alias, so its slug is made from the name: the quote turns into a hyphen and the backslash at
    // the end falls away.
    EXPECT_EQ(Metas(), (Rows{{"1", "It's ＼ ＂x＂", "a'b\\c", "category", "<NULL>", "1", "0", "0"},
                             {"2", "ta'g＼", "ta-g", "tag", "<NULL>", "1", "0", "0"}}));
    const Rows contents = Contents();
    ASSERT_EQ(contents.size(), 1u);
    EXPECT_EQ(contents[0][1], "T&#039;1 \\n &quot;q&quot;");
    EXPECT_EQ(contents[0][2], "s'l\\ug");
    // Had this text ended its string literal early, the rest would have run as a statement against
    // the table read just above.
    EXPECT_EQ(contents[0][5], "c'); DROP TABLE typecho_metas; -- \\");
    const Rows comments = Comments();
    ASSERT_EQ(comments.size(), 1u);
    EXPECT_EQ(comments[0][3], "O'Brien＼");
    EXPECT_EQ(comments[0][6], "o'b@x");
    EXPECT_EQ(comments[0][7], "http://x/?a='1'");
    EXPECT_EQ(comments[0][8], "1'2");
    EXPECT_EQ(comments[0][10], "he said &#039;hi&#039; \\ ); --");
}

// Empty pieces between commas are ignored: '3,,17' gives two links and ',,,' none. Tags 4 and 5
// have no posts but still take ids 9 and 10, so tag 6 gets 11. With sortid -1 on every post, all
// links here come from tags.
TEST_F(WholeRun, TagListsAreSplitIntoLinksAndEveryTagUsesUpAnId)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    source_->Execute(R"SQL(
INSERT INTO emlog_sort (sid, sortname, alias, description) VALUES (1, 'a', 'a', ''), (2, 'b', 'b', ''), (5, 'c', 'c', '');
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias, sortid) VALUES
  (3, 'three', 1, '', '', 'three', -1), (17, 'seventeen', 1, '', '', 'seventeen', -1), (42, 'forty-two', 1, '', '', 'forty-two', -1);
INSERT INTO emlog_tag (tid, tagname, gid) VALUES
  (1, 'edges', ',3,17,42,'), (2, 'doubled commas', '3,,17'), (3, 'bare', '42'),
  (4, 'nothing', ''), (5, 'commas only', ',,,'), (6, 'after nothing', ',17,')
)SQL");

    Run();

    EXPECT_EQ(LogText(), "");
    EXPECT_EQ(Metas(),
              (Rows{{"1", "a", "a", "category", "<NULL>", "0", "0", "0"},
                    {"2", "b", "b", "category", "<NULL>", "0", "0", "0"},
                    {"5", "c", "c", "category", "<NULL>", "0", "0", "0"},
                    {"6", "edges", "edges", "tag", "<NULL>", "3", "0", "0"},
                    {"7", "doubled commas", "doubled-commas", "tag", "<NULL>", "2", "0", "0"},
                    {"8", "bare", "bare", "tag", "<NULL>", "1", "0", "0"},
                    {"9", "nothing", "nothing", "tag", "<NULL>", "0", "0", "0"},
                    {"10", "commas only", "commas-only", "tag", "<NULL>", "0", "0", "0"},
                    {"11", "after nothing", "after-nothing", "tag", "<NULL>", "1", "0", "0"}}));
    EXPECT_EQ(Relationships(), (Rows{{"3", "6"},
                                     {"3", "7"},
                                     {"17", "6"},
                                     {"17", "7"},
                                     {"17", "11"},
                                     {"42", "6"},
                                     {"42", "8"}}));
}

TEST_F(WholeRun, EmptyPrefixesAddressTheUnprefixedTables)
{
    CreateSource(SourceGeneration::Classic, "");
    CreateTarget("InnoDB", "utf8mb4", "");
    source_->Execute(R"SQL(
INSERT INTO sort (sid, sortname, alias, description) VALUES (1, 'only', 'only', '');
INSERT INTO blog (gid, title, date, content, excerpt, alias, sortid) VALUES (1, 'one', 1, 'x', '', 'one', 1);
INSERT INTO comment (cid, gid, pid, date, poster, comment) VALUES (1, 1, 0, 1, 'p', 'c')
)SQL");

    Run();

    EXPECT_EQ(LogText(), "");
    // group_concat puts the ids of the whole table into one value, so a surplus row would show as
    // "1,2" and an empty table as NULL.
    EXPECT_EQ(target_->Scalar("SELECT group_concat(mid) FROM metas"), "1");
    EXPECT_EQ(target_->Scalar("SELECT group_concat(cid) FROM contents"), "1");
    EXPECT_EQ(target_->Scalar("SELECT group_concat(concat(cid, ':', mid)) FROM relationships"),
              "1:1");
    EXPECT_EQ(target_->Scalar("SELECT group_concat(coid) FROM comments"), "1");
}

// A run replaces the four tables instead of adding to them, so a source without rows leaves them
// empty. The closing message names no count when nothing failed, and the question about the log
// comes even though the log is empty.
TEST_F(WholeRun, EmptySourceEmptiesTheTargetAndStillReportsEveryMilestone)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget();

    Run();

    EXPECT_EQ(page_.positions, kAllMilestones);
    EXPECT_EQ(page_.MessageTexts(), (std::vector<std::string>{"转换完成。", "是否查看错误日志？"}));
    EXPECT_EQ(LogText(), "");
    EXPECT_EQ(TargetState(), (Rows{{"--"}, {"--"}, {"--"}, {"--"}}));
}

// Only the target is created, so the first source table read, emlog_sort, already fails. The
// source is read before the target is changed, which is why the state taken beforehand must still
// match.
TEST_F(WholeRun, MissingSourceTablesEndTheRunAndLeaveTheTargetAlone)
{
    CreateTarget();
    const Rows before = TargetState();

    const RunOutcome outcome = Run();

    EXPECT_EQ(outcome.ending, RunEnding::SourceReadFailed);
    EXPECT_EQ(page_.positions, (std::vector<int>{0, 10}));
    EXPECT_THAT(page_.MessageTexts()[0], StartsWith("读取Emlog数据库的表emlog_sort出错"));
    EXPECT_EQ(TargetState(), before);
}

// Post 2 stands between two posts with comments: it must get 0, not a neighbour's count or a NULL.
TEST_F(WholeRun, CommentCountsAreCountedPerPost)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    source_->Execute(R"SQL(
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias) VALUES
  (1, 'a', 1, '', '', 'a'), (2, 'b', 1, '', '', 'b'), (3, 'c', 1, '', '', 'c');
INSERT INTO emlog_comment (cid, gid, pid, date, poster, comment) VALUES
  (1, 1, 0, 1, 'p', 'c'), (2, 1, 0, 1, 'p', 'c'), (3, 1, 0, 1, 'p', 'c'), (4, 3, 0, 1, 'p', 'c')
)SQL");

    Run();

    EXPECT_EQ(target_->Query("SELECT cid, commentsNum FROM typecho_contents ORDER BY cid"),
              (Rows{{"1", "3"}, {"2", "0"}, {"3", "1"}}));
}

// Three runs read the same source row and differ only in the connections' character sets. Each run
// replaces the target's rows, so each check sees the result of the last run alone.
TEST_F(WholeRun, EachSideConnectsWithItsOwnCharacterSet)
{
    CreateSource(SourceGeneration::Current);
    CreateTarget("InnoDB", "utf8mb4");
    source_->Execute(R"SQL(
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias) VALUES (1, 'fire 🔥', 1, '', '', 'a')
)SQL");

    // A three-byte source connection cannot carry the emoji: it arrives as '?'.
    page_.source.charset = "utf8mb3";
    Run();
    EXPECT_EQ(target_->Scalar("SELECT title FROM typecho_contents"), "fire ?");

    // The complete source connection reads it; a three-byte target connection cannot write it.
    page_.ClearRecords();
    // The setting "utf8" stands for the full four-byte set here; only the explicit "utf8mb3" gives
    // a narrow connection.
    page_.source.charset = "utf8";
    page_.target.charset = "utf8mb3";
    Run();
    // The refused row is left out whole, not cut at the emoji, and the "fire ?" of the first run
    // is gone too.
    EXPECT_EQ(target_->Scalar("SELECT count(*) FROM typecho_contents"), "0");
    EXPECT_THAT(LogText(), StartsWith("插入表typecho_contents出错，错误Incorrect string value"))
        << LogText();

    page_.ClearRecords();
    // The name is matched without regard to case, so "UTF8" carries the emoji just as "utf8" does.
    page_.target.charset = "UTF8";
    Run();
    EXPECT_EQ(target_->Scalar("SELECT title FROM typecho_contents"), "fire 🔥");
}

// A log that was appended to would hold the line twice. The same line also shows that the second
// run settles on same-1 again: slugs left by the first run do not count as taken, or it would have
// moved on to another suffix.
TEST_F(WholeRun, ASecondRunStartsAFreshLog)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    source_->Execute(R"SQL(
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias) VALUES (1, 'a', 1, '', '', 'same'), (2, 'b', 1, '', '', 'same')
)SQL");

    Run();
    const std::string first = LogText();
    // Stops the test if the first log is not as expected; two empty logs would also be equal and
    // prove nothing.
    ASSERT_EQ(first, "文章2的别名same已被占用，改用same-1\n");
    page_.positions.clear();
    Run();

    EXPECT_EQ(LogText(), first);
    EXPECT_EQ(page_.positions, kAllMilestones);
}

} // namespace
} // namespace larchway::test
