// What the written rows mean on the new blog, in both write modes: slugs renamed on a clash,
// long passwords, held comments and their counts, escaping, the two text generations, slugs
// made from names, links to what is not in the target, counts of published posts, the
// category tree, NULLs in NOT NULL columns, and the strict session.
#include "RunFixture.h"
#include "engine/connect/StrictSession.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;

namespace larchway::test {
namespace {

// Builds a small source blog in SQL, converts it with a real run and compares what the run left
// behind: rows in the target, log lines, messages and report counts. A test creates the source
// tables first, in the column generation it needs, and the target; then it inserts its rows, calls
// Run with the write mode from GetParam and reads the target. One set of expectations serves both
// modes, so a rule that holds in only one of them fails here. The last test makes no run: it opens
// a connection of its own and checks MakeSessionStrict on it.
class ContentRule : public RunFixture, public ::testing::WithParamInterface<WriteMode>
{
};

// Supplies the suffix of each test's name. GoogleTest wants these suffixes unique and made of
// letters, digits and underscores, so a further write mode needs a name of its own here; as
// written it would fall into RowByRow and clash.
std::string ModeName(const ::testing::TestParamInfo<WriteMode>& info)
{
    return info.param == WriteMode::Batched ? "Batched" : "RowByRow";
}

// Posts and pages share one set of slugs, compared without regard to case and handed out in order
// of id. Each clash tries -1, -2 and so on until one is free, keeping the spelling of the post's
// own alias.
TEST_P(ContentRule, TakenSlugsAreWrittenAsTheFirstFreeNumberedSlug)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    source_->Execute(R"SQL(
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias, type) VALUES
  (1, 'a', 1, '', '', 'same', 'blog'), (2, 'b', 1, '', '', 'same', 'blog'),
  (3, 'case only', 1, '', '', 'Same', 'blog'), (4, 'no alias', 1, '', '', '', 'blog'),
  (5, 'alias is an id', 1, '', '', '4', 'blog'), (6, 'numbered alias', 1, '', '', 'same-1', 'blog'),
  (7, 'a page', 1, '', '', 'same', 'page');
INSERT INTO emlog_comment (cid, gid, pid, date, poster, comment) VALUES (1, 2, 0, 1, 'p', 'kept')
)SQL");

    const RunOutcome outcome = Run(GetParam());

    // Post 3 finds same and same-1 taken and becomes Same-2. Post 4 has no alias and gets its id,
    // 4, so post 5 must move to 4-1. Post 6 asks for same-1, which post 2 already holds, and gets
    // a second number, same-1-1. Page 7 passes over three taken slugs to same-3.
    EXPECT_EQ(target_->Query("SELECT cid, slug FROM typecho_contents ORDER BY cid"),
              (Rows{{"1", "same"},
                    {"2", "same-1"},
                    {"3", "Same-2"},
                    {"4", "4"},
                    {"5", "4-1"},
                    {"6", "same-1-1"},
                    {"7", "same-3"}}));
    // Post 4 has no line: falling back to the id is not a rename, which is also why slugsRenamed
    // is 5 for seven posts.
    EXPECT_EQ(LogText(), "文章2的别名same已被占用，改用same-1\n"
                         "文章3的别名Same已被占用，改用Same-2\n"
                         "文章5的别名4已被占用，改用4-1\n"
                         "文章6的别名same-1已被占用，改用same-1-1\n"
                         "文章7的别名same已被占用，改用same-3\n");
    // Comments follow the post's id, so the one on post 2 stays there although the slug changed.
    EXPECT_EQ(target_->Scalar("SELECT cid FROM typecho_comments"), "2");
    EXPECT_EQ(page_.MessageTexts()[0], "转换完成。");
    EXPECT_EQ(outcome.report.RowsNotWritten(), 0u);
    EXPECT_EQ(outcome.report.adjustments.slugsRenamed, 5u);
}

// A comment waits if it is hidden itself or if its post does not come out published. A password on
// the post does not hold its comments as long as the password fits; one that is too long turns the
// post into a draft, and then they wait.
TEST_P(ContentRule, HiddenCommentsAndCommentsOnPrivatePostsWaitAndAreNotCounted)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    source_->Execute(R"SQL(
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias, type, hide, checked, password) VALUES
  (1, 'public', 1, '', '', 'p1', 'blog', 'n', 'y', ''),
  (2, 'draft', 1, '', '', 'p2', 'blog', 'y', 'y', ''),
  (3, 'awaiting review', 1, '', '', 'p3', 'blog', 'n', 'n', ''),
  (4, 'protected', 1, '', '', 'p4', 'blog', 'n', 'y', 'pw'),
  (5, 'page', 1, '', '', 'p5', 'page', 'n', 'y', ''),
  (6, 'password too long', 1, '', '', 'p6', 'blog', 'n', 'y', repeat('x', 33));
INSERT INTO emlog_comment (cid, gid, pid, date, poster, comment, hide) VALUES
  (1, 1, 0, 1, 'a', 'shown', 'n'), (2, 1, 0, 1, 'b', 'awaiting approval', 'y'),
  (3, 1, 2, 1, 'c', 'reply to it', 'n'), (4, 2, 0, 1, 'd', 'on a draft', 'n'),
  (5, 3, 0, 1, 'e', 'on a post awaiting review', 'n'), (6, 4, 0, 1, 'f', 'on a protected post', 'n'),
  (7, 5, 0, 1, 'g', 'on a page', 'n'), (8, 6, 0, 1, 'h', 'on the kept draft', 'n')
)SQL");

    const RunOutcome outcome = Run(GetParam());

    // Comment 2 is hidden, 4 is on a draft, 5 on an unreviewed post and 8 on post 6, whose
    // password of 33 characters makes it a draft. Comment 3 stays approved although the comment it
    // answers is waiting.
    EXPECT_EQ(target_->Query("SELECT coid, status FROM typecho_comments ORDER BY coid"),
              (Rows{{"1", "approved"},
                    {"2", "waiting"},
                    {"3", "approved"},
                    {"4", "waiting"},
                    {"5", "waiting"},
                    {"6", "approved"},
                    {"7", "approved"},
                    {"8", "waiting"}}));
    // Only approved comments count: post 1 has three, of which number 2 waits, so its commentsNum
    // is 2.
    EXPECT_EQ(target_->Query("SELECT cid, commentsNum FROM typecho_contents ORDER BY cid"),
              (Rows{{"1", "2"}, {"2", "0"}, {"3", "0"}, {"4", "1"}, {"5", "1"}, {"6", "0"}}));
    EXPECT_EQ(outcome.report.adjustments.commentsHeld, 4u);
    // Held comments are still written, so all eight count here and the four held ones are an
    // adjustment, not a loss.
    EXPECT_EQ(outcome.report[TargetTable::Comments].written, 8u);
}

// Titles and comment texts are stored escaped, as the target's editor stores them; names and
// comment authors as the target's forms store them: as typed, what those forms refuse made
// safe, one line each.
TEST_P(ContentRule, TitlesAndTextsAreEscapedNamesAndAuthorsStoredAsTheFormsStoreThem)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    source_->Execute(R"SQL(
INSERT INTO emlog_sort (sid, sortname, alias, description) VALUES (1, 'R&D <lab>', 'rd', ''), (2, '生活', '', '');
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias, sortid) VALUES
  (1, '<b>Tom & "Jerry"</b>', 1, '<p>a & b</p>', '', 'p1', 1);
INSERT INTO emlog_tag (tid, tagname, gid) VALUES (1, 'C&C++', ',1,'), (2, 'plain', ',1,'), (3, '"q"', ',1,');
INSERT INTO emlog_comment (cid, gid, pid, date, poster, comment, mail, url, ip) VALUES
  (1, 1, 0, 1, '<script>x</script>', 'a < b && "c" > ''d''', 'm&n@example.org', 'http://x.example.org/?a=1&b=2', '::1'),
  (2, 1, 0, 2, 'Tom & Jerry''s', 'x', '', '', '')
)SQL");

    Run(GetParam());

    // The characters < > and the double quote are replaced by their full-width forms, which keeps
    // the name readable. An ampersand or an apostrophe is accepted as typed, so C&C++ and Tom &
    // Jerry's get no line.
    EXPECT_EQ(LogText(), "分类1的名称“R&D <lab>”含有Typecho表单不接受的字符（< > \" ( ) \\ "
                         "或控制字符），已写作“R&D ＜lab＞”\n"
                         "标签“\"q\"”含有Typecho表单不接受的字符（< > \" ( ) \\ 或控制字符），"
                         "已写作“＂q＂”\n"
                         "评论1的作者“<script>x</script>”含有Typecho表单不接受的字符（< > \" ( ) "
                         "\\ 或控制字符），已写作“＜script＞x＜/script＞”\n");
    // A slug made from a name turns each run of unsuitable characters into one hyphen and drops
    // hyphens at the ends: C&C++ gives C-C and "q" gives q. Chinese characters stay, so 生活 is its
    // own slug. Tags are numbered on after the two categories, from 3.
    EXPECT_EQ(target_->Query("SELECT mid, name, slug FROM typecho_metas ORDER BY mid"),
              (Rows{{"1", "R&D ＜lab＞", "rd"},
                    {"2", "生活", "生活"},
                    {"3", "C&C++", "C-C"},
                    {"4", "plain", "plain"},
                    {"5", "＂q＂", "q"}}));
    // Only the title is escaped. The post's content is HTML already, and escaping it would show
    // its tags as text.
    EXPECT_EQ(target_->Query("SELECT title, text FROM typecho_contents"),
              (Rows{{"&lt;b&gt;Tom &amp; &quot;Jerry&quot;&lt;/b&gt;", "<p>a & b</p>"}}));
    // In the comment's text the ampersand is escaped once, along with both kinds of quotes, while
    // mail and url keep theirs raw.
    EXPECT_EQ(
        target_->Query("SELECT author, text, mail, url FROM typecho_comments ORDER BY coid"),
        (Rows{{"＜script＞x＜/script＞", "a &lt; b &amp;&amp; &quot;c&quot; &gt; &#039;d&#039;",
               "m&n@example.org", "http://x.example.org/?a=1&b=2"},
              {"Tom & Jerry's", "x", "", ""}}));
}

// The target's editor finds a tag by its name: tags named alike in the source (spaces at the
// ends cut, as the editor cuts them) become one tag carrying the posts of each, one line each.
TEST_P(ContentRule, TagsNamedAlikeBecomeOneTagWithThePostsOfEach)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    source_->Execute(R"SQL(
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias) VALUES
  (1, 'a', 1, 'x', '', 'p1'), (2, 'b', 2, 'x', '', 'p2'), (3, 'c', 3, 'x', '', 'p3');
INSERT INTO emlog_tag (tid, tagname, gid) VALUES
  (1, 'C++', ',1,2,'), (2, 'go', ',1,'), (3, 'C++', ',2,3,'), (4, ' go ', ',3,'), (5, 'Go', ',2,'),
  (6, 'a<b', ',3,')
)SQL");

    const RunOutcome outcome = Run(GetParam());

    // In both write modes the lines of the tags written come first.
    EXPECT_EQ(LogText(), "标签“a<b”含有Typecho表单不接受的字符（< > \" ( ) \\ 或控制字符），已写作"
                         "“a＜b”\n"
                         "标签“C++”与前面的同名标签“C++”合并为一个标签，文章都归入它\n"
                         "标签“ go ”与前面的同名标签“go”合并为一个标签，文章都归入它\n");
    // Names are matched with case, slugs without: Go remains a tag of its own, yet its slug
    // clashes with go and becomes Go-1. A merged tag takes no id, so the four tags left are
    // numbered 1 to 4 without gaps.
    EXPECT_EQ(target_->Query("SELECT mid, name, slug, `count` FROM typecho_metas ORDER BY mid"),
              (Rows{{"1", "C++", "C", "3"},
                    {"2", "go", "go", "2"},
                    {"3", "Go", "Go-1", "1"},
                    {"4", "a＜b", "a-b", "1"}}));
    // The merged tag carries the union of both post lists: 1,2 and 2,3 give posts 1, 2 and 3. Post
    // 2 is in both lists but gets one link, so the count above is 3, not 4.
    EXPECT_EQ(
        Relationships(),
        (Rows{{"1", "1"}, {"1", "2"}, {"2", "1"}, {"2", "3"}, {"3", "1"}, {"3", "2"}, {"3", "4"}}));
    EXPECT_EQ(outcome.report.adjustments.tagsMerged, 2u);
    // Merged tags are not losses: they are counted in tagsMerged alone.
    EXPECT_EQ(outcome.report.RowsNotWritten(), 0u);
}

// A classic text is HTML, where [break] becomes Typecho's more marker with spaces in place of the
// line breaks around it, while the line break inside pre survives. A current text is Markdown and
// is kept as it is behind the markdown marker, without which Typecho would treat it as HTML.
TEST_P(ContentRule, PostTextsFollowTheGenerationTheSourceColumnsShow)
{
    const struct
    {
        SourceGeneration generation;
        const char* insert;
        const char* text;
    } cases[] = {
        {SourceGeneration::Classic,
         "INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias) VALUES "
         "(1, 't', 1, '<p>intro</p>\\n[break]\\n<pre>a\\nb</pre>', '', 'p1')",
         "<p>intro</p> <!--more--> <pre>a\nb</pre>"},
        {SourceGeneration::Current,
         "INSERT INTO emlog_blog (gid, title, date, content, excerpt, cover, alias) VALUES "
         "(1, 't', 1, '# 标题\\n\\n- 一\\n- 二', '', '', 'p1')",
         "<!--markdown--># 标题\n\n- 一\n- 二"},
    };
    // Created once for both rounds. Each round writes a post with id 1, so the second passes only
    // because a run replaces what the previous one left.
    CreateTarget();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.generation == SourceGeneration::Classic ? "classic" : "current");
        // The generation is told by the columns, so the tables of the round before must go before
        // CreateSource builds those of the other generation.
        source_->Execute("DROP TABLE IF EXISTS emlog_blog, emlog_comment, emlog_tag, emlog_sort, "
                         "emlog_user, emlog_options, emlog_attachment");
        CreateSource(c.generation);
        source_->Execute(c.insert);

        Run(GetParam());

        EXPECT_EQ(target_->Scalar("SELECT text FROM typecho_contents"), c.text);
    }
}

// Aliases given in the source claim their slugs before any slug is made from a name, whatever the
// order of ids. Categories and tags each have their own set, and a name without usable characters
// falls back to the row's id in the target.
TEST_P(ContentRule, SlugsMadeFromNamesAreUniqueWithinTheirType)
{
    CreateSource(SourceGeneration::Current);
    CreateTarget();
    source_->Execute(R"SQL(
INSERT INTO emlog_sort (sid, sortname, alias, description) VALUES
  (1, 'C/C++', '', ''), (2, '###', '', ''), (3, 'Hello World', '', ''), (4, 'X', 'C-C', ''),
  (5, 'Y', 'c-c', '');
INSERT INTO emlog_tag (tid, tagname, description, title, kw, gid) VALUES
  (1, 'C/C++', '', '', '', ''), (2, 'c c++', '', '', '', ''), (3, '中文 标签', '', '', '', ''),
  (4, '!!!', '', '', '', ''), (5, 'C#', '', '', '', '')
)SQL");

    Run(GetParam());

    // Category 4 keeps its alias C-C and 5 moves to c-c-1. Only then does category 1 get a slug
    // from C/C++: C-C is taken, C-C-1 equals c-c-1 apart from case, so it becomes C-C-2. Tag C/C++
    // may still use C-C, being of another type. Tag !!! has tid 4 in the source but gets slug 9,
    // its new mid.
    EXPECT_EQ(target_->Query("SELECT mid, type, slug FROM typecho_metas ORDER BY mid"),
              (Rows{{"1", "category", "C-C-2"},
                    {"2", "category", "2"},
                    {"3", "category", "Hello-World"},
                    {"4", "category", "C-C"},
                    {"5", "category", "c-c-1"},
                    {"6", "tag", "C-C"},
                    {"7", "tag", "c-c-1"},
                    {"8", "tag", "中文-标签"},
                    {"9", "tag", "9"},
                    {"10", "tag", "C"}}));
    // Only a changed alias is logged, since it may break an address in use; numbering a slug made
    // from a name, as for category 1, passes silently.
    EXPECT_EQ(LogText(), "分类5的别名c-c已被占用，改用c-c-1\n");
}

// Category 7 fails because its name has 151 characters, and category 5 never existed, so posts 1
// and 2 lose their category link. Post 4 has sortid -1, which means no category: nothing is
// dropped and nothing logged.
TEST_P(ContentRule, LinksGoOnlyToCategoriesAndPostsInTheTarget)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    source_->Execute(R"SQL(
INSERT INTO emlog_sort (sid, sortname, alias, description) VALUES
  (1, 'a', 'a', ''), (2, 'b', 'b', ''), (7, repeat('n', 151), 'lost', '');
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias, sortid) VALUES
  (1, 'in the failed category', 1, '', '', 'p1', 7), (2, 'in a deleted category', 1, '', '', 'p2', 5),
  (3, 'in a', 1, '', '', 'p3', 1), (4, 'without category', 1, '', '', 'p4', -1);
INSERT INTO emlog_tag (tid, tagname, gid) VALUES (1, 't', ',1,1,99,3,')
)SQL");

    const RunOutcome outcome = Run(GetParam());

    // The tag's id is above the lost category's, so no post shows up under it by mistake.
    EXPECT_EQ(target_->Query("SELECT mid, type FROM typecho_metas ORDER BY mid"),
              (Rows{{"1", "category"}, {"2", "category"}, {"8", "tag"}}));
    // The tag lists 1,1,99,3: the repeated post 1 is linked once and the missing post 99 is
    // dropped.
    EXPECT_EQ(Relationships(), (Rows{{"1", "8"}, {"3", "1"}, {"3", "8"}}));
    EXPECT_EQ(LogText(), "插入表typecho_metas出错，错误Data too long for column 'name' at row 1\n"
                         "跳过文章1的分类关联：分类7不在表typecho_metas中\n"
                         "跳过文章2的分类关联：分类5不在表typecho_metas中\n");
    // Tag ids start after the highest category id in the source, 7, even though that category was
    // not written.
    EXPECT_EQ(outcome.report.firstTagMid, 8);
    EXPECT_EQ(outcome.report.adjustments.categoryLinksDropped, 2u);
    EXPECT_EQ(outcome.report.adjustments.tagLinksDropped, 1u);
    EXPECT_EQ(outcome.report[TargetTable::Relationships].skipped, 2u);
    EXPECT_EQ(outcome.report[TargetTable::Relationships].failed, 0u);
    // One failed category and two skipped category links make 3. The dropped tag link is counted
    // in tagLinksDropped only and gets no log line.
    EXPECT_EQ(outcome.report.RowsNotWritten(), 3u);
}

TEST_P(ContentRule, CountsArePublishedPostsLinked)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    source_->Execute(R"SQL(
INSERT INTO emlog_sort (sid, sortname, alias, description) VALUES (1, 'a', 'a', ''), (2, 'empty', 'empty', '');
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias, sortid, type, hide, checked, password) VALUES
  (1, 'published', 1, '', '', 'p1', 1, 'blog', 'n', 'y', ''),
  (2, 'draft', 1, '', '', 'p2', 1, 'blog', 'y', 'y', ''),
  (3, 'awaiting review', 1, '', '', 'p3', 1, 'blog', 'n', 'n', ''),
  (4, 'page', 1, '', '', 'p4', 1, 'page', 'n', 'y', ''),
  (5, 'kept as draft', 1, '', '', 'p5', 1, 'blog', 'n', 'y', repeat('x', 40)),
  (6, 'protected', 1, '', '', 'p6', 1, 'blog', 'n', 'y', 'pw');
INSERT INTO emlog_tag (tid, tagname, gid) VALUES (1, 'all', ',1,2,3,4,5,6,6,99,'), (2, 'none', ',2,99,')
)SQL");

    Run(GetParam());

    // Category 1 counts posts 1 and 6: a protected post is published, while a draft, an unreviewed
    // post, a page and the post made a draft by its 40-character password are not. Tag all counts
    // the same two, although post 6 is listed twice. Tag none has only a draft and a missing post,
    // hence 0.
    EXPECT_EQ(target_->Query("SELECT mid, `count` FROM typecho_metas ORDER BY mid"),
              (Rows{{"1", "2"}, {"2", "0"}, {"3", "2"}, {"4", "0"}}));
}

// A parent is kept only if it is in the target and leads to no loop; otherwise the category moves
// to the top level with parent 0, without a log line.
TEST_P(ContentRule, TheCategoryTreeKeepsParentsOrderAndDescriptions)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    source_->Execute(R"SQL(
INSERT INTO emlog_sort (sid, sortname, alias, taxis, pid, description) VALUES
  (1, 'root', 'root', 3, 0, '根分类'), (2, 'child', 'child', 1, 1, ''),
  (3, 'orphan', 'orphan', 2, 99, 'd'), (4, 'loop a', 'la', 0, 5, ''), (5, 'loop b', 'lb', 0, 4, ''),
  (6, 'child of a lost one', 'col', 0, 7, ''), (7, repeat('n', 151), 'lost', 0, 0, ''),
  (8, 'long description', 'long', 0, 0, concat(repeat('描', 150), 'cut'))
)SQL");

    Run(GetParam());

    std::string longDescription;
    // The limit is 150 characters, not bytes: each of these takes three bytes in UTF-8.
    for (int i = 0; i < 150; ++i)
        longDescription += "描";
    // The last three columns are count, order and parent. Orphan names parent 99 and category 6
    // the lost category 7, so both get 0. Of the loop between 4 and 5 one link is enough to cut: 4
    // keeps parent 5, and 5 goes to the top. Empty descriptions are stored as NULL.
    EXPECT_EQ(
        Metas(),
        (Rows{{"1", "root", "root", "category", "根分类", "0", "3", "0"},
              {"2", "child", "child", "category", "<NULL>", "0", "1", "1"},
              {"3", "orphan", "orphan", "category", "d", "0", "2", "0"},
              {"4", "loop a", "la", "category", "<NULL>", "0", "0", "5"},
              {"5", "loop b", "lb", "category", "<NULL>", "0", "0", "0"},
              {"6", "child of a lost one", "col", "category", "<NULL>", "0", "0", "0"},
              {"8", "long description", "long", "category", longDescription, "0", "0", "0"}}));
    // A description the target cannot hold is cut, so that the category keeps its posts.
    EXPECT_EQ(LogText(), "插入表typecho_metas出错，错误Data too long for column 'name' at row 1\n"
                         "分类8的描述超过150个字符，超出的部分未写入\n");
}

// The ALTER statements let the columns take NULL so that the rows can be inserted at all. The run
// must then treat each NULL as the column's empty value, without a log line.
TEST_P(ContentRule, NullsInNotNullColumnsReadAsEmptyValues)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    source_->Execute(R"SQL(
ALTER TABLE emlog_blog MODIFY title varchar(255) NULL, MODIFY content longtext NULL,
  MODIFY alias varchar(200) NULL, MODIFY sortid int(10) NULL, MODIFY password varchar(255) NULL;
ALTER TABLE emlog_tag MODIFY tagname varchar(60) NULL, MODIFY gid text NULL;
ALTER TABLE emlog_sort MODIFY sortname varchar(255) NULL, MODIFY alias varchar(200) NULL,
  MODIFY taxis int(10) unsigned NULL, MODIFY pid int(10) unsigned NULL, MODIFY description text NULL;
ALTER TABLE emlog_comment MODIFY poster varchar(20) NULL, MODIFY comment text NULL,
  MODIFY mail varchar(60) NULL, MODIFY url varchar(75) NULL, MODIFY ip varchar(128) NULL,
  MODIFY hide enum('n','y') NULL;
INSERT INTO emlog_sort (sid, sortname, alias, taxis, pid, description) VALUES (1, NULL, NULL, NULL, NULL, NULL);
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias, sortid, password) VALUES
  (1, NULL, 1, NULL, '', NULL, NULL, NULL);
INSERT INTO emlog_tag (tid, tagname, gid) VALUES (1, NULL, NULL), (2, 't', ',1,');
INSERT INTO emlog_comment (cid, gid, pid, date, poster, comment, mail, url, ip, hide) VALUES
  (1, 1, 0, 1, NULL, NULL, NULL, NULL, NULL, NULL)
)SQL");

    Run(GetParam());

    EXPECT_EQ(LogText(), "");
    // Without a name the slug falls back to the mid, which for the unnamed tag is 2, after the one
    // category. Its NULL post list means no posts.
    EXPECT_EQ(Metas(), (Rows{{"1", "", "1", "category", "<NULL>", "0", "0", "0"},
                             {"2", "", "2", "tag", "<NULL>", "0", "0", "0"},
                             {"3", "t", "t", "tag", "<NULL>", "1", "0", "0"}}));
    // A NULL alias gives the id as slug, a NULL sortid no category link, and a NULL password
    // leaves the post unprotected. The comment with NULL in hide is approved, so commentsNum is 1.
    EXPECT_EQ(target_->Query("SELECT cid, title, slug, text, type, status, password, commentsNum "
                             "FROM typecho_contents"),
              (Rows{{"1", "", "1", "", "post", "publish", "<NULL>", "1"}}));
    EXPECT_EQ(Relationships(), (Rows{{"1", "3"}}));
    EXPECT_EQ(target_->Query("SELECT author, text, mail, url, ip, status FROM typecho_comments"),
              (Rows{{"", "", "", "", "", "approved"}}));
}

TEST_P(ContentRule, TheDryRunCountsWhatTheRunWouldAdjust)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    source_->Execute(R"SQL(
INSERT INTO emlog_sort (sid, sortname, alias, description) VALUES (1, 'a', 'a', '');
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias, sortid, hide, password) VALUES
  (1, 'one', 1, '', '', 'same', 1, 'n', ''), (2, 'two', 1, '', '', 'SAME', 9, 'n', ''),
  (3, 'three', 1, '', '', 'x', 1, 'n', repeat('p', 33)), (4, 'four', 1, '', '', 'y', -1, 'y', '');
INSERT INTO emlog_tag (tid, tagname, gid) VALUES (1, 't', ',1,1,2,77,');
INSERT INTO emlog_comment (cid, gid, pid, date, poster, comment, hide) VALUES
  (1, 1, 0, 1, 'p', 'c', 'n'), (2, 1, 0, 1, 'p', 'c', 'y'), (3, 3, 0, 1, 'p', 'c', 'n'),
  (4, 4, 0, 1, 'p', 'c', 'n'), (5, 50, 0, 1, 'p', 'c', 'n')
)SQL");
    RunOptions options;
    options.logPath = LogPath();
    options.writeMode = GetParam();
    options.dryRun = true;

    // The dry run shares the log path and write mode and goes first, so that its plan is made
    // before the real run fills the target.
    const RunOutcome dryRun = RunConversion(page_, options);
    ASSERT_TRUE(dryRun.plan.has_value());
    const RunOutcome run = Run(GetParam());

    const TargetPlan& plan = *dryRun.plan;
    EXPECT_EQ(plan.adjustments.slugsRenamed, 1u);
    EXPECT_EQ(plan.adjustments.postsKeptAsDrafts, 1u);
    // Comment 2 is hidden, 3 is on the post kept as a draft and 4 on a draft. Comment 5 belongs to
    // post 50, which does not exist, and is not counted as held.
    EXPECT_EQ(plan.adjustments.commentsHeld, 3u);
    EXPECT_EQ(plan.adjustments.categoryLinksDropped, 1u);
    EXPECT_EQ(plan.adjustments.tagLinksDropped, 1u);
    // Posts 1 and 3 link to category 1, and the tag links to posts 1 and 2, its repeated 1
    // counting once: four rows. Category 9 and post 77 are missing and make up the two dropped
    // links.
    EXPECT_EQ(plan.rows[static_cast<std::size_t>(TargetTable::Relationships)], 4u);
    // On this blog the run meets exactly what the dry run foresaw.
    const ContentAdjustments& done = run.report.adjustments;
    EXPECT_EQ(done.slugsRenamed, plan.adjustments.slugsRenamed);
    EXPECT_EQ(done.postsKeptAsDrafts, plan.adjustments.postsKeptAsDrafts);
    EXPECT_EQ(done.commentsHeld, plan.adjustments.commentsHeld);
    EXPECT_EQ(done.categoryLinksDropped, plan.adjustments.categoryLinksDropped);
    EXPECT_EQ(done.tagLinksDropped, plan.adjustments.tagLinksDropped);
    EXPECT_EQ(run.report[TargetTable::Relationships].written,
              plan.rows[static_cast<std::size_t>(TargetTable::Relationships)]);
}

// Gives every TEST_P above its two runs, one per write mode.
INSTANTIATE_TEST_SUITE_P(Modes, ContentRule,
                         ::testing::Values(WriteMode::RowByRow, WriteMode::Batched), ModeName);

using StrictSession = RunFixture;

// Each round first shows that the session cuts a value that is too long, then that the same insert
// is refused after MakeSessionStrict. Without the first insert, a server that is strict by default
// could make the test pass on its own.
TEST_F(StrictSession, AddsStrictModeToTheSessionsOwnModes)
{
    // A connection of its own keeps the mode changes in this session, away from the fixture's.
    const std::unique_ptr<mysqlpp::Connection> connection = ConnectToTestServer(target_->Name());
    ASSERT_TRUE(connection->connected());
    mysqlpp::Query query = connection->query();
    // MyISAM has no transactions. STRICT_ALL_TABLES covers such tables fully, whereas
    // STRICT_TRANS_TABLES can still let values be cut in the later rows of an insert.
    query << "CREATE TABLE narrow (v varchar(3)) ENGINE=MyISAM";
    ASSERT_TRUE(query.exec());
    for (const char* mode : {"", "NO_ENGINE_SUBSTITUTION"}) {
        SCOPED_TRACE(mode);
        query.reset();
        // Replaces the whole mode list, which also removes the strict mode the round before has
        // set.
        query << "SET SESSION sql_mode = '" << mode << "'";
        ASSERT_TRUE(query.exec());
        query.reset();
        query << "INSERT INTO narrow VALUES ('abcdef')";
        EXPECT_TRUE(query.exec()) << "without strict mode the value is cut";

        EXPECT_EQ(MakeSessionStrict(query), "");

        query.reset();
        query << "SELECT @@SESSION.sql_mode";
        const std::string now = query.store()[0][0].c_str();
        EXPECT_THAT(now, HasSubstr("STRICT_ALL_TABLES")) << now;
        // Guards against replacing the list instead of adding to it. In the round with the empty
        // mode this matches any text, so only the second round tests it.
        EXPECT_THAT(now, HasSubstr(mode)) << now;
        query.reset();
        query << "INSERT INTO narrow VALUES ('abcdef')";
        // The refusal must come back as false, which MySQL++ does only on a connection with
        // exceptions turned off; otherwise exec would throw.
        EXPECT_FALSE(query.exec());
        EXPECT_THAT(std::string(query.error()), HasSubstr("Data too long"));
    }
}

} // namespace
} // namespace larchway::test
