// The rule writers' escaping, without a server: every name must come out as text of its
// format, and what cannot is left out by name.
#include "engine/redirect/RedirectRoutes.h"
#include "engine/redirect/RedirectRules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>

namespace larchway {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Compares encoded strings, route addresses and finished rule text with exact expected values. The
// small pieces come first: percent and form encoding, regex literals, route addresses and the
// stored routing table. The later tests fill a RedirectMap by hand, pass it to NginxRules and
// ApacheRules, and look at the text, the count of rules written and the list of names left out.
// Both writers take the same map, so a rule about what may be carried is checked on both at once.
TEST(RedirectText, EncodingsFollowPhp)
{
    struct Case
    {
        std::string text, raw, form;
    };
    // The two encoders differ in two rows: a space is %20 or '+', and '~' stays or becomes %7E.
    // '中' is three UTF-8 bytes, hence three escapes.
    const std::vector<Case> cases = {
        {"a b", "a%20b", "a+b"},
        {"中", "%E4%B8%AD", "%E4%B8%AD"},
        {"~-._", "~-._", "%7E-._"},
        {"a+b/c?d#e%f", "a%2Bb%2Fc%3Fd%23e%25f", "a%2Bb%2Fc%3Fd%23e%25f"},
        {"\"'$;{}\\", "%22%27%24%3B%7B%7D%5C", "%22%27%24%3B%7B%7D%5C"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PercentEncode(c.text), c.raw) << c.text;
        EXPECT_EQ(FormEncode(c.text), c.form) << c.text;
        // Only the raw form is decoded back. The form "a+b" would not return to "a b", because the
        // decoder leaves '+' alone.
        EXPECT_EQ(PercentDecode(c.raw), c.text) << c.raw;
    }
    // A broken escape stays as it is, and '+' is not a space in a path.
    EXPECT_EQ(PercentDecode("%4%zz+%4"), "%4%zz+%4");
}

TEST(RedirectText, RegexLiteralKeepsOnlyLettersAndDigits)
{
    EXPECT_EQ(RegexLiteral("ab9"), "ab9");
    // Other bytes become \x and two uppercase hex digits, so '.' (byte 2E) is matched as a dot and
    // cannot act as a wildcard.
    EXPECT_EQ(RegexLiteral("a.b"), "a\\x2Eb");
    // A multibyte character is escaped byte by byte, not as one code point.
    EXPECT_EQ(RegexLiteral("中"), "\\xE4\\xB8\\xAD");
    EXPECT_EQ(RegexLiteral("\" \\$"), "\\x22\\x20\\x5C\\x24");
}

TEST(RedirectRoutes, AddressesAreBuiltAsTypechosRouterBuildsThem)
{
    // There is no "category" here on purpose: a placeholder without a value comes out as
    // {category}. The slug is already encoded and goes in unchanged, so %20 does not turn into
    // %2520.
    const std::map<std::string, std::string> values = {{"cid", "7"}, {"slug", "a%20b"}};
    struct Case
    {
        // The part after ':' in [cid:digital] is dropped, and a '[' that is never closed stays as
        // text. Doubled slashes are replaced in one pass: "///" holds one pair and one more '/',
        // so it shrinks to "//", not to '/'.
        std::string pattern, prefix, address;
    } const cases[] = {
        {"/archives/[cid:digital]/", "/index.php", "/index.php/archives/7/"},
        {"/[category]/[slug].html", "", "/{category}/a%20b.html"},
        // The prefix loses its trailing '/', the path its leading ones, and "//" becomes '/'.
        {"//x//[slug]", "/blog/", "/blog/x/a%20b"},
        {"/x///y", "", "/x//y"},
        {"[cid]", "/p", "/p/7"},
        {"/open[cid", "", "/open[cid"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RouteAddress(c.pattern, values, c.prefix), c.address) << c.pattern;
}

TEST(RedirectRoutes, StoredTablesAreReadOrRefused)
{
    RoutePatterns patterns = DefaultRoutePatterns();
    ASSERT_TRUE(ReadRoutingTable(
        R"({"post":{"url":"\/\u4e2d\/\ud83d\ude00\/[cid]","regx":"|^\\\/x|"},"page":[1,true,null]})",
        patterns));
    EXPECT_EQ(patterns["post"], "/中/😀/[cid]");
    EXPECT_EQ(patterns["page"], "/[slug].html"); // not a route with a url: the default stays
    // The inputs are empty text, an unclosed object, a string cut off, extra text after a complete
    // object, and two values in PHP's serialize form, which is not JSON.
    for (const char* broken : {"", "{", R"({"post":{"url":"\/x)", R"({"post":1}x)",
                               "a:1:{s:4:\"post\";a:1:{s:3:\"url\";s:9:\"/x\";}}", "b:0;"}) {
        // A fresh copy for each input shows whether a refused table changed the map before the
        // reader gave up.
        RoutePatterns kept = DefaultRoutePatterns();
        EXPECT_FALSE(ReadRoutingTable(broken, kept)) << broken;
        EXPECT_EQ(kept, DefaultRoutePatterns()) << broken;
    }
}

// Builds a rule with a fixed label, whose curly quotes and non-ASCII letters also pass through the
// writers. The last member starts empty; a test that needs a page address sets it afterwards.
RedirectRule Rule(std::string oldPath, std::string oldQuery, std::string newPath,
                  RedirectKind kind = RedirectKind::List)
{
    return RedirectRule{
        std::move(oldPath), std::move(oldQuery), std::move(newPath), kind, "标签“x”", {}};
}

// getline drops the line ends, and a final newline adds no empty element. Blank lines inside the
// text are kept, so indexes match the written lines.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(RedirectRules, WhatCannotBeCarriedIsLeftOutByName)
{
    RedirectMap map;
    // Names already left out when the map was made come first in the writers' own lists.
    map.leftOut.push_back("from the map\x1B[2J");
    // Only the first rule can be written. The others have a control character in the old path, a
    // quote, space or '$' in the target, or an old path without a leading '/'. Six refusals and
    // the name from the map make seven.
    map.rules = {
        Rule("/tag/ok", "", "/index.php/tag/ok/"),
        Rule("/tag/line\nbreak", "", "/index.php/tag/x/"),
        Rule("/tag/bell\x07", "", "/index.php/tag/x/"),
        Rule("/tag/quote", "", "/index.php/tag/\"x\"/"),
        Rule("/tag/space", "", "/index.php/tag/a b/"),
        Rule("/tag/dollar", "", "/index.php/tag/$host/"),
        Rule("relative", "", "/index.php/tag/x/"),
    };
    for (const RulesText& rules : {NginxRules(map), ApacheRules(map)}) {
        EXPECT_EQ(rules.written, 1u);
        ASSERT_EQ(rules.leftOut.size(), 7u);
        // A terminal's escape sequence in a name is shown, not obeyed.
        EXPECT_EQ(rules.leftOut[0], "from the map\\x1B[2J");
        EXPECT_THAT(rules.leftOut[1], HasSubstr("/tag/line\\x0Abreak"));
        EXPECT_THAT(rules.leftOut[2], HasSubstr("/tag/bell\\x07"));
        EXPECT_THAT(rules.leftOut[3], HasSubstr("/index.php/tag/\"x\"/"));
        // A refused rule must leave no trace in the text: a raw line break would start a new line
        // in the configuration, and nginx would expand $host as a variable.
        EXPECT_THAT(rules.text, ::testing::Not(HasSubstr("/tag/line")));
        EXPECT_THAT(rules.text, ::testing::Not(HasSubstr("$host")));
    }
}

TEST(RedirectRules, NginxQuotesKeysAndKeepsCaseTwinsApart)
{
    RedirectMap map;
    map.rules = {
        Rule("/tag/a\"b\\c", "", "/index.php/tag/a%22b%5Cc/"),
        Rule("/tag/Abc", "", "/index.php/tag/Abc/"),
        Rule("/tag/abc", "", "/index.php/tag/abc/"),
        Rule("/", "tag=%E4%B8%AD", "/index.php/tag/%E4%B8%AD/"),
        Rule("/rss.php", "sort=3", "/index.php/feed/category/x/", RedirectKind::Fixed),
    };
    // {page} splits this address in two, ".../p" and ".html", which the value holds with a '|'
    // between them.
    map.rules[0].pagedPath = "/index.php/tag/a%22b%5Cc/p{page}.html";
    const RulesText rules = NginxRules(map);
    // A path carries its exact self for the case check; a list its page address around K.
    EXPECT_THAT(rules.text, HasSubstr("\n    \"/tag/a\\\"b\\\\c\" \"L/index.php/tag/a%22b%5Cc/|"
                                      "/index.php/tag/a%22b%5Cc/p|.html E/tag/a\\\"b\\\\c\";\n"));
    // With no page address of its own, a list gets its target, the page number and '/'. An old
    // path of "/" with a query is keyed by '?' and the query alone, and the value ends in A, where
    // a path entry has E and its path.
    EXPECT_THAT(rules.text, HasSubstr("\n    \"?tag=%E4%B8%AD\" \"L/index.php/tag/%E4%B8%AD/|"
                                      "/index.php/tag/%E4%B8%AD/|/ A\";\n"));
    // A Fixed rule is marked F instead of L, and its key keeps the path before the query.
    EXPECT_THAT(rules.text, HasSubstr("\n    \"/rss.php?sort=3\" \"F/index.php/feed/category/x/|"
                                      "/index.php/feed/category/x/|/ A\";\n"));
    // Twins in letter case are case-sensitive expressions, never hashed strings.
    EXPECT_THAT(rules.text, HasSubstr("\n    \"~^\\\\x2Ftag\\\\x2FAbc$\" \"L/index.php/tag/Abc/|"));
    // An nginx map compares plain strings without regard to case, so "/tag/Abc" and "/tag/abc"
    // would be one key. The backslashes are doubled in the file because nginx takes one level away
    // inside quotes.
    EXPECT_THAT(rules.text, HasSubstr("\n    \"~^\\\\x2Ftag\\\\x2Fabc$\" \"L/index.php/tag/abc/|"));
    EXPECT_THAT(rules.text, Not(HasSubstr("\n    \"/tag/abc\"")));
    EXPECT_THAT(rules.text, Not(HasSubstr("\n    \"/tag/Abc\"")));
    // front() is reached only on failure, when the list has an element.
    EXPECT_TRUE(rules.leftOut.empty()) << rules.leftOut.front();
    EXPECT_EQ(rules.written, 5u);
}

TEST(RedirectRules, GeneralFormsFollowTheTargetsAddresses)
{
    RedirectMap map;
    map.general = GeneralAddressesOf(DefaultRoutePatterns(), "/blog");
    // {keywords} becomes a capture: $1 in nginx, where key and capture are one expression, and %1
    // in Apache, where the query is matched by a RewriteCond.
    map.general.search = "/blog/find/{keywords}.html";
    // The quotes make this address impossible to write, so both day forms must land in leftOut.
    map.general.day = "/blog/{year}/{month}/{day}/\"x\"/";
    map.oldBase = "/blog";
    const RulesText nginx = NginxRules(map);
    EXPECT_THAT(nginx.text, HasSubstr("\"~^\\x2Fblog/page/([0-9]+)\\?\" \"/blog/page/$1/\";"));
    // The value is captured in its encoded form and must end at '&' or at the end of the query.
    EXPECT_THAT(nginx.text,
                HasSubstr("\"~^\\x2Fblog/(?:index\\.php)?\\?keyword=([0-9A-Za-z%+._~-]+)"
                          "(?:&|$)\" \"/blog/find/$1.html\";"));
    EXPECT_THAT(nginx.text, HasSubstr("\"~^\\x2Fblog/rss\\.php\\?\" \"/blog/feed/\";"));
    // The old base is optional in Apache patterns, since mod_rewrite strips the directory's prefix
    // in per-directory files but not in the server configuration.
    const RulesText apache = ApacheRules(map);
    EXPECT_THAT(apache.text,
                HasSubstr("RewriteRule ^(?:\\x2Fblog\\x2F)?page/([0-9]+)$ /blog/page/$1/ "));
    EXPECT_THAT(apache.text, HasSubstr("RewriteRule ^(?:\\x2Fblog\\x2F)?(?:index\\.php)?$ "
                                       "/blog/find/%1.html "));
    // An address that cannot be written plainly is named, in both.
    for (const RulesText& rules : {nginx, apache}) {
        // The path form and the query form of a day.
        ASSERT_EQ(rules.leftOut.size(), 2u) << rules.text;
        EXPECT_THAT(rules.leftOut[0], HasSubstr("按日归档"));
    }
}

TEST(RedirectRules, ApacheLinesHoldOnlyEscapedPatternsAndSubstitutions)
{
    RedirectMap map;
    map.rules = {
        Rule("/tag/a \"b\" $1 %{X}", "", "/index.php/tag/a%20%22b%22/"),
        Rule("/", "tag=a+%22b%22", "/index.php/tag/a%20%22b%22/"),
        Rule("/post-3.html", "", "/index.php/about.html", RedirectKind::Single),
    };
    const RulesText rules = ApacheRules(map);
    const std::vector<std::string> lines = Lines(rules.text);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[2], "RewriteEngine On");
    // Every directive is its name, a pattern, a target and flags: no name adds a word.
    for (const std::string& line : lines) {
        if (line.empty() || line[0] == '#' || line == "RewriteEngine On")
            continue;
        // Splitting at white space makes an unescaped space show up as an extra word.
        std::istringstream words(line);
        std::vector<std::string> parts;
        for (std::string word; words >> word;)
            parts.push_back(word);
        ASSERT_FALSE(parts.empty());
        if (parts[0] == "RewriteCond")
            EXPECT_TRUE(parts.size() == 3 || (parts.size() == 4 && parts[3] == "[NC]")) << line;
        else
            EXPECT_TRUE(parts[0] == "RewriteRule" && parts.size() == 4) << line;
        EXPECT_THAT(line, Not(HasSubstr("\""))) << line;
    }
    // In "\x241" the escape takes two hex digits, so it reads as '$' and then 1. The target's
    // "\%20" keeps mod_rewrite from taking %2 as a back-reference, NE stops it from escaping '%'
    // again, and QSD drops the old query.
    EXPECT_THAT(rules.text, HasSubstr("RewriteRule ^/?(?:tag\\x2Fa\\x20\\x22b\\x22\\x20\\x241\\x20"
                                      "\\x25\\x7BX\\x7D)$ /index.php/tag/a\\%20\\%22b\\%22/ "
                                      "[R=301,L,NE,QSD]\n"));
    // The stored %22 is matched as text: '%' becomes \x25 and the digits 22 follow, giving \x2522.
    // NC also accepts escapes written with lowercase hex digits.
    EXPECT_THAT(rules.text,
                HasSubstr("RewriteCond %{QUERY_STRING} ^(?:tag\\x3Da\\x2B\\x2522b\\x2522)"
                          "(?:&|$) [NC]\n"));
    // Without comment pages an old comment page leads to the comments.
    EXPECT_THAT(rules.text, HasSubstr("/comment-page-([0-9]+)$ /index.php/about.html#comments "));
    // The same map is written again with only this flag changed, so the new target comes from the
    // flag alone.
    map.commentPaging = true;
    EXPECT_THAT(ApacheRules(map).text,
                HasSubstr("/comment-page-([0-9]+)$ /index.php/about.html/comment-page-$1 "));
    map.general = GeneralAddressesOf(DefaultRoutePatterns(), "");
    // With an empty base the optional group shrinks to "/?".
    EXPECT_THAT(ApacheRules(map).text, HasSubstr("RewriteRule ^/?page/([0-9]+)$ /page/$1/ "));
    EXPECT_THAT(NginxRules(map).text, HasSubstr("\"~^/page/([0-9]+)\\?\" \"/page/$1/\";"));
}

} // namespace
} // namespace larchway
