// The redirect map read from a converted blog: what the target holds decides the new
// addresses, and what cannot be paired is named.
#include "RunFixture.h"
#include "engine/redirect/RedirectMap.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace larchway::test {
namespace {

class RedirectMapRead : public RunFixture
{
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        CreateSource(SourceGeneration::Current);
        CreateTarget();
        source_->Execute(R"SQL(
INSERT INTO emlog_sort (sid, sortname, alias, pid, description) VALUES (1, 'Same', 'same', 0, '');
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias, sortid, type) VALUES
  (5, 'five', 1, '', '', 'same', 1, 'blog'), (6, 'six', 1, '', '', 'Pg', -1, 'page'),
  (7, 'seven', 1, '', '', '', -1, 'page'), (8, 'eight', 1, '', '', '12', -1, 'blog');
INSERT INTO emlog_sort (sid, sortname, alias, pid, description) VALUES (2, 'Admin', 'admin', 1, '');
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias, sortid, type) VALUES
  (9, 'nine', 1704067200, '', '', 'feed', 2, 'blog'),
  (10, 'ten', 1, '', '', 'Second-Post', -1, 'blog'), (11, 'eleven', 1, '', '', 'second-post', -1, 'blog');
INSERT INTO emlog_tag (tid, tagname, gid) VALUES (1, 'R&D', ',5,'), (2, 'gone', ',5,'),
  (3, 'ABC', ',9,'), (4, 'abc', ',10,');
INSERT INTO emlog_user (uid, username, password, nickname, role, email, state, create_time, update_time) VALUES
  (1, 'founder', '$P$Bf', '站长', 'admin', 'f@example.org', 0, 1, 1),
  (2, 'bob', '$P$Bb', 'Bob', 'writer', 'b@example.org', 0, 1, 1)
)SQL");
        ASSERT_EQ(Run().ending, RunEnding::Completed);
        target_->Execute("UPDATE typecho_contents SET slug = 'pg-2' WHERE cid = 6;\n"
                         "DELETE FROM typecho_metas WHERE name = 'gone'");
    }

    static std::string NewAddress(const RedirectMap& map, const std::string& path,
                                  const std::string& query = "")
    {
        for (const RedirectRule& rule : map.rules) {
            if (rule.oldPath == path && rule.oldQuery == query)
                return rule.newPath;
        }
        return "(none)";
    }

    static bool Names(const RedirectMap& map, const std::string& part)
    {
        for (const std::string& line : map.leftOut) {
            if (line.find(part) != std::string::npos)
                return true;
        }
        return false;
    }
};

TEST_F(RedirectMapRead, NewAddressesComeFromTheTarget)
{
    const RedirectMapResult read = ReadRedirectMap(page_.source, page_.target, {});
    ASSERT_TRUE(read.ok) << read.error;
    const RedirectMap& map = read.map;
    struct Case
    {
        std::string path, query, address;
    } cases[] = {
        // The old blog tried a category's alias before a post's.
        {"/same", "", "/index.php/category/same/"},
        {"/same.html", "", "/index.php/archives/5/"},
        {"/Same/5.html", "", "/index.php/archives/5/"},
        {"/Pg", "", "/index.php/pg-2.html"},
        {"/", "post=6", "/index.php/pg-2.html"},
        {"/7.html", "", "/index.php/7.html"},
        // A numeric alias is an id to the old blog, never an alias.
        {"/12", "", "(none)"},
        {"/8", "", "/index.php/archives/8/"},
        // The tag's slug as the run made it from its name.
        {"/tag/R&D", "", "/index.php/tag/R-D/"},
        {"/", "tag=R%26D", "/index.php/tag/R-D/"},
        {"/rss.php", "sort=1", "/index.php/feed/category/same/"},
        {"/tag/gone", "", "(none)"},
        // The founder is the new blog's administrator, whatever its name; other accounts keep
        // their uid and name.
        {"/author/1", "", "/index.php/author/1/"},
        {"/author/2", "", "/index.php/author/2/"},
        {"/", "author=1", "/index.php/author/1/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NewAddress(map, c.path, c.query), c.address) << c.path << "?" << c.query;
    EXPECT_TRUE(Names(map, "标签“gone”")) << ::testing::PrintToString(map.leftOut);
    EXPECT_FALSE(map.commentPaging);
    EXPECT_FALSE(map.urlRewrite);
}

TEST_F(RedirectMapRead, RewrittenAddressesNeverRedirectALiveOne)
{
    RedirectRequest request;
    request.urlRewrite = true;
    const RedirectMapResult read = ReadRedirectMap(page_.source, page_.target, request);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(NewAddress(read.map, "/", "post=7"), "/7.html");
    EXPECT_EQ(NewAddress(read.map, "/7.html", ""), "(none)");
    EXPECT_TRUE(Names(read.map, "“/7.html”")) << ::testing::PrintToString(read.map.leftOut);
    EXPECT_EQ(NewAddress(read.map, "/7", ""), "/7.html");
}

TEST_F(RedirectMapRead, UnreadableSidesAreNamed)
{
    ConnectionSettings badPrefix = page_.target;
    badPrefix.tablePrefix = "x;y";
    RedirectMapResult read = ReadRedirectMap(page_.source, badPrefix, {});
    EXPECT_FALSE(read.ok);
    EXPECT_THAT(read.error, HasSubstr("x;y")) << read.error;

    ConnectionSettings refused = page_.source;
    refused.port = 1;
    read = ReadRedirectMap(refused, page_.target, {});
    EXPECT_FALSE(read.ok);
    // The same refusal as a run's: the side, host and port, then the server's text.
    EXPECT_THAT(read.error, StartsWith("无法连接Emlog数据库（")) << read.error;

    source_->Execute("DROP TABLE emlog_sort");
    read = ReadRedirectMap(page_.source, page_.target, {});
    EXPECT_FALSE(read.ok);
    EXPECT_THAT(read.error, StartsWith("读取表emlog_sort出错：")) << read.error;
}

/// PHP's serialize() of a text.
std::string Serialized(const std::string& text)
{
    return "s:" + std::to_string(text.size()) + ":\"" + text + "\";";
}

TEST_F(RedirectMapRead, TheTargetsPermalinkSettingsDecide)
{
    // As Typecho's permalink form stores the table (slashes escaped), with the router's
    // parsed copy under "0", which must not count.
    target_->Execute(R"SQL(
REPLACE INTO typecho_options (name, user, value) VALUES ('rewrite', 0, '1'), ('timezone', 0, '-3600'),
 ('routingTable', 0, '{"0":{"post":{"url":"\\/wrong\\/[cid:digital]\\/"}},
  "post":{"url":"\\/[year:digital:4]\\/[month:digital:2]\\/[day:digital:2]\\/[slug].html","widget":"\\\\Widget\\\\Archive"},
  "page":{"url":"\\/p\\/[cid:digital]\\/"},
  "category":{"url":"\\/c\\/[directory:split:0]\\/"},
  "category_page":{"url":"\\/c\\/[directory:split:0]\\/[page:digital]\\/"},
  "tag":{"url":"\\/t\\/[slug]"}, "tag_page":{"url":"\\/t\\/[slug]\\/[page:digital]\\/"},
  "search":{"url":"\\/s\\/[keywords]\\/"}, "bogus":"\\u4e2d"}');
-- Two old tags the new blog holds as one.
DELETE FROM typecho_metas WHERE BINARY name = 'abc';
)SQL");
    const auto slug = [this](const char* cid) {
        return target_->Query(std::string("SELECT slug FROM typecho_contents WHERE cid = ") + cid)
            .at(0)
            .at(0);
    };
    const std::string slug9 = slug("9");
    const Rows slugs = target_->Query(
        "SELECT slug FROM typecho_metas WHERE type = 'category' AND mid IN (1, 2) ORDER BY mid");
    ASSERT_EQ(slugs.size(), 2u);
    const std::string same = slugs[0][0], admin = slugs[1][0];
    const std::string abc =
        target_->Query("SELECT slug FROM typecho_metas WHERE BINARY name = 'ABC'").at(0).at(0);

    RedirectRequest request;
    request.base = "/blog/";
    const RedirectMapResult read = ReadRedirectMap(page_.source, page_.target, request);
    ASSERT_TRUE(read.ok) << read.error;
    const RedirectMap& map = read.map;
    EXPECT_TRUE(map.urlRewrite);
    EXPECT_EQ(map.oldBase, "/blog");
    EXPECT_TRUE(map.notes.empty()) << map.notes.front();
    struct Case
    {
        std::string path, query, address;
    } const cases[] = {
        // The date in the blog's time zone: 2024-01-01 00:00 UTC is still 2023 an hour west.
        {"/blog/post-9.html", "", "/blog/2023/12/31/" + slug9 + ".html"},
        {"/blog/", "post=9", "/blog/2023/12/31/" + slug9 + ".html"},
        {"/blog/feed.html", "", "/blog/2023/12/31/" + slug9 + ".html"},
        {"/blog/Admin/9.html", "", "/blog/2023/12/31/" + slug9 + ".html"},
        {"/blog/7", "", "/blog/p/7/"},
        {"/blog/sort/2", "", "/blog/c/" + same + "/" + admin + "/"},
        {"/blog/same/admin", "", "/blog/c/" + same + "/" + admin + "/"},
        {"/blog/rss.php", "sort=1", "/blog/feed/c/" + same + "/"},
        {"/blog/tag/R&D", "", "/blog/t/R-D"},
        {"/blog/author/2", "", "/blog/author/2/"},
        // Emlog tells letter case apart in its aliases.
        {"/blog/Second-Post", "", "/blog/1969/12/31/" + slug("10") + ".html"},
        {"/blog/second-post", "", "/blog/1969/12/31/" + slug("11") + ".html"},
        // Both old tags lead to the one the new blog holds.
        {"/blog/tag/ABC", "", "/blog/t/" + abc},
        {"/blog/tag/abc", "", "/blog/t/" + abc},
        // Typecho's own addresses stay its own.
        {"/blog/admin", "", "(none)"},
        {"/blog/admin/9.html", "", "(none)"},
        {"/blog/feed", "", "(none)"},
        {"/post-9.html", "", "(none)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NewAddress(map, c.path, c.query), c.address) << c.path << "?" << c.query;
    EXPECT_TRUE(Names(map, "“/blog/admin”")) << ::testing::PrintToString(map.leftOut);
    EXPECT_TRUE(Names(map, "“/blog/feed”")) << ::testing::PrintToString(map.leftOut);
    for (const RedirectRule& rule : map.rules) {
        if (rule.oldPath == "/blog/sort/1") {
            EXPECT_EQ(rule.pagedPath, "/blog/c/" + same + "/{page}/");
        } else if (rule.oldPath == "/blog/tag/R&D") {
            EXPECT_EQ(rule.pagedPath, "/blog/t/R-D/{page}/");
        }
    }
    EXPECT_EQ(map.general.search, "/blog/s/{keywords}/");
    EXPECT_EQ(map.general.indexPage, "/blog/page/{page}/");
    EXPECT_EQ(map.general.feed, "/blog/feed/");
}

TEST_F(RedirectMapRead, OlderTablesAndUnreadableOnes)
{
    // An older install's serialized table; its rewrite option off.
    const std::string table = "a:2:{" + Serialized("post") + "a:1:{" + Serialized("url") +
                              Serialized("/archives/[slug].htm") + "}" + Serialized("page") +
                              "a:2:{" + Serialized("url") + Serialized("/[cid:digital]/") +
                              Serialized("params") + "a:1:{i:0;" + Serialized("cid") + "}}}";
    target_->Execute(
        "REPLACE INTO typecho_options (name, user, value) VALUES ('routingTable', 0, '" + table +
        "')");
    const std::string slug5 =
        target_->Query("SELECT slug FROM typecho_contents WHERE cid = 5")[0][0];
    RedirectMapResult read = ReadRedirectMap(page_.source, page_.target, {});
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(NewAddress(read.map, "/post-5.html"), "/index.php/archives/" + slug5 + ".htm");
    EXPECT_EQ(NewAddress(read.map, "/7.html"), "/index.php/7/");
    EXPECT_TRUE(read.map.notes.empty());

    // A table that cannot be read leaves Typecho's defaults, with a line that says so.
    target_->Execute("UPDATE typecho_options SET value = 'a:1:{s:99:\"post\";}' WHERE name = "
                     "'routingTable'");
    read = ReadRedirectMap(page_.source, page_.target, {});
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(NewAddress(read.map, "/post-5.html"), "/index.php/archives/5/");
    ASSERT_EQ(read.map.notes.size(), 1u);
    EXPECT_THAT(read.map.notes[0], HasSubstr("routingTable"));

    RedirectRequest request;
    request.base = "blog";
    read = ReadRedirectMap(page_.source, page_.target, request);
    EXPECT_FALSE(read.ok);
    EXPECT_THAT(read.error, HasSubstr("“blog”")) << read.error;
}

} // namespace
} // namespace larchway::test
