// The site beyond its posts: accounts and authorship, the blog's settings, attachments and
// the URL rewrite, in both write modes and both source generations.
#include "RunFixture.h"
#include "engine/base/TimezoneOffset.h"

#include <ctime>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace larchway::test {
namespace {

// Accounts: the founder, a writer, an editor without mail, a name and a mail that the
// target holds already (compared as the target compares them), a disabled account and a
// uid that another target account holds. Posts by each of them and by a deleted account;
// comments by accounts that do and do not reach the target.
const char kCurrentSite[] = R"SQL(
INSERT INTO emlog_user (uid, username, password, nickname, role, email, state, create_time, update_time) VALUES
  (1, 'founder', '$P$Bfounder', '站长', 'admin', 'founder@example.org', 0, 1600000000, 1),
  (2, 'bob', '$P$Bbob', 'Bob 😀', 'writer', 'bob@example.org', 0, 1600000100, 1),
  (3, 'carol', '$P$Bcarol', '', 'editor', '', 0, 1600000200, 1),
  (4, 'ADMIN', '$P$Bclash', 'Clash', 'writer', 'clash@example.org', 0, 1, 1),
  (5, 'dave', '$P$Bdave', 'Dave', 'visitor', 'Admin@Example.org', 0, 1, 1),
  (6, 'eve', '$P$Beve', 'Eve', 'writer', 'eve@example.org', 1, 1, 1),
  (7, 'grace', '$P$Bgrace', 'Grace', 'admin', 'grace@example.org', 0, 1, 1);
INSERT INTO emlog_blog (gid, title, date, content, excerpt, cover, alias, author, sortid, type) VALUES
  (1, 'by founder', 1, 'see <img src="http://old.example.com/content/uploadfile/202401/ab12.jpg"> and http://old.example.com/', '', '', 'p1', 1, -1, 'blog'),
  (2, 'by bob', 2, 'bob', '', '', 'p2', 2, -1, 'blog'),
  (3, 'by the name clash', 3, 'x', '', '', 'p3', 4, -1, 'blog'),
  (4, 'by a deleted account', 4, 'x', '', '', 'p4', 9, -1, 'blog'),
  (5, 'by carol', 5, 'x', '', '', 'p5', 3, -1, 'page'),
  (6, 'by the uid clash', 6, 'x', '', '', 'p6', 7, -1, 'blog');
INSERT INTO emlog_comment (cid, gid, pid, poster, uid, comment, url, date) VALUES
  (1, 2, 0, 'Bob', 2, 'own post', '', 10), (2, 2, 0, 'visitor', 0, 'hi', 'http://old.example.com/me', 11),
  (3, 3, 0, 'Clash', 4, 'not there', '', 12), (4, 1, 0, '站长', 1, 'founder', 'http://old.example.com/', 13),
  (5, 1, 0, 'Bob', 2, 'on the founder''s post', 'https://bob.example.net/', 14);
INSERT INTO emlog_attachment (aid, author, blogid, filename, filesize, filepath, addtime, mimetype) VALUES
  (1, 2, 0, 'Photo 1.JPG', 12345, '../content/uploadfile/202401/thum-ab12.jpg', 1700000000, 'image/jpeg'),
  (2, 4, 2, 'notes "v2".pdf', 99, '../content/uploadfile/202402/cd34.pdf', 1700000100, 'application/pdf');
INSERT INTO emlog_options (option_name, option_value) VALUES
  ('blogname', 'Tom & Jerry''s <Blog>'), ('bloginfo', '记录 "生活"'), ('site_key', 'c++,博客'),
  ('timezone', 'Asia/Shanghai'), ('index_lognum', '8'), ('blogurl', 'http://old.example.com/')
)SQL";

// Takes uid 7, which grace holds in kCurrentSite, while its name and mail match nobody there, so
// the uid is the only possible clash. It has to be inserted before the run. Without it uid 7 is
// free and grace is written, as the second-run test expects.
const char kOtherTargetAccount[] =
    "INSERT INTO typecho_users (uid, name, mail, `group`) VALUES (7, 'other', "
    "'other@example.org', 'subscriber')";

// The cells follow the select list of Users() in order: uid, name, password, mail, url,
// screenName, created, activated, logged, group, authCode. A column added or moved there must be
// added or moved here and in every expected row below.
const Rows kInstallerAdmin = {{"1", "admin", "$P$Badminhashfromtheinstaller000001",
                               "admin@example.org", "http://localhost", "admin", "1700000000",
                               "1700000000", "1700000000", "administrator", "<NULL>"}};

// The installer's account after a run: its login, password and mail, the founder's name.
Rows InstallerAdminNamed(const std::string& screenName)
{
    Rows admin = kInstallerAdmin;
    // Index 5 is screenName in the column order of Users(). The other cells stay as installed, so
    // a run that overwrote the administrator's login, hash or mail would fail the comparison.
    admin[0][5] = screenName;
    return admin;
}

// Compared as part of the whole log text, so the closing newline counts. The name in it is the
// founder's nickname from kCurrentSite.
const char kFounderNamed[] =
    "目标表typecho_users的uid 1保留其登录名、密码和邮箱，昵称改为源博客站长的“站长”\n";

// The parameter is the write mode. Tests that run once use the alias SiteSource with TEST_F
// instead; no parameter is set for them, so they must not call GetParam().
class SiteRun : public RunFixture, public ::testing::WithParamInterface<WriteMode>
{
protected:
    Rows Users()
    {
        // Sorting by uid lets the expected rows be appended in ascending uid, with the
        // administrator first. NULL cells read back as the text <NULL>, which keeps them apart
        // from empty strings.
        return target_->Query(
            "SELECT uid, name, password, mail, url, screenName, created, "
            "activated, logged, `group`, authCode FROM typecho_users ORDER BY uid");
    }
    Rows Options()
    {
        // Reads every option row rather than the ones a run should change, so a stray extra
        // option, or a siteUrl overwritten by the old blog's address, fails the comparison too.
        return target_->Query("SELECT name, user, value FROM typecho_options ORDER BY name, user");
    }
    Rows Attachments()
    {
        // Attachments share typecho_contents with posts and pages, so the type filter is what
        // separates them. The text column holds the JSON that describes the file.
        return target_->Query("SELECT cid, title, slug, created, modified, text, `order`, "
                              "authorId, template, status, password, commentsNum, allowComment, "
                              "allowPing, allowFeed, parent FROM typecho_contents WHERE type = "
                              "'attachment' ORDER BY cid");
    }
};

// GoogleTest accepts only letters, digits and underscores in a parameter name, and the names must
// be unique within the suite.
std::string ModeName(const ::testing::TestParamInfo<WriteMode>& info)
{
    return info.param == WriteMode::Batched ? "Batched" : "RowByRow";
}

// Six accounts besides the founder take part. bob, carol and eve are written; ADMIN fails on the
// name admin and dave on the administrator's mail, both differing only in case, and grace fails on
// uid 7. Their posts and comments then show how content of an unwritten account is reassigned.
TEST_P(SiteRun, CurrentGenerationAccountsAuthorsSettingsAndAttachments)
{
    CreateSource(SourceGeneration::Current);
    CreateTarget("InnoDB", "utf8mb4");
    target_->Execute(kOtherTargetAccount);
    source_->Execute(kCurrentSite);
    // Computed with the same clock as the run rather than written as a literal, because the log
    // says the offset is the one in force at conversion time. For Shanghai this is 8 hours, or
    // 28800 seconds.
    const std::string shanghai = std::to_string(*ZoneOffsetAt("Asia/Shanghai", std::time(nullptr)));

    const RunOutcome outcome = Run(GetParam());

    Rows users = InstallerAdminNamed("站长");
    // The writer role maps to contributor, and Emlog's create_time becomes created.
    users.push_back({"2", "bob", "$P$Bbob", "bob@example.org", "<NULL>", "Bob 😀", "1600000100", "0",
                     "0", "contributor", "<NULL>"});
    // carol has neither nickname nor mail: the screen name falls back to her user name, and the
    // empty mail is stored as NULL, not as an empty string.
    users.push_back({"3", "carol", "$P$Bcarol", "<NULL>", "<NULL>", "carol", "1600000200", "0", "0",
                     "editor", "<NULL>"});
    // A disabled account keeps its posts but cannot log in.
    users.push_back({"6", "eve", "<NULL>", "eve@example.org", "<NULL>", "Eve", "1", "0", "0",
                     "contributor", "<NULL>"});
    // The account that was there first is unchanged, and no row for grace appears under another
    // uid.
    users.push_back({"7", "other", "<NULL>", "other@example.org", "<NULL>", "<NULL>", "0", "0", "0",
                     "subscriber", "<NULL>"});
    EXPECT_EQ(Users(), users);

    // Posts 3, 4 and 6 belong to uid 4 (name clash), uid 9 (no such account) and uid 7 (uid
    // clash), so all three go to uid 1. Post 6 matters most: keeping its author number would hand
    // it to the unrelated target account 7.
    EXPECT_EQ(target_->Query("SELECT cid, authorId FROM typecho_contents WHERE type <> "
                             "'attachment' ORDER BY cid"),
              (Rows{{"1", "1"}, {"2", "2"}, {"3", "1"}, {"4", "1"}, {"5", "3"}, {"6", "1"}}));
    // authorId is the commenter and ownerId the author of the post as it was written. Comment 3
    // comes from the unwritten uid 4 on a post that moved to uid 1, giving 0 and 1: an unknown
    // commenter becomes a visitor, while an unknown post author becomes uid 1.
    EXPECT_EQ(
        target_->Query("SELECT coid, authorId, ownerId FROM typecho_comments ORDER BY coid"),
        (Rows{
            {"1", "2", "2"}, {"2", "0", "2"}, {"3", "0", "1"}, {"4", "1", "1"}, {"5", "2", "1"}}));

    // Attachment cids follow the six posts, giving 7 and 8, and the slug repeats the cid. The
    // stored path loses its leading dots and the thum- prefix, so it names the full image.
    // Attachment 1 has blogid 0 but gets parent 1, because post 1 shows ab12.jpg. Quotes are
    // HTML-escaped in the title and JSON-escaped in the text.
    EXPECT_EQ(
        Attachments(),
        (Rows{
            {"7", "Photo 1.JPG", "7", "1700000000", "1700000000",
             R"({"name":"Photo 1.JPG","path":"/content/uploadfile/202401/ab12.jpg","size":12345,"type":"jpg","mime":"image/jpeg"})",
             "0", "2", "<NULL>", "publish", "<NULL>", "0", "1", "0", "1", "1"},
            {"8", "notes &quot;v2&quot;.pdf", "8", "1700000100", "1700000100",
             R"({"name":"notes \"v2\".pdf","path":"/content/uploadfile/202402/cd34.pdf","size":99,"type":"pdf","mime":"application/pdf"})",
             "0", "1", "<NULL>", "publish", "<NULL>", "0", "1", "0", "1", "2"}}));

    // As Typecho's settings form stores them: as typed, what it refuses made safe.
    EXPECT_EQ(Options(), (Rows{{"description", "0", "记录 ＂生活＂"},
                               {"keywords", "0", "c++,博客"},
                               {"pageSize", "0", "8"},
                               {"siteUrl", "0", "http://localhost"},
                               {"timezone", "0", shanghai},
                               {"title", "0", "Tom & Jerry's ＜Blog＞"}}));

    // The whole log is compared, so both the order of the messages and the absence of others are
    // checked: the founder, then the accounts by uid, then the settings. The keywords c++,博客 pass
    // through without a message.
    EXPECT_EQ(
        LogText(),
        std::string(kFounderNamed) +
            "用户ADMIN（uid 4）未写入：目标表typecho_users中用户名已被其他账户占用，其文章和评论"
            "归入uid 1\n"
            "用户dave（uid 5）未写入：目标表typecho_users中邮箱已被其他账户占用，其文章和评论归入"
            "uid 1\n"
            "用户grace（uid 7）未写入：目标表typecho_users中uid已被其他账户占用，其文章和评论归入"
            "uid 1\n"
            "站点设置title“Tom & Jerry's <Blog>”含有Typecho表单不接受的字符（< > \" ( ) \\ "
            "或控制字符），已写作“Tom & Jerry's ＜Blog＞”\n"
            "站点设置description“记录 \"生活\"”含有Typecho表单不接受的字符（< > \" ( ) \\ "
            "或控制字符），已写作“记录 ＂生活＂”\n"
            "时区Asia/Shanghai按本次转换时的偏移写入：" +
            shanghai +
            "秒（UTC+08:00）。Typecho只保存固定偏移，夏令时切换后请在Typecho的设置中调整\n");

    const TableReport& usersReport = outcome.report[TargetTable::Users];
    // The founder is not counted, since that account is merged into uid 1 rather than written: 3
    // written and 3 skipped make up the 6 read.
    EXPECT_EQ(usersReport.read, 6u);
    EXPECT_EQ(usersReport.written, 3u);
    EXPECT_EQ(usersReport.skipped, 3u);
    // The five are title, description, keywords, timezone and pageSize; blogurl is not carried
    // over.
    EXPECT_EQ(outcome.report[TargetTable::Options].written, 5u);
    // Six posts and pages plus two attachments, which are counted in the same table.
    EXPECT_EQ(outcome.report[TargetTable::Contents].written, 8u);
    EXPECT_EQ(outcome.report.RowsNotWritten(), 3u);
}

// An account that an earlier run wrote follows the source on the next run: its hash,
// screen name, mail and group, and no password once Emlog has disabled it.
TEST_P(SiteRun, ASecondRunBringsTheAccountsOfTheFirstUpToDate)
{
    CreateSource(SourceGeneration::Current);
    CreateTarget("InnoDB", "utf8mb4");
    // kOtherTargetAccount is left out here, so the first run writes grace as uid 7 and only ADMIN
    // and dave remain blocked.
    source_->Execute(kCurrentSite);
    Run(GetParam());
    // Taken between the runs, so that the second one can be shown to reproduce the same rows and
    // ids instead of adding to them.
    const Rows contentsAfterFirst = Contents();
    const Rows commentsAfterFirst = Comments();
    // bob's new mail differs from the stored one only in case, so he still counts as the same
    // account, yet the new spelling must be written. His new nickname holds parentheses, which the
    // target's form refuses. carol becomes disabled and eve enabled, which covers the password in
    // both directions.
    source_->Execute("UPDATE emlog_user SET password = '$P$Bbobnew', nickname = 'Bobby (B)', "
                     "role = 'editor', email = 'BOB@example.org' WHERE uid = 2;\n"
                     "UPDATE emlog_user SET state = 1 WHERE uid = 3;\n"
                     "UPDATE emlog_user SET state = 0 WHERE uid = 6");

    page_.ClearRecords();
    const RunOutcome second = Run(GetParam());

    Rows users = InstallerAdminNamed("站长");
    // The parentheses in the nickname turn into their full-width forms. The writer role became
    // editor, so the group changes from contributor to editor.
    users.push_back({"2", "bob", "$P$Bbobnew", "BOB@example.org", "<NULL>", "Bobby （B）",
                     "1600000100", "0", "0", "editor", "<NULL>"});
    users.push_back({"3", "carol", "<NULL>", "<NULL>", "<NULL>", "carol", "1600000200", "0", "0",
                     "editor", "<NULL>"});
    // The first run stored no password for eve; now that she is enabled, her source hash is filled
    // in.
    users.push_back({"6", "eve", "$P$Beve", "eve@example.org", "<NULL>", "Eve", "1", "0", "0",
                     "contributor", "<NULL>"});
    users.push_back({"7", "grace", "$P$Bgrace", "grace@example.org", "<NULL>", "Grace", "1", "0",
                     "0", "administrator", "<NULL>"});
    EXPECT_EQ(Users(), users);
    // Changing accounts must not disturb the content: author ids and row ids stay as the first run
    // left them.
    EXPECT_EQ(Contents(), contentsAfterFirst);
    EXPECT_EQ(Comments(), commentsAfterFirst);
    const std::string log = LogText();
    EXPECT_THAT(log,
                HasSubstr("用户bob（uid 2）已在目标表typecho_users中（uid、用户名和邮箱都相同），"
                          "已按源博客更新其密码、昵称、邮箱和用户组\n"))
        << log;
    EXPECT_THAT(log, HasSubstr("用户bob（uid 2）的昵称“Bobby (B)”含有Typecho表单不接受的字符"))
        << log;
    // The four updated accounts count neither as written nor as read, which leaves only the two
    // blocked ones in the report.
    EXPECT_EQ(second.report[TargetTable::Users].written, 0u);
    EXPECT_EQ(second.report[TargetTable::Users].failed, 0u);
    EXPECT_EQ(second.report[TargetTable::Users].read, 2u); // the two taken accounts
}

// The founder's Emlog account is the target's administrator: its login name, hash and mail
// stay, even when they differ; it shows the founder's nickname, else the user name.
TEST_P(SiteRun, ClassicGenerationAndTheFounderNamed)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget("MyISAM", "utf8");
    // Each row drives one expectation. Attachment 2 is a thumbnail, as thumfor is set. Attachments
    // 3 and 4 name post 99, which does not exist, but post 2 links to ij90.zip. The timezone is a
    // plain number of hours, so -5 becomes -5 * 3600 = -18000 seconds, and the page size is not a
    // number.
    source_->Execute(R"SQL(
INSERT INTO emlog_user (uid, username, password, nickname, role, email) VALUES
  (1, 'founder', '$P$Bfounder', '', 'admin', 'founder@example.org'),
  (2, 'writer1', '$P$Bwriter', '笔者', 'writer', 'w@example.org');
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias, author) VALUES
  (1, 'a', 1, 'x', '', 'a', 2), (2, 'b', 2, '<a href="../content/uploadfile/201407/ij90.zip">', '', 'b', 1);
INSERT INTO emlog_comment (cid, gid, pid, date, poster, comment) VALUES (1, 1, 0, 5, '笔者', 'c');
INSERT INTO emlog_attachment (aid, blogid, filename, filesize, filepath, addtime, width, height, mimetype, thumfor) VALUES
  (1, 1, 'pic.PNG', 10, '../content/uploadfile/201405/ef56.png', 1400000000, 800, 600, 'image/png', 0),
  (2, 1, 'thum-ef56.png', 4, '../content/uploadfile/201405/thum-ef56.png', 1400000000, 80, 60, 'image/png', 1),
  (3, 99, 'x.zip', 20, '../content/uploadfile/201406/gh78.zip', 1400000100, 0, 0, 'application/zip', 0),
  (4, 99, 'y.zip', 30, '../content/uploadfile/201407/ij90.zip', 1400000200, 0, 0, 'application/zip', 0);
INSERT INTO emlog_options (option_name, option_value) VALUES
  ('blogname', 'Classic'), ('timezone', '-5'), ('index_lognum', 'ten')
)SQL");

    const RunOutcome outcome = Run(GetParam());

    // The founder's nickname is empty here, so the screen name falls back to the user name.
    Rows users = InstallerAdminNamed("founder");
    users.push_back({"2", "writer1", "$P$Bwriter", "w@example.org", "<NULL>", "笔者", "0", "0", "0",
                     "contributor", "<NULL>"});
    EXPECT_EQ(Users(), users);
    // cids 3 to 5 are the attachments, numbered without a gap for the dropped thumbnail. The rows
    // inserted here name no uploader: pic.PNG gets the author of its post, uid 2, y.zip the author
    // of post 2, uid 1, and the unattached x.zip goes to uid 1.
    EXPECT_EQ(target_->Query("SELECT cid, authorId FROM typecho_contents ORDER BY cid"),
              (Rows{{"1", "2"}, {"2", "1"}, {"3", "2"}, {"4", "1"}, {"5", "1"}}));
    // The classic comment table records no account: a visitor's comment on writer1's post.
    EXPECT_EQ(target_->Query("SELECT coid, authorId, ownerId FROM typecho_comments"),
              (Rows{{"1", "0", "2"}}));
    // The thumbnail row is left out; an attachment of a post that is not there belongs to the
    // first post that shows it, else it is unattached.
    EXPECT_EQ(
        target_->Query("SELECT cid, title, parent, text FROM typecho_contents WHERE type = "
                       "'attachment' ORDER BY cid"),
        (Rows{
            {"3", "pic.PNG", "1",
             R"({"name":"pic.PNG","path":"/content/uploadfile/201405/ef56.png","size":10,"type":"png","mime":"image/png"})"},
            {"4", "x.zip", "0",
             R"({"name":"x.zip","path":"/content/uploadfile/201406/gh78.zip","size":20,"type":"zip","mime":"application/zip"})"},
            {"5", "y.zip", "2",
             R"({"name":"y.zip","path":"/content/uploadfile/201407/ij90.zip","size":30,"type":"zip","mime":"application/zip"})"}}));
    // Options the source lacks keep Typecho's values; a bad one is logged and kept too.
    EXPECT_EQ(Options(), (Rows{{"description", "0", "Your description here."},
                               {"keywords", "0", "typecho,php,blog"},
                               {"pageSize", "0", "5"},
                               {"siteUrl", "0", "http://localhost"},
                               {"timezone", "0", "-18000"},
                               {"title", "0", "Classic"}}));
    // A numeric timezone leaves no message, unlike the named zone of the current generation, whose
    // offset can shift with daylight saving.
    EXPECT_EQ(LogText(),
              "目标表typecho_users的uid 1保留其登录名、密码和邮箱，昵称改为源博客站长的“founder”\n"
              "站点设置pageSize未能写入表typecho_options：源博客的每页文章数“ten”不是正整数\n");
    // The refused page size counts as failed, so it shows in the report as well as in the log.
    EXPECT_EQ(outcome.report[TargetTable::Options].failed, 1u);
    EXPECT_EQ(outcome.report[TargetTable::Users].read, 1u);
}

TEST_P(SiteRun, UrlRewritesReplaceEveryPrefixInTextsPathsAndCommentUrlsAndAreCounted)
{
    CreateSource(SourceGeneration::Current);
    CreateTarget("InnoDB", "utf8mb4");
    source_->Execute(kCurrentSite);
    RunOptions options;
    options.logPath = LogPath();
    options.writeMode = GetParam();
    // The image address in post 1 matches both rules, and they overlap on the slash after the
    // host. Both replacements happen only if the rules are applied one after the other to the same
    // text; a single pass that consumed the first match would miss the second.
    options.urlRewrites = {{"http://old.example.com/", "https://new.example.org/"},
                           {"/content/uploadfile/", "/usr/uploads/emlog/"}};

    RunConversion(page_, options);

    // A current-generation text: Markdown, marked as such for the target.
    EXPECT_EQ(target_->Scalar("SELECT text FROM typecho_contents WHERE cid = 1"),
              "<!--markdown-->see <img "
              "src=\"https://new.example.org/usr/uploads/emlog/202401/ab12.jpg\"> and "
              "https://new.example.org/");
    // A text that no rule touches still gets the Markdown marker.
    EXPECT_EQ(target_->Scalar("SELECT text FROM typecho_contents WHERE cid = 2"),
              "<!--markdown-->bob");
    // The path sits inside the JSON text, so it is matched there; the files from 202401 and 202402
    // both have to carry the new prefix.
    EXPECT_EQ(target_->Scalar("SELECT count(*) FROM typecho_contents WHERE type = 'attachment' "
                              "AND text LIKE '%\"path\":\"/usr/uploads/emlog/2024%'"),
              "2");
    // An empty address stays empty, and the link to another host is left alone.
    EXPECT_EQ(target_->Query("SELECT coid, url FROM typecho_comments ORDER BY coid"),
              (Rows{{"1", ""},
                    {"2", "https://new.example.org/me"},
                    {"3", ""},
                    {"4", "https://new.example.org/"},
                    {"5", "https://bob.example.net/"}}));
    const std::string log = LogText();
    // Counts are replacements, not rows: post 1 alone supplies both text hits, the image and the
    // bare link. The attachment paths hold no host, hence 0 there, and comments 2 and 4 supply the
    // last two.
    EXPECT_THAT(
        log, HasSubstr("网址替换“http://old.example.com/”→“https://new.example.org/”：文章正文中2"
                       "处，附件路径中0处，评论网址中2处\n"))
        << log;
    EXPECT_THAT(
        log, HasSubstr("网址替换“/content/uploadfile/”→“/usr/uploads/emlog/”：文章正文中1处，附件"
                       "路径中2处，评论网址中0处\n"))
        << log;
}

// The current generation's own excerpt, which its lists show, is kept as the post's custom
// field, as Typecho stores a text field; the fields of the posts a run replaces go with them.
TEST_P(SiteRun, TheCurrentGenerationsExcerptsBecomeTheirPostsCustomField)
{
    CreateSource(SourceGeneration::Current);
    CreateTarget("InnoDB", "utf8mb4");
    // A field left on cid 1 from before the run. It has to vanish along with the post that the run
    // replaces.
    target_->Execute("INSERT INTO typecho_fields (cid, name, type, str_value, int_value, "
                     "float_value) VALUES (1, 'old', 'str', 'from before', 0, 0)");
    // Post 2 has an excerpt of blanks and a line break, and post 3 an empty one; neither yields a
    // field. Post 4 is a page and does, so two rows are expected from four entries.
    source_->Execute(R"SQL(
INSERT INTO emlog_blog (gid, title, date, content, excerpt, cover, alias, author, type) VALUES
  (1, 'a', 1, 'x', '摘要 **粗体** ![](http://old.example.com/content/uploadfile/a.jpg)', '', 'a', 1, 'blog'),
  (2, 'b', 2, 'x', ' \n ', '', 'b', 1, 'blog'), (3, 'c', 3, 'x', '', '', 'c', 1, 'page'),
  (4, 'd', 4, 'x', 'page excerpt', '', 'd', 1, 'page')
)SQL");
    RunOptions options;
    options.logPath = LogPath();
    options.writeMode = GetParam();
    options.urlRewrites = {{"http://old.example.com/", "https://new.example.org/"}};

    const RunOutcome first = RunConversion(page_, options);
    // Read before the second run starts, since that run replaces these rows and the two states are
    // compared below.
    const Rows fields = target_->Query("SELECT cid, name, type, str_value, int_value, float_value "
                                       "FROM typecho_fields ORDER BY cid, name");
    const RunOutcome second = RunConversion(page_, options);

    // URL rewrites reach the excerpt too. It is stored as plain field text, without the Markdown
    // marker that post texts get.
    EXPECT_EQ(fields, (Rows{{"1", "excerpt", "str",
                             "摘要 **粗体** ![](https://new.example.org/content/uploadfile/a.jpg)",
                             "0", "0"},
                            {"4", "excerpt", "str", "page excerpt", "0", "0"}}));
    EXPECT_EQ(target_->Query("SELECT cid, name, type, str_value, int_value, float_value FROM "
                             "typecho_fields ORDER BY cid, name"),
              fields);
    EXPECT_EQ(first.report[TargetTable::Fields].written, 2u);
    // Fields are deleted and written again on each run, so the count is 2 once more, while the
    // comparison above shows that no duplicates pile up.
    EXPECT_EQ(second.report[TargetTable::Fields].written, 2u);
    EXPECT_EQ(second.report.RowsNotWritten(), 0u);

    // A classic source's excerpt is the text before [break], which the text itself carries.
    CreateSource(SourceGeneration::Classic, "classic_");
    source_->Execute("INSERT INTO classic_blog (gid, title, date, content, excerpt, alias) VALUES "
                     "(1, 'a', 1, 'x', 'classic excerpt', 'a')");
    RunConversion(page_, options);
    // The zero also covers the field of cid 4, an entry this source does not have: what the
    // earlier run wrote goes even without a successor.
    EXPECT_EQ(target_->Scalar("SELECT count(*) FROM typecho_fields"), "0");
}

// Emlog's site-wide comment switch closes the comments of every post; Typecho has none, so
// each post carries it.
TEST_P(SiteRun, CommentsClosedOnTheWholeOldBlogStayClosedOnEveryPost)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    source_->Execute("INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias, "
                     "allow_remark) VALUES (1, 'a', 1, 'x', '', 'a', 'y'), (2, 'b', 2, 'x', '', "
                     "'b', 'n')");
    // Each case pairs the site-wide switch with the expected allowComment of both posts. An empty
    // option stands for a source that has no such setting.
    const struct
    {
        const char* option;
        Rows allowed;
    } cases[] = {
        {"", {{"1", "1"}, {"2", "0"}}},
        {"('iscomment', 'y')", {{"1", "1"}, {"2", "0"}}},
        {"('iscomment', 'n')", {{"1", "0"}, {"2", "0"}}},
    };
    // All cases run against the same target, so each run must replace the previous outcome: post 1
    // goes from open to closed in the last case.
    for (const auto& c : cases) {
        // Clears the previous case's setting; otherwise the first case would not be the only one
        // to fix what the switch is.
        source_->Execute("DELETE FROM emlog_options");
        // With an empty option the INSERT would end after VALUES, which is a syntax error.
        if (*c.option)
            source_->Execute(std::string("INSERT INTO emlog_options (option_name, option_value) "
                                         "VALUES ") +
                             c.option);
        Run(GetParam());
        // The switch can only close: with y, post 2 keeps its own n, and with n, post 1 loses its
        // own y. A missing switch behaves like y.
        EXPECT_EQ(target_->Query("SELECT cid, allowComment FROM typecho_contents ORDER BY cid"),
                  c.allowed)
            << c.option;
    }
}

// Every TEST_P above runs once per write mode against the same expectations, so the two modes have
// to give identical results.
INSTANTIATE_TEST_SUITE_P(Modes, SiteRun, ::testing::Values(WriteMode::RowByRow, WriteMode::Batched),
                         ModeName);

using SiteSource = SiteRun;

// Old backups lack the accounts, settings or attachments: the run goes on without them.
// A table that is there but cannot be read ends the run before the target is touched.
TEST_F(SiteSource, MissingTablesReadAsEmptyAndAnUnreadableOneEndsTheRun)
{
    CreateSource(SourceGeneration::Classic);
    CreateTarget();
    // With the account table gone, author 5 cannot be resolved, and the post has to land on uid 1.
    source_->Execute(R"SQL(
DROP TABLE emlog_user;
DROP TABLE emlog_options;
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias, author) VALUES (1, 'a', 1, 'x', '', 'a', 5)
)SQL");
    const Rows optionsBefore = Options();

    const RunOutcome outcome = Run();

    EXPECT_EQ(outcome.ending, RunEnding::Completed);
    // With no founder to read, the administrator keeps even the screen name, which the other runs
    // replace.
    EXPECT_EQ(Users(), kInstallerAdmin);
    EXPECT_EQ(Options(), optionsBefore);
    EXPECT_EQ(target_->Query("SELECT cid, authorId FROM typecho_contents"), (Rows{{"1", "1"}}));

    // The table still exists but lacks a column the run selects, so this is a read error and not a
    // missing table.
    source_->Execute("ALTER TABLE emlog_attachment DROP COLUMN mimetype");
    // Taken after the first, completed run, so the comparison covers rows that a failed run could
    // have deleted.
    const Rows before = TargetState();

    EXPECT_EQ(Run().ending, RunEnding::SourceReadFailed);
    EXPECT_THAT(LogText(), StartsWith("读取表emlog_attachment出错，错误Unknown column 'mimetype'"))
        << LogText();
    EXPECT_EQ(TargetState(), before);
}

// Uses the same data as the first test, so the planned numbers must agree with what a real run
// reports there: 3 accounts written and 3 not, 8 contents and 5 options.
TEST_F(SiteSource, TheDryRunCountsAccountsAttachmentsAndSettingsAndWritesNothing)
{
    CreateSource(SourceGeneration::Current);
    CreateTarget("InnoDB", "utf8mb4");
    target_->Execute(kOtherTargetAccount);
    source_->Execute(kCurrentSite);
    const Rows usersBefore = Users();
    const Rows optionsBefore = Options();
    RunOptions options;
    options.logPath = LogPath();
    options.dryRun = true;

    const RunOutcome outcome = RunConversion(page_, options);

    // Must be an ASSERT: the lines below dereference the plan, so the test has to stop here if
    // there is none.
    ASSERT_TRUE(outcome.plan);
    EXPECT_EQ(outcome.plan->rows[static_cast<std::size_t>(TargetTable::Users)], 3u);
    EXPECT_EQ(outcome.plan->usersNotWritten, 3u);
    EXPECT_EQ(outcome.plan->rows[static_cast<std::size_t>(TargetTable::Contents)], 8u);
    EXPECT_EQ(outcome.plan->rows[static_cast<std::size_t>(TargetTable::Options)], 5u);
    // The founder's screen name would be the first visible trace of a write, so the
    // administrator's row is compared as well as the absence of new accounts.
    EXPECT_EQ(Users(), usersBefore);
    EXPECT_EQ(Options(), optionsBefore);
}

} // namespace
} // namespace larchway::test
