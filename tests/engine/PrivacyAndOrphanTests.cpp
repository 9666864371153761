// Posts that must stay private, and comments whose post is not in the target, in every
// write mode.
#include "RunFixture.h"

#include <gtest/gtest.h>

namespace larchway::test {
namespace {

class ModeRun : public RunFixture, public ::testing::WithParamInterface<WriteMode>
{
};

std::string ModeName(const ::testing::TestParamInfo<WriteMode>& info)
{
    return info.param == WriteMode::Batched ? "Batched" : "RowByRow";
}

TEST_P(ModeRun, DraftsPostsAwaitingReviewAndProtectedPostsStayPrivate)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    source_->Execute(R"SQL(
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias, type, hide, checked, password) VALUES
  (1, 'draft post', 1, '', '', 'p1', 'blog', 'y', 'y', ''),
  (2, 'draft page', 1, '', '', 'p2', 'page', 'y', 'y', ''),
  (3, 'awaiting review', 1, '', '', 'p3', 'blog', 'n', 'n', ''),
  (4, 'protected', 1, '', '', 'p4', 'blog', 'n', 'y', 'it''s secret'),
  (5, 'long password', 1, '', '', 'p5', 'blog', 'n', 'y', '123456789012345678901234567890123'),
  (6, 'ordinary', 1, '', '', 'p6', 'blog', 'n', 'y', ''),
  (7, 'draft awaiting review with password', 1, '', '', 'p7', 'page', 'y', 'n', 'pw'),
  (8, 'long password of a page', 1, '', '', 'p8', 'page', 'n', 'n', repeat('x', 40)),
  (9, 'password that just fits', 1, '', '', 'p9', 'blog', 'n', 'y', repeat('密', 32))
)SQL");

    const RunOutcome outcome = Run(GetParam());

    // The column's width counts characters, not bytes.
    std::string thirtyTwoCharacters;
    for (int i = 0; i < 32; ++i)
        thirtyTwoCharacters += "密";
    EXPECT_EQ(
        target_->Query("SELECT cid, type, status, password FROM typecho_contents ORDER BY cid"),
        (Rows{{"1", "post_draft", "publish", "<NULL>"},
              {"2", "page_draft", "publish", "<NULL>"},
              {"3", "post", "waiting", "<NULL>"},
              {"4", "post", "publish", "it's secret"},
              {"5", "post_draft", "publish", "<NULL>"},
              {"6", "post", "publish", "<NULL>"},
              {"7", "page_draft", "waiting", "pw"},
              {"8", "page_draft", "waiting", "<NULL>"},
              {"9", "post", "publish", thirtyTwoCharacters}}));
    // A password that does not fit is neither cut short nor dropped from a public post: the
    // post is kept private as a draft, and the line never shows the password.
    EXPECT_EQ(LogText(), "文章5的密码超过32个字符，目标无法保存：已作为草稿写入，不设密码\n"
                         "文章8的密码超过32个字符，目标无法保存：已作为草稿写入，不设密码\n");
    EXPECT_EQ(page_.MessageTexts()[0], "转换完成。");
    EXPECT_EQ(outcome.report.adjustments.postsKeptAsDrafts, 2u);
}

TEST_P(ModeRun, CommentsWhosePostIsNotInTheTargetAreSkippedWithALine)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    source_->Execute(R"SQL(
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias) VALUES
  (1, 'kept', 1, '', '', 'one'), (2, 't', -1, '', '', 'two'), (3, 'also kept', 1, '', '', 'three');
INSERT INTO emlog_comment (cid, gid, pid, date, poster, comment) VALUES
  (1, 1, 0, 1, 'a', 'on a kept post'),
  (2, 2, 0, 1, 'b', 'on the post that failed'),
  (3, 99, 0, 1, 'c', 'on a post deleted long ago'),
  (4, 3, 77, 1, 'd', 'answers a comment that is gone'),
  (5, 1, 1, 1, 'e', 'a reply')
)SQL");

    const RunOutcome outcome = Run(GetParam());

    EXPECT_EQ(target_->Query("SELECT coid, cid, parent FROM typecho_comments ORDER BY coid"),
              (Rows{{"1", "1", "0"}, {"4", "3", "77"}, {"5", "1", "1"}}));
    EXPECT_EQ(LogText(),
              "插入表typecho_contents出错，错误Out of range value for column 'created' at row 1\n"
              "跳过评论2：文章2不在表typecho_contents中\n"
              "跳过评论3：文章99不在表typecho_contents中\n");
    EXPECT_EQ(page_.MessageTexts()[0],
              "转换完成。\n有3条记录未能写入目标数据库，详见日志文件：" + LogPath());
    EXPECT_EQ(outcome.report[TargetTable::Comments].skipped, 2u);
    EXPECT_EQ(outcome.report[TargetTable::Comments].written, 3u);
    EXPECT_EQ(outcome.report[TargetTable::Comments].read, 5u);
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeRun, ::testing::Values(WriteMode::RowByRow, WriteMode::Batched),
                         ModeName);

} // namespace
} // namespace larchway::test
