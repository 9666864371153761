// The nginx rules: a chain of map blocks, evaluated only when the server block reads
// $larchway_redirect. The first maps split an old address into the part that names a blog
// thing and a comment-page or page suffix; one hashed map looks the thing up; the last map
// puts the suffix back onto the new address, or falls back to the forms that need no data.
#include "engine/base/TextFormat.h"
#include "engine/redirect/RedirectMessages.h"
#include "engine/redirect/RedirectRules.h"

#include <algorithm>
#include <map>

namespace larchway {

namespace {

/// A double-quoted nginx string: its reader takes \" and \\ back to " and \.
std::string Quoted(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

/// A map value's text: nginx reads '$' there as a variable, so it comes from one that holds
/// the character itself.
std::string LiteralValue(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        if (c == '$')
            out += "${larchway_dollar}";
        else
            out += c;
    }
    return out;
}

/// The lookup key: the decoded path, or for a query form the path before it ("" for the
/// front page) and the first parameter.
std::string LookupKey(const RedirectRule& rule, const std::string& frontPage)
{
    if (rule.oldQuery.empty())
        return rule.oldPath;
    return (rule.oldPath == frontPage ? std::string() : rule.oldPath) + "?" + rule.oldQuery;
}

char KindLetter(RedirectKind kind)
{
    switch (kind) {
    case RedirectKind::Single:
        return 'S';
    case RedirectKind::List:
        return 'L';
    case RedirectKind::Fixed:
        break;
    }
    return 'F';
}

std::size_t RoundUp(std::size_t value, std::size_t step)
{
    return (value + step - 1) / step * step;
}

/// The maps that split an old address, for a blog whose paths start with \a base (a regular
/// expression piece, empty at the site's root).
std::string SplitMaps(const std::string& base)
{
    const std::string front = "\"~^" + base + "/(?:index\\.php)?\\?";
    std::string text = R"nginx(# The decoded path without an old comment-page or page suffix.
map $uri $larchway_path {
    "~^(.+)/comment-page-[0-9]+$" $1;
    "~^(.+)/page/[0-9]+$" $1;
    default $uri;
}

# That suffix: c and the comment page, or p and the page.
map "$uri?$args" $larchway_suffix {
)nginx";
    text += "    " + front + "post=[0-9]+&comment-page=([0-9]+)(?:&|$)\" c$1;\n";
    text += "    " + front + "(?:sort|tag|author)=[^&]*&page=([0-9]+)(?:&|$)\" p$1;\n";
    text += "    " + front + "(?:post|sort|tag|author)=\" \"\";\n";
    text += R"nginx(    "~./comment-page-([0-9]+)\?" c$1;
    "~./page/([0-9]+)\?" p$1;
    default "";
}

# What the old address names: its first query parameter on the front page or the feed,
# else its path.
map "$uri?$args" $larchway_lookup {
)nginx";
    text += "    " + front + "((?:post|sort|tag|author)=[^&]*)\" \"?$1\";\n";
    text += "    \"~^(" + base + "/rss\\.php)\\?(sort=[0-9]+)(?:&|$)\" \"$1?$2\";\n";
    text += "    default $larchway_path;\n}\n\n";
    return text;
}

/// One line of the map of the old addresses that need no data, when the target's address
/// for it can be written; else a line for the operator.
void AddGeneral(RulesText& result, const std::string& pattern, const std::string& address,
                std::initializer_list<std::pair<std::string_view, std::string_view>> values,
                const char* what)
{
    if (address.empty())
        return;
    const std::string filled = FillAddress(address, values);
    if (filled.empty()) {
        result.leftOut.push_back(FormatText(message::kRedirectGeneralAddress, {what, address}));
        return;
    }
    result.text += "    \"" + pattern + "\" \"" + filled + "\";\n";
}

} // namespace

RulesText NginxRules(const RedirectMap& map)
{
    RulesText result;
    const std::vector<const RedirectRule*> rules = CarriableRules(map, result);
    const std::string base = RegexLiteral(map.oldBase);
    const std::string frontPage = map.oldBase + "/";

    // nginx compares a map's strings without regard to ASCII case, and two keys that differ
    // only in case would stop it from loading the file. Such twins go in as case-sensitive
    // regular expressions; every other path carries its exact key, checked further down.
    std::map<std::string, std::size_t> keysByFolded;
    for (const RedirectRule* rule : rules)
        ++keysByFolded[AsciiLower(LookupKey(*rule, frontPage))];
    std::string entries;
    std::string twins;
    std::size_t hashed = 0;
    std::size_t longestKey = 0;
    for (const RedirectRule* rule : rules) {
        const std::string key = LookupKey(*rule, frontPage);
        const auto [pagedBefore, pagedAfter] = PagedParts(*rule);
        std::string value =
            KindLetter(rule->kind) + rule->newPath + "|" + pagedBefore + "|" + pagedAfter;
        // A query's escapes are alike in either case (%E4, %e4): any case matches there.
        value += rule->oldQuery.empty() ? " E" + LiteralValue(key) : std::string(" A");
        if (keysByFolded[AsciiLower(key)] > 1) {
            twins += "    " + Quoted("~^" + RegexLiteral(key) + "$") + " " + Quoted(value) + ";\n";
        } else {
            longestKey = std::max(longestKey, key.size());
            entries += "    " + Quoted(key) + " " + Quoted(value) + ";\n";
            ++hashed;
        }
        ++result.written;
    }

    // A hashed key must fit a bucket with room to spare; the defaults hold keys of about
    // 40 bytes only.
    const std::size_t element = 8 + RoundUp(longestKey + 2, 8);
    const std::size_t bucket = std::max<std::size_t>(128, RoundUp(2 * element + 16, 64));
    std::size_t maxSize = 2048;
    while (maxSize < 2 * hashed)
        maxSize *= 2;

    std::string& text = result.text;
    text = "# Old Emlog addresses to the new Typecho ones, written by Larchway.\n"
           "# Include this file in the http block; in the site's server block add\n"
           "#     if ($larchway_redirect) { return 301 $larchway_redirect; }\n"
           "# If the http block sets map_hash_bucket_size or map_hash_max_size itself, keep\n"
           "# the larger values and remove the two lines here.\n";
    text += "map_hash_bucket_size " + std::to_string(bucket) + ";\n";
    text += "map_hash_max_size " + std::to_string(maxSize) + ";\n\n";
    text +=
        "# A '$' as text, for the values below.\ngeo $larchway_dollar {\n    default \"$\";\n}\n\n";
    text += SplitMaps(base);
    text +=
        "# The blog things of the old blog: S (post or page), L (list with pages) or F (feed),\n"
        "# the new address, the address of page K split around K, then E and the exact old\n"
        "# address, or A where any letter case matches.\n"
        "map $larchway_lookup $larchway_target {\n    default \"\";\n";
    text += entries;
    text += twins;
    text += "}\n\n";
    text += "# nginx found the string above without regard to letter case; the old blog told\n"
            "# case apart, so the address must be the very one.\n"
            "map \"$larchway_target=$larchway_lookup\" $larchway_found {\n"
            "    default \"\";\n"
            "    \"~^(\\S+) A\" $1;\n"
            "    \"~^(\\S+) E(.*)=\\2$\" $1;\n"
            "}\n\n";

    const GeneralAddresses& g = map.general;
    text += "# The old addresses that need no data.\nmap \"$uri?$args\" $larchway_generic {\n";
    const std::string path = "~^" + base + "/";
    const std::string front = "~^" + base + "/(?:index\\.php)?\\?";
    AddGeneral(result, path + "record/([0-9]{4})([0-9]{2})\\?", g.month,
               {{"year", "$1"}, {"month", "$2"}}, message::kRuleMonthArchive);
    AddGeneral(result, path + "record/([0-9]{4})([0-9]{2})([0-9]{2})\\?", g.day,
               {{"year", "$1"}, {"month", "$2"}, {"day", "$3"}}, message::kRuleDayArchive);
    AddGeneral(result, path + "record/([0-9]{4})([0-9]{2})/page/([0-9]+)\\?", g.monthPage,
               {{"year", "$1"}, {"month", "$2"}, {"page", "$3"}}, message::kRuleMonthArchivePage);
    AddGeneral(result, path + "record/([0-9]{4})([0-9]{2})([0-9]{2})/page/([0-9]+)\\?", g.dayPage,
               {{"year", "$1"}, {"month", "$2"}, {"day", "$3"}, {"page", "$4"}},
               message::kRuleDayArchivePage);
    AddGeneral(result, front + "record=([0-9]{4})([0-9]{2})&page=([0-9]+)(?:&|$)", g.monthPage,
               {{"year", "$1"}, {"month", "$2"}, {"page", "$3"}}, message::kRuleMonthArchivePage);
    AddGeneral(result, front + "record=([0-9]{4})([0-9]{2})([0-9]{2})&page=([0-9]+)(?:&|$)",
               g.dayPage, {{"year", "$1"}, {"month", "$2"}, {"day", "$3"}, {"page", "$4"}},
               message::kRuleDayArchivePage);
    AddGeneral(result, front + "record=([0-9]{4})([0-9]{2})(?:&|$)", g.month,
               {{"year", "$1"}, {"month", "$2"}}, message::kRuleMonthArchive);
    AddGeneral(result, front + "record=([0-9]{4})([0-9]{2})([0-9]{2})(?:&|$)", g.day,
               {{"year", "$1"}, {"month", "$2"}, {"day", "$3"}}, message::kRuleDayArchive);
    AddGeneral(result, path + "page/([0-9]+)\\?", g.indexPage, {{"page", "$1"}},
               message::kRuleIndexPage);
    AddGeneral(result, front + "page=([0-9]+)(?:&|$)", g.indexPage, {{"page", "$1"}},
               message::kRuleIndexPage);
    AddGeneral(result, front + "keyword=([0-9A-Za-z%+._~-]+)&page=([0-9]+)(?:&|$)", g.searchPage,
               {{"keywords", "$1"}, {"page", "$2"}}, message::kRuleSearchPage);
    AddGeneral(result, front + "keyword=([0-9A-Za-z%+._~-]+)(?:&|$)", g.search,
               {{"keywords", "$1"}}, message::kRuleSearch);
    AddGeneral(result, path + "rss\\.php\\?", g.feed, {}, message::kRuleFeed);
    text += "    default \"\";\n}\n\n";

    text += "# The new address, with the old suffix carried over.\n"
            "map \"$larchway_found $larchway_suffix\" $larchway_redirect {\n"
            "    default $larchway_generic;\n"
            "    \"~^[SLF]([^|\\s]+)\\|\\S* $\" $1;\n";
    if (map.commentPaging) {
        text += "    \"~^S([^|\\s]+/)\\|\\S* c([0-9]+)$\" \"$1comment-page-$2\";\n";
        text += "    \"~^S([^|\\s]+)\\|\\S* c([0-9]+)$\" \"$1/comment-page-$2\";\n";
    } else {
        text += "    \"~^S([^|\\s]+)\\|\\S* c([0-9]+)$\" \"$1#comments\";\n";
    }
    text += "    \"~^L[^|\\s]+\\|([^|\\s]*)\\|(\\S*) p([0-9]+)$\" \"$1$3$2\";\n}\n";
    return result;
}

} // namespace larchway
