// Rows the target would otherwise choke on, in both write modes: reply chains that loop
// (Typecho walks a comment's parents until the top) and titles too long for the title column
// once escaped.
#include "RunFixture.h"
#include "engine/convert/TitleLength.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace larchway::test {
namespace {

// Runs whole conversions from a few hand-written source rows and compares the target's rows and
// the complete log, once row by row and once batched. The expected values are shared by both
// modes, so the mode may change neither the rows nor the order of the log lines. Each test creates
// the source and the target before it inserts rows and calls Run. CutEscapedText, which shortens
// escaped text, is also tested directly, without a database.
class ReplyAndTitle : public RunFixture, public ::testing::WithParamInterface<WriteMode>
{
};

// std::string's own fill constructor repeats a single char, which cannot build a run of three-byte
// characters.
std::string Repeated(const std::string& text, int times)
{
    std::string repeated;
    for (int i = 0; i < times; ++i)
        repeated += text;
    return repeated;
}

// Gives each instance a readable suffix; GoogleTest accepts only letters, digits and underscores
// there.
std::string ModeName(const ::testing::TestParamInfo<WriteMode>& info)
{
    return info.param == WriteMode::Batched ? "Batched" : "RowByRow";
}

TEST_P(ReplyAndTitle, AReplyChainThatLoopsIsCutWhereTheLoopCloses)
{
    CreateSource(SourceGeneration::Current);
    CreateTarget();
    // Comment 2 is its own parent, 3 and 4 answer each other, and 5, 6 and 7 form a ring. Comment
    // 8 hangs on that ring, 9 names a missing parent and 10 is an ordinary reply.
    source_->Execute(R"SQL(
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias) VALUES (1, 't', 1, '', '', 'a');
INSERT INTO emlog_comment (cid, gid, pid, date, poster, comment) VALUES
  (1, 1, 0, 1, 'p', 'top'), (2, 1, 2, 1, 'p', 'its own parent'),
  (3, 1, 4, 1, 'p', 'pair'), (4, 1, 3, 1, 'p', 'pair'),
  (5, 1, 6, 1, 'p', 'three'), (6, 1, 7, 1, 'p', 'three'), (7, 1, 5, 1, 'p', 'three'),
  (8, 1, 5, 1, 'p', 'into the former loop'), (9, 1, 99, 1, 'p', 'parent not there'),
  (10, 1, 1, 1, 'p', 'reply')
)SQL");

    const RunOutcome outcome = Run(GetParam());

    // Each loop loses one link, the one that leads back to its start: 5 to 6 to 7 stays and 7
    // becomes a top comment, so 8 keeps its parent. A missing parent such as 99 closes no loop and
    // is kept.
    EXPECT_EQ(target_->Query("SELECT coid, parent FROM typecho_comments ORDER BY coid"),
              (Rows{{"1", "0"},
                    {"2", "0"},
                    {"3", "4"},
                    {"4", "0"},
                    {"5", "6"},
                    {"6", "7"},
                    {"7", "0"},
                    {"8", "5"},
                    {"9", "99"},
                    {"10", "1"}}));
    const std::string line = "的回复链又回到了它自己：已作为顶层评论写入（上级为0），否则Typecho会"
                             "沿回复链无限查找\n";
    // The whole log is compared, so the comments that merely led into a loop must not be named.
    EXPECT_EQ(LogText(),
              "评论2的上级评论2" + line + "评论4的上级评论3" + line + "评论7的上级评论5" + line);
    EXPECT_EQ(outcome.report.RowsNotWritten(), 0u);
}

TEST_P(ReplyAndTitle, TitlesTooLongOnceEscapedAreCutNeverLost)
{
    CreateSource(SourceGeneration::Current);
    CreateTarget();
    // 1: 150 characters that escaping makes 154; 2: 255 three-byte characters; 3: exactly 150;
    // 4: an entity across the cut; 5: a four-byte character as the 150th.
    source_->Execute(R"SQL(
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias) VALUES
  (1, concat(repeat('a', 149), '&'), 1, '', '', 'p1'),
  (2, repeat('题', 255), 1, '', '', 'p2'),
  (3, repeat('b', 150), 1, '', '', 'p3'),
  (4, concat(repeat('c', 147), '"x'), 1, '', '', 'p4'),
  (5, concat(repeat('d', 149), '😀e'), 1, '', '', 'p5');
INSERT INTO emlog_comment (cid, gid, pid, date, poster, comment) VALUES
  (1, 1, 0, 1, 'p', 'c1'), (2, 2, 0, 1, 'p', 'c2'), (3, 4, 0, 1, 'p', 'c4')
)SQL");

    const RunOutcome outcome = Run(GetParam());

    // In post 1 '&' becomes five characters from position 150, so the entity goes and 149 remain.
    // In post 4 the quote's entity starts at 148 and takes the x after it along. In post 5 the
    // emoji counts as one character and fits; only the e is lost.
    EXPECT_EQ(target_->Query("SELECT cid, title, char_length(title) FROM typecho_contents "
                             "ORDER BY cid"),
              (Rows{{"1", std::string(149, 'a'), "149"},
                    {"2", Repeated("题", 150), "150"},
                    {"3", std::string(150, 'b'), "150"},
                    {"4", std::string(147, 'c'), "147"},
                    {"5", std::string(149, 'd') + "😀", "150"}}));
    // The comments still belong to their posts, so a shortened title did not cost a post its row.
    EXPECT_EQ(target_->Query("SELECT coid, cid FROM typecho_comments ORDER BY coid"),
              (Rows{{"1", "1"}, {"2", "2"}, {"3", "4"}}));
    // Post 3 has no line, because 150 characters exactly fill the limit.
    const std::string line = "的标题转义后超过150个字符，超出的部分未写入\n";
    EXPECT_EQ(LogText(), "文章1" + line + "文章2" + line + "文章4" + line + "文章5" + line);
    EXPECT_EQ(outcome.report.RowsNotWritten(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Modes, ReplyAndTitle,
                         ::testing::Values(WriteMode::RowByRow, WriteMode::Batched), ModeName);

TEST(CutEscapedText, CutsBetweenCharactersAndNeverInAnEntity)
{
    // max is an upper bound in characters, not a length to reach: "&lt;&gt;" at 5 falls back to 4,
    // since the second entity would end at 8.
    const struct
    {
        const char* escaped;
        std::size_t max;
        const char* cut;
    } cases[] = {
        {"abc", 3, "abc"},         {"abcd", 3, "abc"},         {"ab&amp;", 3, "ab"},
        {"ab&amp;", 7, "ab&amp;"}, {"ab&amp;c", 7, "ab&amp;"}, {"&lt;&gt;", 5, "&lt;"},
        {"题题题", 2, "题题"},     {"a😀b", 2, "a😀"},           {"", 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CutEscapedText(c.escaped, c.max), c.cut) << c.escaped << " at " << c.max;
}

} // namespace
} // namespace larchway::test
