// The rules behind the site step that need no database: zone offsets, URL rewrites,
// attachment paths and texts, escaping, groups.
#include "engine/base/HtmlEscape.h"
#include "engine/base/TimezoneOffset.h"
#include "engine/convert/AttachmentWriter.h"
#include "engine/convert/SiteSettingsWriter.h"
#include "engine/convert/UserWriter.h"
#include "engine/model/UrlRewrite.h"

#include <gtest/gtest.h>

namespace larchway {
namespace {

// 2024-01-15 12:00 UTC and 2024-07-15 12:00 UTC; 2040-07-15 12:00 UTC lies after every
// transition a zone file lists, where its footer rule holds.
constexpr std::int64_t kJanuary2024 = 1705320000;
constexpr std::int64_t kJuly2024 = 1721044800;
constexpr std::int64_t kJuly2040 = 2225966400;
// 2041-01-15 12:00 UTC, 184 days after kJuly2040. The pair puts a zone's footer rule to the test
// in both halves of the year.
constexpr std::int64_t kJanuary2041 = 2241864000;

// One lookup: the offset is in seconds east of UTC and holds at the given moment, not for the zone
// in general. Berlin in July is 2 * 3600 = 7200 and in January 3600.
struct ZoneCase
{
    const char* zone;
    std::int64_t when;
    long offset;
};

TEST(ZoneOffsetAt, ReadsTheSystemZoneDatabaseInBothSeasons)
{
    // The zones cover different shapes of rule. Shanghai and Kolkata keep one offset, and
    // Kolkata's 19800 is 5.5 hours, so whole hours are not enough. Sydney has its daylight time in
    // January (39600) and standard time in July (36000), so a rule whose daylight period runs
    // across the new year has to work as well.
    const ZoneCase cases[] = {
        {"Asia/Shanghai", kJanuary2024, 28800},
        {"Asia/Shanghai", kJuly2040, 28800},
        {"America/New_York", kJanuary2024, -18000},
        {"America/New_York", kJuly2024, -14400},
        {"America/New_York", kJuly2040, -14400},
        {"America/New_York", kJanuary2041, -18000},
        {"Europe/Berlin", kJuly2040, 7200},
        {"Europe/Berlin", kJanuary2041, 3600},
        {"Australia/Sydney", kJanuary2024, 39600},
        {"Australia/Sydney", kJuly2040, 36000},
        {"Australia/Sydney", kJanuary2041, 39600},
        {"Asia/Kolkata", kJuly2024, 19800},
        {"UTC", kJuly2024, 0},
    };
    for (const ZoneCase& c : cases)
        EXPECT_EQ(ZoneOffsetAt(c.zone, c.when), c.offset) << c.zone << " at " << c.when;
}

TEST(ZoneOffsetAt, RefusesNamesThatAreNotZonesOrLeaveTheFolder)
{
    // A name must be refused by its form, not just because no file is found: "Asia/../Asia/Tokyo"
    // and "Asia//Tokyo" would both lead the file system to an existing zone. "Asia" is a folder,
    // and the blanks in the last two names must not be trimmed or skipped.
    for (const char* name :
         {"", "../../etc/passwd", "/etc/localtime", "Asia/../Asia/Tokyo", "Asia//Tokyo", "Asia/",
          ".hidden", "Mars/Olympus", "Asia", "Asia/Shanghai ", "Asia/Shang hai",
          // a file of the zone folder that holds no zone
          "leapseconds"})
        EXPECT_FALSE(ZoneOffsetAt(name, kJuly2024)) << name;
}

TEST(PosixTzOffsetAt, FollowsTheRuleOnEachSideOfItsTransitions)
{
    const struct
    {
        // A POSIX TZ string. Its sign runs opposite to the offsets here, as it counts hours west
        // of UTC: "CST-8" gives +28800 and "EST5" gives -18000.
        const char* rule;
        // Seconds since 1970 in UTC. The rule's own switching times are local, so they must be
        // converted with the offset in force just before each switch.
        std::int64_t when;
        long offset;
    } cases[] = {
        {"CST-8", kJuly2024, 28800},
        {"<+0330>-3:30", kJuly2024, 12600},
        {"EST5EDT,M3.2.0,M11.1.0", kJanuary2024, -18000},
        {"EST5EDT,M3.2.0,M11.1.0", kJuly2024, -14400},
        // 2024-03-10 02:00 EST is 07:00 UTC: a second before and at it.
        {"EST5EDT,M3.2.0,M11.1.0", 1710054000 - 1, -18000},
        {"EST5EDT,M3.2.0,M11.1.0", 1710054000, -14400},
        // The last Sunday of October 2024, 03:00 CEST = 01:00 UTC.
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1729990800 - 1, 7200},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1729990800, 3600},
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", kJanuary2024, 39600},
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", kJuly2024, 36000},
        {"XST3XDT,J60,J300", kJuly2024, -7200},
        {"XST3XDT,59,299", kJuly2024, -7200},
    };
    // M3.2.0 is the second Sunday of March, and week 5 means the last one of the month. J60 counts
    // days from 1 and leaves out 29 February, so it is 1 March in every year; a plain 59 counts
    // from 0 and includes it, so it is 29 February in 2024. Daylight time without an offset of its
    // own is one hour ahead of standard time, which makes XST3XDT -3 + 1 = -2 hours, or -7200, in
    // July.
    for (const auto& c : cases)
        EXPECT_EQ(PosixTzOffsetAt(c.rule, c.when), c.offset) << c.rule << " at " << c.when;
    // Each of these lacks a part or leaves a range: no text, no zone name, no offset, a start of
    // daylight time without its end, and month 13. They must give no result, as an offset of 0
    // would pass for UTC.
    for (const char* broken : {"", "8", "CST", "EST5EDT,M3.2.0", "EST5EDT,M13.2.0,M11.1.0"})
        EXPECT_FALSE(PosixTzOffsetAt(broken, kJuly2024)) << broken;
}

TEST(TimezoneSeconds, TakesHoursOrAZoneName)
{
    // A number is taken as hours times 3600, with a sign and a fraction allowed: 5.75 * 3600 =
    // 20700.
    EXPECT_EQ(TimezoneSeconds("8", kJuly2024), 28800);
    EXPECT_EQ(TimezoneSeconds("-5", kJuly2024), -18000);
    EXPECT_EQ(TimezoneSeconds("5.5", kJuly2024), 19800);
    EXPECT_EQ(TimezoneSeconds("+5.75", kJuly2024), 20700);
    EXPECT_EQ(TimezoneSeconds("0", kJuly2024), 0);
    // For a zone name the moment decides: New York gives -14400 in July, where January would give
    // -18000.
    EXPECT_EQ(TimezoneSeconds("America/New_York", kJuly2024), -14400);
    // 15 and -13 are well-formed numbers but outside the accepted hours. "5." and ".5" show that a
    // decimal point needs digits on both sides, and "8h" that nothing may follow the number.
    for (const char* bad : {"", "15", "-13", "8h", "5.", ".5", "Nowhere/City"})
        EXPECT_FALSE(TimezoneSeconds(bad, kJuly2024)) << bad;
}

TEST(UrlRewriter, ReplacesEveryOccurrenceInTextsAndOnlyTheStartOfPaths)
{
    UrlRewriteRule rule;
    // The rule is split at its first equals sign, so the new address can hold further ones, here
    // in "x=y", while the old address cannot.
    ASSERT_TRUE(ParseUrlRewriteRule("http://a.example/=https://b.example/x=y/", rule));
    EXPECT_EQ(rule.from, "http://a.example/");
    EXPECT_EQ(rule.to, "https://b.example/x=y/");
    UrlRewriter rewriter({rule, {"b.example", "c.example"}, {"/content/", "/usr/"}});

    // Rules go in order, so a later rule sees what an earlier one made.
    EXPECT_EQ(rewriter.RewriteText("http://a.example/1 http://a.example/http://a.example/"),
              "https://c.example/x=y/1 https://c.example/x=y/https://c.example/x=y/");
    EXPECT_EQ(rewriter.RewriteText("nothing here"), "nothing here");
    EXPECT_EQ(rewriter.RewritePath("/content/uploadfile/a.jpg"), "/usr/uploadfile/a.jpg");
    // "/content/" does occur here, but not at the start, so the path stays as it is. In a text the
    // same rule would apply anywhere.
    EXPECT_EQ(rewriter.RewritePath("/x/content/a.jpg"), "/x/content/a.jpg");

    // An empty old address is refused, as there would be nothing to search for. An empty new
    // address is accepted below and removes the old one from the text.
    EXPECT_FALSE(ParseUrlRewriteRule("=new", rule));
    EXPECT_FALSE(ParseUrlRewriteRule("no-equals", rule));
    EXPECT_TRUE(ParseUrlRewriteRule("old=", rule));
    EXPECT_EQ(rule.to, "");
}

TEST(AttachmentSitePath, PointsAtTheOriginalFileBelowTheSiteRoot)
{
    // The path is cut so that it starts at "/content/uploadfile/", whatever leads up to it: "../",
    // nothing, or a server folder. The "thum-" mark is dropped from the file name. Other paths
    // only have their leading "../" or "./" turned into "/", and a full web address is kept
    // unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"../content/uploadfile/202401/ab12.jpg", "/content/uploadfile/202401/ab12.jpg"},
        {"../content/uploadfile/202401/thum-ab12.jpg", "/content/uploadfile/202401/ab12.jpg"},
        {"content/uploadfile/201405/x.zip", "/content/uploadfile/201405/x.zip"},
        {"/var/www/blog/content/uploadfile/1/y.png", "/content/uploadfile/1/y.png"},
        {"../other/place/z.txt", "/other/place/z.txt"},
        {"./a.txt", "/a.txt"},
        {"https://cdn.example.org/a.png", "https://cdn.example.org/a.png"},
    };
    for (const auto& [emlog, typecho] : cases)
        EXPECT_EQ(AttachmentSitePath(emlog), typecho) << emlog;
}

// Uploads that Emlog did not tie to a post belong to the first post whose text shows them,
// by the original's address or its thumbnail's, in HTML or Markdown.
TEST(UploadUses, FindsTheWrittenPostOfTheLowestIdThatShowsAFile)
{
    // The posts are added out of order on purpose, since the result must depend on their ids and
    // not on the order of the calls.
    UploadUses uses;
    uses.AddPost("12",
                 R"(<img src="http://old.example.com/content/uploadfile/202401/thum-ab.jpg">)");
    // A second host and a "/blog" folder before the path show that only the part from
    // "content/uploadfile/" on identifies a file. The query after ".pdf", like the "#top" in the
    // next post, must not become part of the name.
    uses.AddPost("9", "![x](https://old.example.com/blog/content/uploadfile/202401/ab.jpg) and "
                      "[doc](/content/uploadfile/202402/cd.pdf?download=1)");
    uses.AddPost("3", "no upload; content/uploadfile/202403/ef.png#top");
    uses.AddPost("30", "content/uploadfile/202403/ef.png");

    // Post 12 shows the thumbnail and post 9 the original, and both count as uses of ab.jpg. Ids
    // are compared as numbers: as texts, "12" would come before "9".
    EXPECT_EQ(uses.FirstPostShowing("/content/uploadfile/202401/ab.jpg"), "9");
    EXPECT_EQ(uses.FirstPostShowing("/content/uploadfile/202402/cd.pdf"), "9");
    EXPECT_EQ(uses.FirstPostShowing("/content/uploadfile/202403/ef.png"), "3");
    // An upload that no post shows gives an empty id rather than an error, and so does an object
    // without posts.
    EXPECT_EQ(uses.FirstPostShowing("/content/uploadfile/202401/gh.jpg"), "");
    EXPECT_EQ(UploadUses().FirstPostShowing("/content/uploadfile/202401/ab.jpg"), "");
}

TEST(AttachmentJson, EscapesTextAndNamesTheTypeByTheExtension)
{
    SiteAttachment attachment;
    attachment.fileName = "a \"b\"\\c\t.JPEG";
    // A size that is not wholly a number becomes 0, not its leading 12, and an empty MIME type
    // becomes application/octet-stream. The JSON keeps a valid number and a type even for such
    // rows.
    attachment.fileSize = "12x";
    attachment.mimeType = "";
    EXPECT_EQ(
        AttachmentJson(attachment, "/content/uploadfile/1/a.jpeg"),
        R"({"name":"a \"b\"\\c\u0009.JPEG","path":"/content/uploadfile/1/a.jpeg","size":0,"type":"jpeg","mime":"application/octet-stream"})");
    attachment.fileName = "no extension";
    attachment.fileSize = "7";
    attachment.mimeType = "text/plain";
    EXPECT_EQ(
        AttachmentJson(attachment, "/content/uploadfile/1/b.TXT"),
        R"({"name":"no extension","path":"/content/uploadfile/1/b.TXT","size":7,"type":"txt","mime":"text/plain"})");
}

// Reduces a plan to names and values in the plan's own order. The comparisons below are between
// vectors, so they fail on a changed order as well as on a missing or extra setting.
std::vector<std::pair<std::string, std::string>> Planned(const SettingsPlan& plan)
{
    std::vector<std::pair<std::string, std::string>> settings;
    for (const SiteSetting& setting : plan.settings)
        settings.emplace_back(setting.name, setting.value);
    return settings;
}

// Emlog's comment settings as Typecho's: what held new comments, their order and paging,
// avatars, the sidebar list and the wait between two comments stay as the owner set them.
TEST(PlanSiteSettings, CarriesTheCommentSettingsThatTypechoHasToo)
{
    SiteSnapshot site;
    site.options = {{"ischkcomment", "y"},     {"comment_order", "newer"}, {"comment_paging", "y"},
                    {"comment_pnum", "15"},    {"isgravatar", "n"},        {"index_comnum", "8"},
                    {"comment_interval", "30"}};
    const SettingsPlan plan = PlanSiteSettings(site, "typecho_", kJanuary2024);
    // One Emlog option can become two settings: comment_interval 30 both turns the check on and
    // sets the 30 seconds. "newer" becomes DESC, while commentsPageDisplay is "first" for either
    // order.
    EXPECT_EQ(Planned(plan),
              (std::vector<std::pair<std::string, std::string>>{{"commentsRequireModeration", "1"},
                                                                {"commentsPageBreak", "1"},
                                                                {"commentsAvatar", "0"},
                                                                {"commentsPageDisplay", "first"},
                                                                {"commentsOrder", "DESC"},
                                                                {"commentsPageSize", "15"},
                                                                {"commentsListSize", "8"},
                                                                {"commentsPostIntervalEnable", "1"},
                                                                {"commentsPostInterval", "30"}}));
    EXPECT_TRUE(plan.failures.empty());

    // Emlog reads anything but y as off and anything but newer as oldest first; a wait of 0
    // turns the check off; a count that is not one is logged and Typecho's value kept.
    site.options = {{"ischkcomment", "n"}, {"comment_order", "older"}, {"comment_paging", ""},
                    {"comment_pnum", "0"}, {"index_comnum", "x"},      {"comment_interval", "0"}};
    // The assignment replaced all options, so isgravatar is absent now and commentsAvatar is not
    // planned at all. Absent differs from empty: comment_paging is there with an empty value and
    // plans a 0.
    const SettingsPlan other = PlanSiteSettings(site, "typecho_", kJanuary2024);
    EXPECT_EQ(Planned(other), (std::vector<std::pair<std::string, std::string>>{
                                  {"commentsRequireModeration", "0"},
                                  {"commentsPageBreak", "0"},
                                  {"commentsPageDisplay", "first"},
                                  {"commentsOrder", "ASC"},
                                  {"commentsPostIntervalEnable", "0"}}));
    // The prefix passed to PlanSiteSettings appears in the messages as part of the table name.
    // Each message names the setting, the source option and its value, and ends its own line.
    EXPECT_EQ(
        other.failures,
        (std::vector<std::string>{
            "站点设置commentsPageSize未能写入表typecho_options：源博客的设置comment_pnum的值“0”"
            "不是有效的数目\n",
            "站点设置commentsListSize未能写入表typecho_options：源博客的设置index_comnum的值“x”"
            "不是有效的数目\n"}));

    // A blog without these options leaves Typecho's.
    site.options = {{"blogname", "Blog"}};
    EXPECT_EQ(Planned(PlanSiteSettings(site, "typecho_", kJanuary2024)),
              (std::vector<std::pair<std::string, std::string>>{{"title", "Blog"}}));
}

TEST(HtmlEscape, EscapesTheFiveCharactersLikePhp)
{
    // The single quote becomes &#039; with the leading zero, as PHP's htmlspecialchars writes it
    // for HTML 4.01; a shorter form would differ from text that PHP escaped.
    EXPECT_EQ(EscapeHtml(R"(Tom & "Jerry's" <b>)"), "Tom &amp; &quot;Jerry&#039;s&quot; &lt;b&gt;");
    // An ampersand is escaped even where it already begins an entity, so escaping must happen
    // exactly once for each text.
    EXPECT_EQ(EscapeHtml("博客 &amp;"), "博客 &amp;amp;");
}

TEST(TypechoGroup, MapsEveryEmlogRole)
{
    // EXPECT_STREQ compares the characters; EXPECT_EQ on C strings would compare their addresses.
    EXPECT_STREQ(TypechoGroup("admin"), "administrator");
    EXPECT_STREQ(TypechoGroup("editor"), "editor");
    EXPECT_STREQ(TypechoGroup("writer"), "contributor");
    EXPECT_STREQ(TypechoGroup("visitor"), "subscriber");
    // A role that is not known ends in the same group as a visitor, so it does not gain an
    // editor's or administrator's rights.
    EXPECT_STREQ(TypechoGroup("anything else"), "subscriber");
}

} // namespace
} // namespace larchway
