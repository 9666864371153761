// The check of a converted blog against its source: clean runs of both generations match,
// single broken rows of every kind are named, the owner's own later rows are changes, and
// upload files are looked for under the site's folder.
#include "RunFixture.h"
#include "engine/verify/Verify.h"
#include "engine/verify/VerifyRules.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <set>

using ::testing::HasSubstr;

namespace larchway::test {
namespace {

// Posts: a public one with a read-more mark and a line break, a draft, one awaiting review
// by the second author, a protected one that shows an upload no post is linked to, a page,
// and one whose slug is taken. Comments: shown (its author with markup), held, on the
// draft, on a post that does not exist, and a reply. A category with a parent, four tags
// (one on a missing post, two named alike, one with a character Typecho's forms refuse),
// three accounts, the settings with the comment ones and two uploads.
const char kClassicBlog[] = R"SQL(
INSERT INTO emlog_sort (sid, sortname, alias, taxis, pid, description) VALUES
  (1, '技术', 'tech', 1, 0, '写代码'), (2, 'C++ & Go', '', 2, 1, '');
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias, author, sortid, type, hide, checked, password) VALUES
  (1, 'Hello <b>', 100, 'line one\nline two[break]more', '', 'hello', 1, 2, 'blog', 'n', 'y', ''),
  (2, 'Draft', 200, 'd', '', '', 1, 1, 'blog', 'y', 'y', ''),
  (3, 'Waiting', 300, 'w', '', '', 2, 1, 'blog', 'n', 'n', ''),
  (4, 'Protected', 400, 'p <a href="../content/uploadfile/202402/b.pdf">b</a>', '', 'prot', 1, 1, 'blog', 'n', 'y', 'secret'),
  (5, 'About', 500, 'a', '', 'about', 1, -1, 'page', 'n', 'y', ''),
  (6, 'Same slug', 600, 's', '', 'hello', 3, 1, 'blog', 'n', 'y', '');
INSERT INTO emlog_tag (tagname, gid) VALUES ('go', ',1,3,4,'), ('R&D', ',1,99,'), ('go', ',6,'),
  ('a<b', ',6,');
INSERT INTO emlog_comment (cid, gid, pid, date, poster, comment, mail, url, ip, hide) VALUES
  (1, 1, 0, 10, 'Ann <x>', 'nice & "fine"', 'a@example.org', 'http://a.example', '1.2.3.4', 'n'),
  (2, 1, 0, 11, 'Spam', 'held', '', '', '', 'y'),
  (3, 2, 0, 12, 'Early', 'on the draft', '', '', '', 'n'),
  (4, 99, 0, 13, 'Lost', 'on no post', '', '', '', 'n'),
  (5, 1, 1, 14, 'Bob', 'reply', '', '', '', 'n');
INSERT INTO emlog_user (uid, username, password, nickname, role, email) VALUES
  (1, 'founder', '$P$Bfounder', '站长', 'admin', ''),
  (2, 'bob', '$P$Bbob', 'Bob', 'writer', 'bob@example.org'),
  (3, 'carol', '$P$Bcarol', '', 'editor', '');
INSERT INTO emlog_options (option_name, option_value) VALUES
  ('blogname', 'Tom & "Jerry"'), ('bloginfo', 'a blog'), ('site_key', 'c++'),
  ('timezone', '8'), ('index_lognum', '10'), ('ischkcomment', 'y'), ('comment_order', 'newer'),
  ('comment_paging', 'y'), ('comment_pnum', '20');
INSERT INTO emlog_attachment (aid, blogid, filename, filesize, filepath, addtime, mimetype, thumfor) VALUES
  (1, 1, 'a.jpg', 10, '../content/uploadfile/202401/a.jpg', 1000, 'image/jpeg', 0),
  (2, 0, 'b.pdf', 20, '../content/uploadfile/202402/b.pdf', 2000, 'application/pdf', 0)
)SQL";

// The same blog in the current generation's columns, its texts in Markdown: its uploads
// linked to no post, the first (a thumbnail's path) shown by posts 1 and 6, an excerpt, the
// comments' browsers (one longer than Typecho keeps), and the third account disabled.
const char kCurrentBlog[] = R"SQL(
INSERT INTO emlog_sort (sid, sortname, alias, taxis, pid, description) VALUES
  (1, '技术', 'tech', 1, 0, '写代码'), (2, 'C++ & Go', '', 2, 1, '');
INSERT INTO emlog_blog (gid, title, date, content, excerpt, cover, alias, author, sortid, type, hide, checked, password) VALUES
  (1, 'Hello <b>', 100, '# line one\n\nline two 😀\n\n![a](http://old.example/content/uploadfile/202401/a.jpg)',
   'short & <b>sweet</b>', '', 'hello', 1, 2, 'blog', 'n', 'y', ''),
  (2, 'Draft', 200, 'd', '', '', '', 1, 1, 'blog', 'y', 'y', ''),
  (3, 'Waiting', 300, 'w', '', '', '', 2, 1, 'blog', 'n', 'n', ''),
  (4, 'Protected', 400, 'p', '', '', 'prot', 1, 1, 'blog', 'n', 'y', 'secret'),
  (5, 'About', 500, 'a', '', '', 'about', 1, -1, 'page', 'n', 'y', ''),
  (6, 'Same slug', 600, '![a](/content/uploadfile/202401/thum-a.jpg)', '', '', 'hello', 3, 1, 'blog', 'n', 'y', '');
INSERT INTO emlog_tag (tagname, gid) VALUES ('go', ',1,3,4,'), ('R&D', ',1,99,'), ('go', ',6,'),
  ('a<b', ',6,');
INSERT INTO emlog_comment (cid, gid, pid, poster, uid, comment, mail, url, ip, agent, hide, date) VALUES
  (1, 1, 0, 'Ann <x>', 0, 'nice & "fine"', 'a@example.org', 'http://a.example', '1.2.3.4', 'Mozilla/5.0 (X11)', 'n', 10),
  (2, 1, 0, 'Spam', 0, 'held', '', '', '', '', 'y', 11),
  (3, 2, 0, 'Early', 0, 'on the draft', '', '', '', '', 'n', 12),
  (4, 99, 0, 'Lost', 0, 'on no post', '', '', '', '', 'n', 13),
  (5, 1, 1, 'Bob', 2, 'reply', '', '', '', repeat('浏览器', 70), 'n', 14);
INSERT INTO emlog_user (uid, username, password, nickname, role, email, state, create_time, update_time) VALUES
  (1, 'founder', '$P$Bfounder', '站长', 'admin', '', 0, 1, 1),
  (2, 'bob', '$P$Bbob', 'Bob', 'writer', 'bob@example.org', 0, 2, 2),
  (3, 'carol', '$P$Bcarol', '', 'editor', '', 1, 3, 3);
INSERT INTO emlog_options (option_name, option_value) VALUES
  ('blogname', 'Tom & "Jerry"'), ('bloginfo', 'a blog'), ('site_key', 'c++'),
  ('timezone', 'Asia/Shanghai'), ('index_lognum', '10'), ('ischkcomment', 'y'),
  ('comment_order', 'newer'), ('comment_paging', 'y'), ('comment_pnum', '20');
INSERT INTO emlog_attachment (aid, author, blogid, filename, filesize, filepath, addtime, mimetype) VALUES
  (1, 1, 0, 'a.jpg', 10, '../content/uploadfile/202401/thum-a.jpg', 1000, 'image/jpeg'),
  (2, 2, 0, 'b.pdf', 20, '../content/uploadfile/202402/b.pdf', 2000, 'application/pdf')
)SQL";

// Looks a group up by its name and returns a reference into `report`, so the report has to outlive
// the result. A missing group throws with its name, which fails the test at once instead of
// letting it go on with an empty group whose counts of 0 could pass for a clean result.
const VerifyGroup& Group(const VerifyReport& report, const std::string& name)
{
    for (const VerifyGroup& group : report.groups) {
        if (group.name == name)
            return group;
    }
    throw std::runtime_error("no group " + name);
}

/// Every difference of the report, one line each, for the failure messages.
std::string Described(const VerifyReport& report)
{
    // Starting from the report's own error means that a check which could not run explains itself
    // here, even though it has no differences to list.
    std::string text = report.error;
    for (const VerifyGroup& group : report.groups) {
        for (const VerifyDifference& d : group.differences)
            text += group.name + " " + d.id + " " + d.field + ": " + d.expected + " -> " + d.found +
                    "\n";
    }
    return text;
}

// Each TEST_P below runs once per source generation. Both blogs carry the same ids and nearly the
// same content, so one set of expectations serves both, and a test asks GetParam() only where the
// generations really differ.
class Verify : public RunFixture, public ::testing::WithParamInterface<SourceGeneration>
{
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        // GTEST_SKIP and the ASSERT macros leave only the function they stand in. When the base
        // SetUp gives up, control still comes back here, and the lines below would use databases
        // that may not exist.
        if (IsSkipped() || HasFatalFailure())
            return;
        CreateSource(GetParam());
        CreateTarget();
        // The tables have to be created for the same generation as the rows: the classic inserts
        // name `thumfor`, while the current ones name `cover`, `agent` and `state`.
        source_->Execute(GetParam() == SourceGeneration::Classic ? kClassicBlog : kCurrentBlog);
        // Set before any test calls Run(), because Convert() and the clean-run test both require
        // the outcome to carry a verification.
        verify_ = true;
    }

    /// The whole run, which ends with the check; the target is then as the run left it.
    void Convert()
    {
        // A failed ASSERT below returns from Convert() only, not from the test that called it.
        // Callers therefore look at HasFatalFailure() before they touch the target, as a
        // half-converted blog would make every later expectation misleading.
        const RunOutcome outcome = Run(WriteMode::Batched);
        ASSERT_EQ(outcome.ending, RunEnding::Completed);
        ASSERT_TRUE(outcome.verification.has_value());
        ASSERT_TRUE(outcome.verification->AllMatch()) << Described(*outcome.verification);
    }

    // Changes the converted blog behind the run's back. One string may hold several statements
    // separated by semicolons, and they run on one connection, which the use of LAST_INSERT_ID()
    // in the split-tag case below depends on.
    void Target(const std::string& statements) { target_->Execute(statements); }
};

// Checks the same conversion twice, first through the verification that ends the run and then
// through a separate VerifyMove(), so that the second cannot lean on anything the run still held
// in memory.
TEST_P(Verify, ACleanRunMatchesInEveryGroup)
{
    const RunOutcome outcome = Run(WriteMode::Batched);

    ASSERT_TRUE(outcome.verification.has_value());
    const VerifyReport& report = *outcome.verification;
    EXPECT_EQ(report.ending, VerifyEnding::Verified) << report.error;
    EXPECT_TRUE(report.AllMatch()) << Described(report);
    EXPECT_EQ(report.Changes(), 0u);
    // The counts follow from the source rows. Posts are gids 1, 2, 3, 4 and 6, with gid 5 as the
    // page. The four tag rows make three tags, because the two named 'go' are checked as one.
    // Comment 4 is counted although its post 99 does not exist: the check has an expectation for
    // it as well.
    const std::pair<const char*, std::size_t> checked[] = {
        {"posts", 5}, {"pages", 1},    {"comments", 5},  {"categories", 2},
        {"tags", 3},  {"accounts", 3}, {"settings", 10}, {"uploads", 2},
    };
    // `matching` is compared besides `checked`, so a group that was read in full but did not agree
    // in full cannot pass.
    for (const auto& [name, count] : checked) {
        EXPECT_EQ(Group(report, name).checked, count) << name;
        EXPECT_EQ(Group(report, name).matching, count) << name;
    }
    // 31 is the sum of the table above: 5 + 1 + 5 + 2 + 3 + 3 + 10 + 2. A row added to the test
    // blogs changes this text, the table, and the 30 in the test of the owner's changes.
    EXPECT_THAT(LogText(), HasSubstr("校验：检查31项，不一致0项，转换后在新博客中的改动0项\n"));

    // The same again from the databases alone, as --verify and the desktop's button do.
    const VerifyReport again = VerifyMove(page_);
    EXPECT_TRUE(again.AllMatch()) << Described(again);
    EXPECT_EQ(again.Differing(), 0u);
}

// Breaks one thing at a time in a freshly converted target and requires the report to name exactly
// that thing: one difference in the whole report, in the right group, with the right id and field.
TEST_P(Verify, EachBrokenRowIsNamedWithItsField)
{
    struct Case
    {
        // Goes into the trace only. It tells which case failed, since they all share the same
        // expectations.
        const char* what;
        const char* statement;
        const char* group;
        // The id as the source knows it. Tags go by their name because rows named alike are
        // joined, settings by the name of the target's option, and an upload by its `aid`,
        // whatever `cid` its row got in the target.
        const char* id;
        // Not always a column: "row" stands for a row that is gone, "rows" for a tag stored more
        // than once, and "category" for a lost link.
        const char* field;
    };
    // Which raw text counts as broken depends on the field. A post title or comment author put
    // back to the source's 'Hello <b>' or 'Ann <x>' is a difference, while a category name is
    // broken by the escaped 'C++ &amp; Go'. A `commentsNum` of 3 on post 1 would count the held
    // comment 2 along with 1 and 5. The excerpt case uses REPLACE so that it works whether or not
    // the field row exists, as only the current blog's post 1 has an excerpt.
    const Case cases[] = {
        {"post title", "UPDATE typecho_contents SET title = 'Hello <b>' WHERE cid = 1", "posts",
         "1", "title"},
        {"post text", "UPDATE typecho_contents SET text = concat(text, ' ') WHERE cid = 1", "posts",
         "1", "text"},
        {"a draft made public", "UPDATE typecho_contents SET type = 'post' WHERE cid = 2", "posts",
         "2", "type"},
        {"review state lost", "UPDATE typecho_contents SET status = 'publish' WHERE cid = 3",
         "posts", "3", "status"},
        {"password lost", "UPDATE typecho_contents SET password = NULL WHERE cid = 4", "posts", "4",
         "password"},
        {"author lost", "UPDATE typecho_contents SET authorId = 1 WHERE cid = 3", "posts", "3",
         "authorId"},
        {"page slug", "UPDATE typecho_contents SET slug = 'other' WHERE cid = 5", "pages", "5",
         "slug"},
        {"comment count", "UPDATE typecho_contents SET commentsNum = 3 WHERE cid = 1", "posts", "1",
         "commentsNum"},
        {"category link lost", "DELETE FROM typecho_relationships WHERE cid = 1 AND mid = 2",
         "posts", "1", "category"},
        {"held comment shown", "UPDATE typecho_comments SET status = 'approved' WHERE coid = 2",
         "comments", "2", "status"},
        {"shown comment hidden", "UPDATE typecho_comments SET status = 'waiting' WHERE coid = 1",
         "comments", "1", "status"},
        {"comment author with markup",
         "UPDATE typecho_comments SET author = 'Ann <x>' WHERE coid = 1", "comments", "1",
         "author"},
        {"comment text", "UPDATE typecho_comments SET text = concat(text, '!') WHERE coid = 1",
         "comments", "1", "text"},
        {"comment browser", "UPDATE typecho_comments SET agent = 'Other' WHERE coid = 1",
         "comments", "1", "agent"},
        {"comment on no post shown",
         "INSERT INTO typecho_comments (coid, cid, created, author, text, status) VALUES "
         "(4, 99, 13, 'Lost', 'on no post', 'approved')",
         "comments", "4", "status"},
        {"comment lost", "DELETE FROM typecho_comments WHERE coid = 5", "comments", "5", "row"},
        {"category parent", "UPDATE typecho_metas SET parent = 0 WHERE mid = 2", "categories", "2",
         "parent"},
        {"category name escaped", "UPDATE typecho_metas SET name = 'C++ &amp; Go' WHERE mid = 2",
         "categories", "2", "name"},
        {"category count", "UPDATE typecho_metas SET count = 9 WHERE mid = 1", "categories", "1",
         "count"},
        {"tag count",
         "UPDATE typecho_metas SET count = count + 1 WHERE type = 'tag' AND name = 'go'", "tags",
         "go", "count"},
        {"tags named alike split again",
         "INSERT INTO typecho_metas (name, slug, type, count) VALUES ('go', 'go-9', 'tag', 1);\n"
         "UPDATE typecho_relationships SET mid = LAST_INSERT_ID() WHERE cid = 6 AND mid = "
         "(SELECT mid FROM typecho_metas WHERE type = 'tag' AND slug = 'go')",
         "tags", "go", "rows"},
        {"account group", "UPDATE typecho_users SET `group` = 'administrator' WHERE uid = 2",
         "accounts", "2", "group"},
        {"account name shown", "UPDATE typecho_users SET screenName = 'carol2' WHERE uid = 3",
         "accounts", "3", "screenName"},
        {"founder's name", "UPDATE typecho_users SET screenName = 'admin' WHERE uid = 1",
         "accounts", "1", "screenName"},
        {"account password", "UPDATE typecho_users SET password = '$P$Bother' WHERE uid = 2",
         "accounts", "2", "password"},
        {"a setting", "UPDATE typecho_options SET value = 'Other' WHERE name = 'title'", "settings",
         "title", "value"},
        {"a comment setting",
         "UPDATE typecho_options SET value = '0' WHERE name = 'commentsRequireModeration'",
         "settings", "commentsRequireModeration", "value"},
        {"excerpt field",
         "REPLACE INTO typecho_fields (cid, name, type, str_value) VALUES "
         "(1, 'excerpt', 'str', 'other')",
         "posts", "1", "excerpt"},
        {"upload row",
         "UPDATE typecho_contents SET title = 'x.jpg' WHERE type = 'attachment' AND "
         "text LIKE '%a.jpg%'",
         "uploads", "1", "title"},
        {"upload unattached",
         "UPDATE typecho_contents SET parent = 0 WHERE type = 'attachment' AND "
         "text LIKE '%a.jpg%'",
         "uploads", "1", "parent"},
    };
    for (const Case& broken : cases) {
        // Also covers failures raised inside Convert(), which would otherwise show a line of the
        // fixture without saying which case was being prepared.
        SCOPED_TRACE(broken.what);
        // A fresh target each time: a run keeps the accounts an earlier one wrote.
        target_ = std::make_unique<TestDatabase>("dst");
        // The page still holds the settings of the database just replaced. Without this line the
        // run and the check would go on using the old name while Target() changed the new
        // database.
        page_.target = target_->Settings("typecho_");
        CreateTarget();
        Convert();
        // A failed conversion does not depend on the case's statement, which has not run yet, so
        // going on would most likely repeat the same failure for each remaining case.
        if (HasFatalFailure())
            return;
        Target(broken.statement);

        const VerifyReport report = VerifyMove(page_);

        ASSERT_EQ(report.ending, VerifyEnding::Verified) << report.error;
        // Taken over the whole report, so a single broken row must not show up a second time
        // elsewhere. Moving post 6 to a second 'go' tag, for example, is reported once under tags
        // and not again under posts.
        EXPECT_EQ(report.Differing(), 1u) << Described(report);
        const VerifyGroup& group = Group(report, broken.group);
        EXPECT_EQ(group.differing, 1u) << Described(report);
        // Has to be an ASSERT, since the next lines index the first element.
        ASSERT_FALSE(group.differences.empty()) << Described(report);
        EXPECT_EQ(group.differences[0].id, broken.id) << Described(report);
        EXPECT_EQ(group.differences[0].field, broken.field) << Described(report);
        // A broken row must not be excused as the owner's later work. None of the statements moves
        // `modified`, and the rows they insert, comment 4 and the second 'go', have counterparts
        // in the source.
        EXPECT_EQ(report.Changes(), 0u);
    }
}

// Posts and comments whose ids lie far apart, as on a blog that deleted much: the check reads
// the large tables in key ranges over as many connections as the server allows, and sees
// each row once and a change in any range.
TEST_P(Verify, RowsReadInKeyRangesAreEachCheckedOnce)
{
    // Post ids run from 1999 to 23988 and comment ids from 2999 to 35988, each with wide gaps. `1
    // + seq % 12` takes every value from 1 to 12 once, so each far post gets exactly one comment:
    // seq 11 goes to post 23988 and seq 12 to post 1999. The `seq_1_to_12` table comes from
    // MariaDB's sequence engine. The columns named exist in both generations, so one statement
    // serves both.
    source_->Execute(R"SQL(
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias)
  SELECT seq * 1999, concat('far ', seq), seq, concat('text ', seq), '', concat('far-', seq)
  FROM seq_1_to_12;
INSERT INTO emlog_comment (cid, gid, pid, date, poster, comment, mail, url, ip, hide)
  SELECT seq * 2999, 1999 * (1 + seq % 12), 0, seq, 'p', concat('said ', seq), '', '', '', 'n'
  FROM seq_1_to_12
)SQL");
    Convert();
    if (HasFatalFailure())
        return;
    const VerifyReport clean = VerifyMove(page_);
    ASSERT_EQ(clean.ending, VerifyEnding::Verified) << clean.error;
    EXPECT_TRUE(clean.AllMatch()) << Described(clean);
    EXPECT_EQ(clean.Changes(), 0u) << "a row read twice shows as one the owner added";
    // The five posts of the test blog and the twelve far ones. A range boundary that skipped a row
    // would lower this number, and one read twice would raise it or show as a change.
    EXPECT_EQ(Group(clean, "posts").checked, 5u + 12u);
    EXPECT_EQ(Group(clean, "comments").checked, 5u + 12u);

    // The ids are picked across the span: posts 1999 and 23988 are the first and last of the far
    // ones, comment 20993 is the seventh (7 * 2999), and 35988 is the highest id in its table,
    // where an upper bound that left out its end would miss it.
    Target("UPDATE typecho_contents SET text = concat(text, ' ') WHERE cid IN (1999, 23988);\n"
           "UPDATE typecho_comments SET text = concat(text, '!') WHERE coid = 20993;\n"
           "UPDATE typecho_comments SET author = 'x' WHERE coid = 35988");
    const VerifyReport broken = VerifyMove(page_);

    ASSERT_EQ(broken.ending, VerifyEnding::Verified) << broken.error;
    // Needed beside the set below, which would swallow a difference reported twice.
    EXPECT_EQ(broken.Differing(), 4u) << Described(broken);
    // A set, because the order in which ranges deliver their findings is not part of what is
    // tested here.
    std::set<std::string> found;
    for (const char* group : {"posts", "comments"}) {
        for (const VerifyDifference& difference : Group(broken, group).differences)
            found.insert(std::string(group) + " " + difference.id + " " + difference.field);
    }
    EXPECT_EQ(found, (std::set<std::string>{"posts 1999 text", "posts 23988 text",
                                            "comments 20993 text", "comments 35988 author"}));
}

// An account allowed one connection to the server holding both blogs: the check reads one
// blog after the other, the comments and their texts over the posts' connection after them,
// and finds every changed text all the same.
TEST_P(Verify, OverOneConnectionEveryTextIsStillChecked)
{
    Convert();
    if (HasFatalFailure())
        return;
    Target("UPDATE typecho_contents SET text = concat(text, ' ') WHERE cid = 1;\n"
           "UPDATE typecho_comments SET text = concat(text, '!') WHERE coid = 1");
    // Comes after the conversion and the edits, so that only the check has to manage with one
    // connection.
    UseAccountWithConnections(1);

    const VerifyReport report = VerifyMove(page_);

    ASSERT_EQ(report.ending, VerifyEnding::Verified) << report.error;
    EXPECT_EQ(report.Differing(), 2u) << Described(report);
    // Each group must report its own changed text. If the comments' texts were skipped for want of
    // a second connection, that group would come out empty here.
    for (const char* group : {"posts", "comments"}) {
        ASSERT_EQ(Group(report, group).differences.size(), 1u) << Described(report);
        EXPECT_EQ(Group(report, group).differences[0].id, "1");
        EXPECT_EQ(Group(report, group).differences[0].field, "text");
    }
}

// What the owner does in the new blog after the conversion has to be told apart from conversion
// errors. Post 50 and comment 60 have ids the source does not know, and post 4 has a later
// `modified`; the same kind of edit without a new `modified` is a difference in the tests above.
TEST_P(Verify, TheOwnersPostsAndEditsAfterTheRunAreChangesNotDifferences)
{
    Convert();
    if (HasFatalFailure())
        return;
    // A new post in category 1 with an approved comment, Typecho's recount, and an edit of
    // post 4 (the editor sets `modified`).
    Target(R"SQL(
INSERT INTO typecho_contents (cid, title, slug, created, modified, text, authorId, type, status, commentsNum, allowComment)
  VALUES (50, 'New', 'new', 5000, 5000, 'new', 1, 'post', 'publish', 1, '1');
INSERT INTO typecho_relationships (cid, mid) VALUES (50, 1);
UPDATE typecho_metas SET count = count + 1 WHERE mid = 1;
INSERT INTO typecho_comments (coid, cid, created, author, text, status) VALUES (60, 50, 5001, 'Guest', 'hi', 'approved');
UPDATE typecho_contents SET title = 'Protected, edited', text = 'rewritten by the owner', modified = 6000
  WHERE cid = 4
)SQL");

    // The test opens the log itself, as there is no run around this check to do it, and closes it
    // before LogText() reads the file.
    ASSERT_TRUE(page_.Log().Open(LogPath()));
    const VerifyReport report = VerifyMove(page_);
    page_.Log().Close();

    // Holds although changes are reported: they do not count against a match.
    EXPECT_TRUE(report.AllMatch()) << Described(report);
    const VerifyGroup& posts = Group(report, "posts");
    // Post 50 added and post 4 edited. The raised count of category 1 is neither a difference nor
    // a change of its own, which is why the log's total is 3: these two and the one comment.
    EXPECT_EQ(posts.changes, 2u);
    ASSERT_EQ(posts.namedChanges.size(), 2u);
    EXPECT_EQ(posts.namedChanges[0].id, "4");
    EXPECT_EQ(posts.namedChanges[0].what, kVerifyChanged);
    EXPECT_EQ(posts.namedChanges[1].id, "50");
    EXPECT_EQ(posts.namedChanges[1].what, kVerifyAdded);
    EXPECT_EQ(Group(report, "comments").changes, 1u);
    // The log is compared whole, so groups with nothing to tell must stay silent after the total
    // line. The edited post 4 drops out of the comparison, which leaves 4 posts checked instead of
    // 5 and 30 rows in all instead of 31. Comment 60 is not in the source and leaves the 5 checked
    // comments as they were.
    EXPECT_EQ(LogText(), "校验：检查30项，不一致0项，转换后在新博客中的改动3项\n"
                         "校验文章：检查4项，一致4项，不一致0项，转换后在新博客中的改动2项\n"
                         "校验文章：4 是转换后在新博客中修改的（不算错误）\n"
                         "校验文章：50 是转换后在新博客中添加的（不算错误）\n"
                         "校验评论：检查5项，一致5项，不一致0项，转换后在新博客中的改动1项\n"
                         "校验评论：60 是转换后在新博客中添加的（不算错误）\n");
}

// Looks for files only when a site root is given; the other tests pass none, and their uploads
// match without any file on disk.
TEST_P(Verify, EveryUploadsFileIsLookedForUnderTheSiteRoot)
{
    Convert();
    if (HasFatalFailure())
        return;
    const std::string site = MakeTemporaryFolder("larchway-site");
    std::filesystem::create_directories(site + "/content/uploadfile/202401");
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the check looks for it. Its 4 bytes are not the 10 the source row states, and upload 1 is
    // still expected to match: the file has to be there, its size is not compared. In the current
    // blog the row names thum-a.jpg, yet a.jpg is the file looked for.
    std::ofstream(site + "/content/uploadfile/202401/a.jpg") << "jpeg";
    VerifyOptions options;
    options.siteRoot = site;

    const VerifyReport report = VerifyMove(page_, options);

    const VerifyGroup& uploads = Group(report, "uploads");
    EXPECT_EQ(uploads.checked, 2u);
    EXPECT_EQ(uploads.matching, 1u);
    ASSERT_EQ(uploads.differences.size(), 1u) << Described(report);
    EXPECT_EQ(uploads.differences[0].id, "2");
    EXPECT_EQ(uploads.differences[0].field, "file");
    // The missing file is reported by its full path under the site root, with the source's leading
    // ".." gone, so that the owner can see where it was expected.
    EXPECT_EQ(uploads.differences[0].expected, site + "/content/uploadfile/202402/b.pdf");
    EXPECT_EQ(report.Differing(), 1u);
    RemoveFolder(site);
}

TEST_P(Verify, TheRunsAddressRewritesAreExpectedInCommentsAndExcerpts)
{
    // Comment 1's URL and, in the current generation, post 1's excerpt hold the old address.
    source_->Execute("UPDATE emlog_blog SET excerpt = concat(excerpt, ' http://a.example/x') "
                     "WHERE gid = 1");
    // The options are filled in by hand because Run() is given only a write mode, and this run
    // also needs its address rules.
    RunOptions run;
    run.logPath = LogPath();
    run.writeMode = WriteMode::Batched;
    run.backup = false;
    run.verify = true;
    run.urlRewrites = {{"http://a.example", "https://b.example"}};

    const RunOutcome outcome = RunConversion(page_, run);

    ASSERT_EQ(outcome.ending, RunEnding::Completed);
    ASSERT_TRUE(outcome.verification.has_value());
    EXPECT_TRUE(outcome.verification->AllMatch()) << Described(*outcome.verification);
    VerifyOptions rewritten;
    // The check has to be given the same rules as the run, since it works out the expected texts
    // from the source, which still holds the old address.
    rewritten.urlRewrites = run.urlRewrites;
    EXPECT_TRUE(VerifyMove(page_, rewritten).AllMatch());

    // Without the run's rules the new addresses are differences.
    const VerifyReport report = VerifyMove(page_);
    const VerifyGroup& comments = Group(report, "comments");
    // Comment 1 is the only one with a URL, so it is the only one that can differ.
    ASSERT_EQ(comments.differences.size(), 1u) << Described(report);
    EXPECT_EQ(comments.differences[0].id, "1");
    EXPECT_EQ(comments.differences[0].field, "url");
    EXPECT_EQ(comments.differences[0].expected, "http://a.example");
    EXPECT_EQ(comments.differences[0].found, "https://b.example");
    const VerifyGroup& posts = Group(report, "posts");
    if (GetParam() == SourceGeneration::Current) {
        ASSERT_EQ(posts.differences.size(), 1u) << Described(report);
        EXPECT_EQ(posts.differences[0].field, "excerpt");
        EXPECT_EQ(posts.differences[0].found, "short & <b>sweet</b> https://b.example/x");
    } else {
        EXPECT_EQ(posts.differing, 0u) << Described(report);
    }
}

// The lambda's text ends the test's name, as in BothGenerations/Verify.<test>/Classic, so a
// failure shows the generation. GoogleTest wants these names unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(BothGenerations, Verify,
                         ::testing::Values(SourceGeneration::Classic, SourceGeneration::Current),
                         [](const auto& instance) {
                             return instance.param == SourceGeneration::Classic ? "Classic"
                                                                                : "Current";
                         });

TEST_F(RunFixture, AnUnreachableTargetIsReportedNotCompared)
{
    CreateSource(SourceGeneration::Classic);
    // Nothing is expected to listen on port 1, so the connection fails at once. No target needs to
    // be created for this.
    page_.target.port = 1;

    const VerifyReport report = VerifyMove(page_);

    EXPECT_EQ(report.ending, VerifyEnding::TargetRefused);
    EXPECT_FALSE(report.error.empty());
    // With nothing compared there are no differences either, so AllMatch() must look at the ending
    // too; otherwise an unreachable server would pass as a perfect move.
    EXPECT_FALSE(report.AllMatch());
}

// The rules that read what a classic text shows: a line break may have become the space the
// browser showed, nothing else may change.
TEST(VerifyRules, ClassicTextsMatchOnlyWhatTheBrowserShowedTheSame)
{
    struct Case
    {
        const char* source;
        const char* stored;
        bool matches;
    };
    // The first rows are the allowed forms: "\n" or "\r\n" as one space, or a line break kept as
    // it is, inside <pre> or outside. A space where the source has no break is refused, as is a
    // [break] that did not become the read-more mark. The last two rows cut off either side, so a
    // comparison that stops at the shorter text fails.
    const Case cases[] = {
        {"a\nb[break]c", "a b<!--more-->c", true},
        {"a\r\nb", "a b", true},
        {"<pre>a\nb</pre>", "<pre>a\nb</pre>", true},
        {"a\nb", "a\nb", true},
        {"ab", "a b", false},
        {"a[break]b", "a[break]b", false},
        {"abc", "ab", false},
        {"ab", "abc", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PostTextMatches(c.source, c.stored, TextGeneration::Classic), c.matches)
            << c.source << " / " << c.stored;
    // A current text must carry Typecho's Markdown mark in front. Without it Typecho would treat
    // the text as HTML, so the bare "# a" is a difference even though the words agree.
    EXPECT_TRUE(PostTextMatches("# a", "<!--markdown--># a", TextGeneration::Current));
    EXPECT_FALSE(PostTextMatches("# a", "# a", TextGeneration::Current));
}

TEST(VerifyRules, EscapedFieldsMatchOnlyTheirExactEscaping)
{
    // The escaping is the one PHP's htmlspecialchars gives with both kinds of quotes, where the
    // apostrophe becomes "&#039;". The "&#39;" refused below means the same to a browser, but the
    // comparison is by exact text.
    EXPECT_TRUE(StoredEscaped("Tom & \"Jerry\" <3 '", "Tom &amp; &quot;Jerry&quot; &lt;3 &#039;"));
    EXPECT_TRUE(StoredEscaped("", ""));
    // A source that already holds "&amp;" is escaped once more, so its ampersand becomes
    // "&amp;amp;". Taking "&amp;" as good enough would hide a text that now shows differently.
    EXPECT_TRUE(StoredEscaped("&amp;", "&amp;amp;"));
    EXPECT_FALSE(StoredEscaped("a & b", "a & b"));
    EXPECT_FALSE(StoredEscaped("a & b", "a &amp; b!"));
    EXPECT_FALSE(StoredEscaped("a", ""));
    EXPECT_FALSE(StoredEscaped("'", "&#39;"));
}

TEST(VerifyRules, RenamedSlugsAndLoopingParentsAreAllowed)
{
    // A slug may differ in case or have gained a number after a hyphen, as "hello-2" when "hello"
    // is taken. The suffix must be a plain number: nothing after the hyphen, a leading zero as in
    // "-02", or a letter is refused.
    EXPECT_TRUE(SlugMatches("hello", "Hello"));
    EXPECT_TRUE(SlugMatches("hello", "hello-2"));
    EXPECT_FALSE(SlugMatches("hello", "hello-"));
    EXPECT_FALSE(SlugMatches("hello", "hello-02"));
    EXPECT_FALSE(SlugMatches("hello", "hello-x"));
    EXPECT_EQ(JsonMember(R"({"name":"a \"b\".jpg","path":"\/content\/a\u00e9.jpg"})", "path"),
              "/content/a\xC3\xA9.jpg");
    // Leading ".." steps are dropped, however many there are, which leaves a path from the site's
    // root. The "thum-" in front of a file name goes as well, since the upload is expected under
    // its full-size name.
    EXPECT_EQ(ExpectedUploadPath("../content/uploadfile/202401/a.jpg"),
              "/content/uploadfile/202401/a.jpg");
    EXPECT_EQ(ExpectedUploadPath("../../files/a.jpg"), "/files/a.jpg");
    EXPECT_EQ(ExpectedUploadPath("../content/uploadfile/202401/thum-a.jpg"),
              "/content/uploadfile/202401/a.jpg");
}

} // namespace
} // namespace larchway::test
