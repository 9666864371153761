// The redirect map read from a converted blog: what the target holds decides the new
// addresses, and what cannot be paired is named.
#include "RunFixture.h"
#include "engine/RedirectMap.h"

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
INSERT INTO emlog_tag (tid, tagname, gid) VALUES (1, 'R&D', ',5,'), (2, 'gone', ',5,');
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

} // namespace
} // namespace larchway::test
