// The redirect rules loaded by real nginx and Apache servers: a converted blog's old
// addresses of every form are requested and each answer's status and Location checked.
#include "CliMain.h"
#include "RunFixture.h"
#include "WebServer.h"
#include "engine/redirect/RedirectRules.h"

#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace larchway::test {
namespace {

// Each row stands for a way an old address can be formed. Category 2 has no alias and is addressed
// by its name, category 3 lies under category 1, and post 2 and page 4 have no alias and are found
// by number only. The tags carry Chinese, spaces with both kinds of quotes, an ampersand and a
// line break; the last cannot go into a rules file as a path.
const char kBlog[] = R"SQL(
INSERT INTO emlog_sort (sid, sortname, alias, pid, description) VALUES
  (1, '技术', 'tech', 0, ''), (2, 'Life', '', 0, ''), (3, 'sub', 'sub', 1, '');
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias, sortid, type) VALUES
  (1, 'hello', 1, '', '', 'hello', 1, 'blog'), (2, 'two', 1, '', '', '', 2, 'blog'),
  (3, 'about', 1, '', '', 'about', -1, 'page'), (4, 'four', 1, '', '', '', -1, 'page');
INSERT INTO emlog_tag (tid, tagname, gid) VALUES
  (1, '中文', ',1,'), (2, 'a b "q" ''x''', ',1,'), (3, 'R&D', ',2,'), (4, 'bad
name', ',2,');
INSERT INTO emlog_user (uid, username) VALUES (1, 'admin'), (2, 'writer')
)SQL";

// The target's own users beside the installer's admin; the writer's uid differs from the
// old blog's.
const char kTargetUsers[] = R"SQL(
INSERT INTO typecho_users (uid, name) VALUES (5, 'writer')
)SQL";

// One request and its expected answer: a location means status 301 with exactly that Location, an
// empty one means status 404.
struct Case
{
    std::string request;
    std::string location; ///< "" for no redirect
};

// Gives each test a fresh old blog and an installed target, but does not convert. The conversion
// is left to the tests because one adds source rows first and another asks for the rules in the
// same run.
class RedirectServers : public RunFixture
{
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be checked before the databases are used.
        if (IsSkipped() || HasFatalFailure())
            return;
        CreateSource(SourceGeneration::Classic);
        CreateTarget();
        source_->Execute(kBlog);
        target_->Execute(kTargetUsers);
        folder_ = MakeTemporaryFolder("larchway-redirects");
    }

    void TearDown() override
    {
        // TearDown also runs after a SetUp that stopped early, when folder_ is still empty and
        // there is no folder to remove.
        if (!folder_.empty())
            RemoveFolder(folder_);
        RunFixture::TearDown();
    }

    // Builds the options shared by the runs here and appends the test's own. The passwords are not
    // among them: they go into this process's environment, where CliMain finds them because it
    // runs in the same process.
    std::vector<std::string> Flags(const std::vector<std::string>& extra)
    {
        const ConnectionSettings& s = page_.source;
        const ConnectionSettings& t = page_.target;
        ::setenv("LARCHWAY_SOURCE_PASSWORD", s.password.c_str(), 1);
        ::setenv("LARCHWAY_TARGET_PASSWORD", t.password.c_str(), 1);
        std::vector<std::string> flags = {"--source-host",
                                          s.host,
                                          "--source-port",
                                          std::to_string(s.port),
                                          "--source-user",
                                          s.user,
                                          "--source-database",
                                          s.database,
                                          "--target-host",
                                          t.host,
                                          "--target-port",
                                          std::to_string(t.port),
                                          "--target-user",
                                          t.user,
                                          "--target-database",
                                          t.database,
                                          "--log",
                                          LogPath(),
                                          "--yes"};
        flags.insert(flags.end(), extra.begin(), extra.end());
        return flags;
    }

    // Runs the command line inside the test process with empty standard input, so nothing can
    // answer a question; the "--yes" from Flags stands in for that.
    int Cli(const std::vector<std::string>& arguments, std::string* errText = nullptr)
    {
        std::istringstream in;
        std::ostringstream out, err;
        const int status = cli::CliMain(arguments, in, out, err, {});
        if (errText)
            *errText = err.str();
        return status;
    }

    /// The run, then what the blog's owner may do in the new blog before the rules are
    /// written: a page renamed.
    void ConvertAndEdit()
    {
        std::string err;
        // The old writer's name is taken by uid 5 in the new blog: that account is not
        // written, which the run reports as a row not written.
        ASSERT_EQ(Cli(Flags({})), cli::kExitRowsNotWritten);
        // The rules must follow the slug in the target at the time they are written, not the old
        // alias: the old "/about" has to lead to "about-1". The converted page keeps its old
        // number, 3, as its cid.
        target_->Execute("UPDATE typecho_contents SET slug = 'about-1' WHERE cid = 3");
    }

    /// The new address of the tag row that carries \a name as the run wrote it.
    std::string TagAddress(const std::string& prefix, const std::string& name)
    {
        // The slug is read back from the target because the run chose it. The name must be given
        // as the run stored it, for example with full-width quotes in place of plain ones.
        for (const auto& row : target_->Query(
                 "SELECT name, slug FROM typecho_metas WHERE type = 'tag' ORDER BY mid")) {
            if (row[0] == name)
                return prefix + "/tag/" + PercentEncode(row[1]) + "/";
        }
        ADD_FAILURE() << "no tag row for " << name;
        return "(none)";
    }

    // Loads one rules file into one server and sends it every case. A missing server fails the
    // test instead of skipping it, and the syntax check comes before the start so that a rejected
    // file is reported with its text. The blog folder is passed on to WebServer; the .htaccess
    // check of a blog under "/blog" uses it.
    void CheckServer(ServerKind kind, const std::string& rules, const std::vector<Case>& cases,
                     const std::string& blogFolder = {})
    {
        if (!WebServer::Installed(kind)) {
            ADD_FAILURE() << "the web server is not installed: run scripts/install-deps";
            return;
        }
        WebServer server(kind, rules, blogFolder);
        std::string output;
        ASSERT_TRUE(server.CheckSyntax(&output)) << output << "\n" << ReadFile(rules);
        ASSERT_TRUE(server.Start(&output)) << output;
        for (const Case& c : cases) {
            const HttpAnswer answer = server.Get(c.request);
            if (c.location.empty()) {
                // An address without a rule must fall through to a plain 404; the location is
                // printed to show which rule caught it by mistake.
                EXPECT_EQ(answer.status, 404) << c.request << " -> " << answer.location;
            } else {
                EXPECT_EQ(answer.status, 301) << c.request;
                EXPECT_EQ(answer.location, c.location) << c.request;
            }
        }
    }

    std::string folder_;
};

// The old addresses of kBlog with their new ones under the prefix p. The other four arguments are
// the new addresses of the tags, which depend on slugs given by the run. Numbers of posts and
// categories carry over, but author 2 leads to author 5, the account that already held the name
// "writer". Unknown posts, tags and authors get no redirect. A comment page leads to "#comments"
// here, since the target is not set to break comments into pages.
std::vector<Case> EveryForm(const std::string& p, const std::string& chinese,
                            const std::string& quoted, const std::string& escaped,
                            const std::string& lineBreak)
{
    // The new post address uses the cid, which equals the old gid: post 1 becomes "/archives/1/"
    // after the prefix.
    const std::string post = p + "/archives/1/";
    return {
        {"/?post=1", post},
        {"/index.php?post=1", post},
        {"/?post=1&from=feed", post},
        {"/post-1.html", post},
        {"/post/1", post},
        {"/1.html", post},
        {"/1", post},
        {"/tech/1.html", post},
        {"/%E6%8A%80%E6%9C%AF/1.html", post},
        {"/hello", post},
        {"/hello.html", post},
        {"/tech/hello.html", post},
        {"/post-1.html/comment-page-2", post + "#comments"},
        {"/?post=1&comment-page=2", post + "#comments"},
        {"/?post=2", p + "/archives/2/"},
        {"/Life/2.html", p + "/archives/2/"},
        {"/?post=99", ""},
        {"/post-99.html", ""},
        {"/99", ""},
        {"/about", p + "/about-1.html"},
        {"/about.html", p + "/about-1.html"},
        {"/?post=3", p + "/about-1.html"},
        {"/post-3.html/comment-page-4", p + "/about-1.html#comments"},
        {"/?post=4", p + "/4.html"},
        {"/?sort=1", p + "/category/tech/"},
        {"/sort/1", p + "/category/tech/"},
        {"/sort/tech", p + "/category/tech/"},
        {"/tech", p + "/category/tech/"},
        {"/sort/1/page/3", p + "/category/tech/3/"},
        {"/tech/page/3", p + "/category/tech/3/"},
        {"/?sort=1&page=3", p + "/category/tech/3/"},
        {"/tech/sub", p + "/category/sub/"},
        {"/?sort=2", p + "/category/Life/"},
        {"/tag/%E4%B8%AD%E6%96%87", chinese},
        {"/?tag=%E4%B8%AD%E6%96%87", chinese},
        {"/?tag=%e4%b8%ad%e6%96%87", chinese},
        {"/tag/%E4%B8%AD%E6%96%87/page/2", chinese + "2/"},
        {"/?tag=%E4%B8%AD%E6%96%87&page=2", chinese + "2/"},
        {"/tag/a%20b%20%22q%22%20'x'", quoted},
        {"/tag/a+b+%22q%22+%27x%27/page/5", quoted + "5/"},
        {"/?tag=a%20b%20%22q%22%20%27x%27", quoted},
        {"/?tag=a+b+%22q%22+%27x%27", quoted},
        {"/?tag=R%26D", escaped},
        {"/tag/R&D", escaped},
        // Its query form is plain text once percent-encoded, so it is kept.
        {"/?tag=bad%0Aname", lineBreak},
        {"/tag/bad%0Aname", ""},
        {"/?tag=nothing", ""},
        {"/author/2", p + "/author/5/"},
        {"/?author=2&page=2", p + "/author/5/2/"},
        {"/author/9", ""},
        {"/record/202401", p + "/2024/01/"},
        {"/?record=20240105", p + "/2024/01/05/"},
        {"/record/20240105/page/2", p + "/2024/01/05/page/2/"},
        {"/?record=202401&page=3", p + "/2024/01/page/3/"},
        {"/page/2", p + "/page/2/"},
        {"/?page=2", p + "/page/2/"},
        {"/?keyword=%E4%BD%A0+x", p + "/search/%E4%BD%A0+x/"},
        {"/?keyword=x&page=2", p + "/search/x/2/"},
        {"/rss.php", p + "/feed/"},
        {"/rss.php?sort=1", p + "/feed/category/tech/"},
        {"/nothing-here", ""},
        {"/", ""},
    };
}

// Checks that the rules for each format send every old form to the same place. The conversion runs
// once, and then each format is written from the same converted blog with "--redirects-only".
TEST_F(RedirectServers, EveryOldFormLeadsToTheNewAddress)
{
    ConvertAndEdit();
    std::vector<Case> cases;
    for (const char* format : {"nginx", "apache"}) {
        const std::string rules = folder_ + "/" + format + ".conf";
        std::string err;
        // The status is 0 although the conversion itself ended with rows not written: writing only
        // the rules does not repeat that result.
        ASSERT_EQ(Cli(Flags({"--redirects-only", "--redirects", format, "--redirects-file", rules}),
                      &err),
                  0)
            << err;
        // The name with a line break cannot go into a rules file and is named.
        EXPECT_THAT(err, HasSubstr("bad\\x0Aname")) << err;
        EXPECT_THAT(err, HasSubstr("个未写入")) << err;
        const std::string p = "/index.php";
        // Stored as the new blog's forms store names: what they refuse made safe.
        cases = EveryForm(p, TagAddress(p, "中文"), TagAddress(p, "a b ＂q＂ 'x'"),
                          TagAddress(p, "R&D"), TagAddress(p, "bad name"));
        if (std::string(format) == "nginx") {
            CheckServer(ServerKind::Nginx, rules, cases);
        } else {
            // The same Apache file is tried in the server's configuration and as .htaccess. Apache
            // matches paths differently in the two places, without the leading slash in .htaccess,
            // so passing in one does not prove the other.
            CheckServer(ServerKind::Apache, rules, cases);
            CheckServer(ServerKind::ApacheHtaccess, rules, cases);
        }
    }
}

// With rewriting on, the new addresses lose "/index.php" and share the old blog's paths. An old
// form can then equal a new address, and a rule for it would redirect a page to itself or hide it.
// So "/4.html" and "/page/2/" must stay, while "/4" and "/page/2" still redirect to them.
TEST_F(RedirectServers, RewrittenAddressesWithCommentPages)
{
    ConvertAndEdit();
    // With comments broken into pages, an old comment page leads to the new page of the same
    // number instead of to "#comments".
    target_->Execute("INSERT INTO typecho_options VALUES ('commentsPageBreak', 0, '1')");
    const std::vector<Case> cases = {
        {"/?post=1", "/archives/1/"},
        {"/post-1.html/comment-page-2", "/archives/1/comment-page-2"},
        {"/hello/comment-page-2", "/archives/1/comment-page-2"},
        {"/?post=1&comment-page=3", "/archives/1/comment-page-3"},
        {"/about.html/comment-page-3", "/about-1.html/comment-page-3"},
        {"/?post=4", "/4.html"},
        // The page without an alias now lives at /4.html itself, which must stay.
        {"/4.html", ""},
        {"/4", "/4.html"},
        {"/page/2", "/page/2/"},
        {"/page/2/", ""},
        {"/tech/page/2", "/category/tech/2/"},
        {"/rss.php", "/feed/"},
    };
    for (const char* format : {"nginx", "apache"}) {
        const std::string rules = folder_ + "/" + format + ".conf";
        std::string err;
        ASSERT_EQ(Cli(Flags({"--redirects-only", "--redirects", format, "--redirects-file", rules,
                             "--target-url-rewrite"}),
                      &err),
                  0)
            << err;
        // The address that stays without a rule has to be named to the user.
        EXPECT_THAT(err, HasSubstr("/4.html")) << err;
        CheckServer(std::string(format) == "nginx" ? ServerKind::Nginx : ServerKind::Apache, rules,
                    cases);
    }
}

// The owner's own permalink settings, as Typecho's form stores them, with rewriting on.
const char kPermalinks[] = R"SQL(
REPLACE INTO typecho_options (name, user, value) VALUES ('rewrite', 0, '1'), ('routingTable', 0,
 '{"post":{"url":"\\/[directory:split:0]\\/[cid:digital].html"},"page":{"url":"\\/pages\\/[slug].html"},
  "category":{"url":"\\/c\\/[slug]\\/"},"category_page":{"url":"\\/c\\/[slug]\\/[page:digital]\\/"},
  "tag":{"url":"\\/t\\/[slug]\\/"},"tag_page":{"url":"\\/t\\/[slug]\\/p[page:digital].html"},
  "index_page":{"url":"\\/pg\\/[page:digital]\\/"}}')
)SQL";

// Covers three things at once: permalinks chosen by the owner, a blog in the folder "/blog", and
// old aliases that collide. No option asks for rewriting here; it comes from the target's own
// settings, so the expected addresses have no "/index.php".
TEST_F(RedirectServers, TheOwnersPermalinksInAFolder)
{
    // These rows go in before the conversion so that they are converted too. The aliases "admin"
    // and "index.php" clash with paths of the new blog, and the two post aliases differ only in
    // letter case, which the rules have to keep apart.
    source_->Execute(R"SQL(
INSERT INTO emlog_sort (sid, sortname, alias, pid, description) VALUES (4, 'Adm', 'admin', 0, ''),
  (5, 'Idx', 'index.php', 0, '');
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias, sortid, type) VALUES
  (5, 'five', 1, '', '', 'Second-Post', -1, 'blog'), (6, 'six', 1, '', '', 'second-post', -1, 'blog')
)SQL");
    ConvertAndEdit();
    // The settings are stored after the conversion, as an owner would change them later; the rules
    // are written from what the target holds at that point.
    target_->Execute(kPermalinks);
    // The tag's address by the slug the run gave it, in the owner's tag form "/t/SLUG/".
    std::string chinese = TagAddress("/blog", "中文");
    // Turns "/blog/tag/SLUG/" into "/blog/t/SLUG/". For the second page, the cases below cut off
    // the final slash and append "/p2.html", which gives "/blog/t/SLUG/p2.html" as in the owner's
    // tag_page form.
    chinese.replace(0, std::string("/blog/tag/").size(), "/blog/t/");
    // Typecho's router builds "/blog" + "/" + "/5.html" for a post without a category.
    const std::vector<Case> cases = {
        {"/blog/?post=1", "/blog/tech/1.html"},
        {"/blog/index.php?post=1", "/blog/tech/1.html"},
        {"/blog/post-1.html", "/blog/tech/1.html"},
        {"/blog/hello", "/blog/tech/1.html"},
        {"/blog/post-1.html/comment-page-2", "/blog/tech/1.html#comments"},
        // The old category form of post 1 is its new address now: Typecho serves it.
        {"/blog/tech/1.html", ""},
        {"/blog/?post=2", "/blog/Life/2.html"},
        {"/blog/about", "/blog/pages/about-1.html"},
        {"/blog/sort/1", "/blog/c/tech/"},
        {"/blog/tech", "/blog/c/tech/"},
        {"/blog/tech/sub", "/blog/c/sub/"},
        // Emlog's paged lists: categories, tags, authors, the home page and archives.
        {"/blog/tech/page/3", "/blog/c/tech/3/"},
        {"/blog/sort/1/page/3", "/blog/c/tech/3/"},
        {"/blog/?sort=1&page=3", "/blog/c/tech/3/"},
        {"/blog/tag/%E4%B8%AD%E6%96%87", chinese},
        {"/blog/tag/%E4%B8%AD%E6%96%87/page/2", chinese.substr(0, chinese.size() - 1) + "/p2.html"},
        {"/blog/?tag=%E4%B8%AD%E6%96%87&page=2",
         chinese.substr(0, chinese.size() - 1) + "/p2.html"},
        {"/blog/author/2/page/4", "/blog/author/5/4/"},
        {"/blog/?author=2&page=4", "/blog/author/5/4/"},
        {"/blog/page/2", "/blog/pg/2/"},
        {"/blog/?page=2", "/blog/pg/2/"},
        {"/blog/record/202401/page/2", "/blog/2024/01/page/2/"},
        {"/blog/rss.php", "/blog/feed/"},
        {"/blog/rss.php?sort=1", "/blog/feed/c/tech/"},
        // Aliases that differ only in letter case lead to their own posts, and no other case
        // of them leads anywhere.
        {"/blog/Second-Post", "/blog/5.html"},
        {"/blog/second-post", "/blog/6.html"},
        {"/blog/SECOND-POST", ""},
        {"/blog/HELLO", ""},
        {"/blog/Second-Post.html", "/blog/5.html"},
        // Typecho's own folder keeps its address; the category is still found by its id.
        {"/blog/admin", ""},
        {"/blog/index.php", ""},
        {"/blog/sort/4", "/blog/c/admin/"},
        // Outside the blog's folder nothing changes.
        {"/post-1.html", ""},
        {"/?post=1", ""},
        {"/tech", ""},
    };
    for (const char* format : {"nginx", "apache"}) {
        const std::string rules = folder_ + "/" + format + ".conf";
        std::string err;
        ASSERT_EQ(Cli(Flags({"--redirects-only", "--redirects", format, "--redirects-file", rules,
                             "--redirects-base", "/blog"}),
                      &err),
                  0)
            << err;
        // Both old category addresses that the new blog needs for itself must be named; those
        // categories remain reachable by number, as the case for "/blog/sort/4" shows.
        EXPECT_THAT(err, HasSubstr("/blog/admin")) << err;
        EXPECT_THAT(err, HasSubstr("“/blog/index.php”")) << err;
        if (std::string(format) == "nginx") {
            CheckServer(ServerKind::Nginx, rules, cases);
        } else {
            CheckServer(ServerKind::Apache, rules, cases);
            // Only the .htaccess form is told the folder, as the file then belongs to "/blog" and
            // not to the whole site.
            CheckServer(ServerKind::ApacheHtaccess, rules, cases, "/blog");
        }
    }
    std::string err;
    // A base without its leading slash is refused as wrong usage, with a status different from a
    // failure to write the rules.
    EXPECT_EQ(Cli(Flags({"--redirects-only", "--redirects", "nginx", "--redirects-file",
                         folder_ + "/x.conf", "--redirects-base", "blog"}),
                  &err),
              cli::kExitUsage)
        << err;
}

// Tries both moments at which rules can be written: at the end of a conversion, and later on their
// own. The second must leave alone everything but the rules file.
TEST_F(RedirectServers, RulesAfterTheRunAndOnlyTheRulesLater)
{
    const std::string rules = folder_ + "/after-run.conf";
    std::string err;
    // The run's own status wins: the rules were written, yet the account that was not written
    // still decides the exit status.
    ASSERT_EQ(Cli(Flags({"--redirects", "nginx", "--redirects-file", rules}), &err),
              cli::kExitRowsNotWritten) // the writer's account, as above
        << err;
    EXPECT_THAT(err, HasSubstr("重定向规则已写入 " + rules)) << err;
    // One request is enough here, as it only shows that the file written after the run is complete
    // and in force.
    CheckServer(ServerKind::Nginx, rules, {{"/post-1.html", "/index.php/archives/1/"}});

    // Only the rules: the log stays as the run left it and neither database changes.
    std::ofstream(LogPath(), std::ios::trunc) << "the run's log\n";
    // The target's state and the source's posts are taken before the second call and compared
    // after it, to prove that it only reads.
    const Rows before = TargetState();
    const Rows sourceBefore = source_->Query("SELECT gid, alias FROM emlog_blog ORDER BY gid");
    // Writes the Apache rules to the path that still holds the nginx ones. The checks on the start
    // of the file and on "RewriteEngine On" show that the old text was replaced.
    ASSERT_EQ(
        Cli(Flags({"--redirects-only", "--redirects", "apache", "--redirects-file", rules}), &err),
        0)
        << err;
    EXPECT_EQ(LogText(), "the run's log\n");
    EXPECT_EQ(TargetState(), before);
    EXPECT_EQ(source_->Query("SELECT gid, alias FROM emlog_blog ORDER BY gid"), sourceBefore);
    EXPECT_THAT(ReadFile(rules), StartsWith("# Old Emlog addresses"));
    EXPECT_THAT(ReadFile(rules), HasSubstr("\nRewriteEngine On\n"));
}

// Nothing has been converted here: the first call fails on the folder that does not exist, the
// second on the dropped table. Both end with the status kept for the rules, and the message tells
// which of the two happened.
TEST_F(RedirectServers, FailuresEndWithTheirOwnStatus)
{
    std::string err;
    EXPECT_EQ(Cli(Flags({"--redirects-only", "--redirects", "nginx", "--redirects-file",
                         folder_ + "/missing/r.conf"}),
                  &err),
              cli::kExitRedirectsFailed);
    EXPECT_THAT(err, HasSubstr("无法写入重定向规则文件 " + folder_ + "/missing/r.conf")) << err;

    // A target without the converted tables.
    target_->Execute("DROP TABLE typecho_contents");
    EXPECT_EQ(Cli(Flags({"--redirects-only", "--redirects", "nginx", "--redirects-file",
                         folder_ + "/r.conf"}),
                  &err),
              cli::kExitRedirectsFailed);
    EXPECT_THAT(err, HasSubstr("读取表typecho_contents出错")) << err;
    // A failure while reading the target must not leave a partial rules file that a server could
    // load.
    EXPECT_FALSE(FileExists(folder_ + "/r.conf"));
}

/// Names that a config reader or a regular expression would take as syntax, as old paths
/// (decoded) and as slugs, loaded into both servers.
TEST(RedirectRulesOnServers, HostileNamesStayText)
{
    // Each name holds something with a meaning in nginx, in Apache or in a regular expression: ";"
    // and braces, quotes, "$1", "#", "%{QUERY_STRING}". "percent%41" would turn into "percentA" if
    // it were decoded once too often, and "tab\\ttext" holds a backslash and a "t", not a tab.
    const std::vector<std::string> names = {
        "semi;colon",  "brace{1}",  "quote\"d",   "back\\slash", "dollar$1",
        "percent%41",  "hash#tag",  "space d",    "it's",        "(paren)|alt*",
        "caret^dot.+", "中文 标签", "tab\\ttext", "include x",   "~tilde",
        "question?x",  "amp&lt;",   "`tick`",     "end$",        "%{QUERY_STRING}",
    };
    // The map is filled by hand, without a database, so that names reach the rule writers exactly
    // as given here.
    RedirectMap map;
    std::vector<Case> cases;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string address = "/index.php/tag/" + PercentEncode(names[i]) + "/";
        // A path rule holds the old path decoded, as servers compare it, while the query rule
        // below holds its value percent-encoded, as it arrives in the request.
        map.rules.push_back(
            RedirectRule{"/tag/" + names[i], "", address, RedirectKind::List, names[i], {}});
        map.rules.push_back(RedirectRule{
            "/", "tag=" + PercentEncode(names[i]), address, RedirectKind::List, names[i], {}});
        cases.push_back({"/tag/" + PercentEncode(names[i]), address});
        // No rule is added for the pages: a List rule has to cover them itself, so page 7 must
        // lead to the name's address followed by "7/".
        cases.push_back({"/tag/" + PercentEncode(names[i]) + "/page/7", address + "7/"});
        cases.push_back({"/?tag=" + PercentEncode(names[i]), address});
    }
    // A prefix of a name must not match the whole name, nor the name a longer one.
    cases.push_back({"/tag/semi", ""});
    // The first of these two requests is shorter than a known name, the second is "semi;colon"
    // with one letter more. Both must miss, which shows that the whole name is compared.
    cases.push_back({"/tag/semi%3Bcolonx", ""});
    // Long keys need larger hash buckets than nginx's defaults.
    for (int i = 0; i < 3000; ++i) {
        // Makes names of 141 to 144 characters, so the longest path, with "/tag/" before it, has
        // 149. Together with the 40 rules above the map holds 3040.
        const std::string name = std::string(140, 'k') + std::to_string(i);
        map.rules.push_back(RedirectRule{
            "/tag/" + name, "", "/index.php/tag/" + name + "/", RedirectKind::List, name, {}});
    }
    // Asking for the last name added shows that the long list was loaded to its end.
    cases.push_back({"/tag/" + std::string(140, 'k') + "2999",
                     "/index.php/tag/" + std::string(140, 'k') + "2999/"});

    const std::string folder = MakeTemporaryFolder("larchway-hostile");
    for (const ServerKind kind : {ServerKind::Nginx, ServerKind::Apache}) {
        if (!WebServer::Installed(kind)) {
            ADD_FAILURE() << "the web server is not installed: run scripts/install-deps";
            // Goes on to the next server, so that one missing server does not hide the results of
            // the other.
            continue;
        }
        const RulesText rules = kind == ServerKind::Nginx ? NginxRules(map) : ApacheRules(map);
        // No name may be left out as unwritable. The message is built only when the check fails,
        // so front() is never called on an empty list.
        EXPECT_TRUE(rules.leftOut.empty()) << rules.leftOut.front();
        const std::string file = folder + "/rules.conf";
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the server reads it.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << rules.text;
        WebServer server(kind, file);
        std::string output;
        ASSERT_TRUE(server.CheckSyntax(&output)) << output;
        ASSERT_TRUE(server.Start(&output)) << output;
        for (const Case& c : cases) {
            const HttpAnswer answer = server.Get(c.request);
            // Status and location are compared separately: a 404 must also come without a
            // Location, and a 301 must carry the exact encoded address.
            EXPECT_EQ(answer.status, c.location.empty() ? 404 : 301) << c.request;
            EXPECT_EQ(answer.location, c.location) << c.request;
        }
    }
    RemoveFolder(folder);
}

} // namespace
} // namespace larchway::test
