// The nginx rules: a chain of map blocks, evaluated only when the server block reads
// $larchway_redirect. The first maps split an old address into the part that names a blog
// thing and a comment-page or page suffix; one hashed map looks the thing up; the last map
// puts the suffix back onto the new address, or falls back to the forms that need no data.
#include "engine/RedirectMessages.h"
#include "engine/RedirectRules.h"
#include "engine/TextFormat.h"

#include <algorithm>
#include <set>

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

std::string AsciiLower(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

/// The lookup key: the decoded path, or for a query form the path before it ("" for the
/// front page) and the first parameter.
std::string LookupKey(const RedirectRule& rule)
{
    if (rule.oldQuery.empty())
        return rule.oldPath;
    return (rule.oldPath == "/" ? std::string() : rule.oldPath) + "?" + rule.oldQuery;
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

const char kSplitMaps[] = R"nginx(# The decoded path without an old comment-page or page suffix.
map $uri $larchway_path {
    "~^(.+)/comment-page-[0-9]+$" $1;
    "~^(.+)/page/[0-9]+$" $1;
    default $uri;
}

# That suffix: c and the comment page, or p and the page.
map "$uri?$args" $larchway_suffix {
    "~^/(?:index\.php)?\?post=[0-9]+&comment-page=([0-9]+)(?:&|$)" c$1;
    "~^/(?:index\.php)?\?(?:sort|tag|author)=[^&]*&page=([0-9]+)(?:&|$)" p$1;
    "~^/(?:index\.php)?\?(?:post|sort|tag|author)=" "";
    "~./comment-page-([0-9]+)\?" c$1;
    "~./page/([0-9]+)\?" p$1;
    default "";
}

# What the old address names: its first query parameter on the front page or the feed,
# else its path.
map "$uri?$args" $larchway_lookup {
    "~^/(?:index\.php)?\?((?:post|sort|tag|author)=[^&]*)" "?$1";
    "~^(/rss\.php)\?(sort=[0-9]+)(?:&|$)" "$1?$2";
    default $larchway_path;
}

)nginx";

} // namespace

RulesText NginxRules(const RedirectMap& map)
{
    RulesText result;
    const std::vector<const RedirectRule*> rules = CarriableRules(map, result);
    const std::string p = IndexPrefix(map.urlRewrite);

    // nginx compares the map's strings without regard to ASCII case, so two keys that
    // differ only in case would stop it from loading the file.
    std::string entries;
    std::set<std::string> keys;
    std::size_t longestKey = 0;
    for (const RedirectRule* rule : rules) {
        const std::string key = LookupKey(*rule);
        if (!keys.insert(AsciiLower(key)).second) {
            result.leftOut.push_back(FormatText(message::kRedirectCaseClash, {rule->what, key}));
            continue;
        }
        longestKey = std::max(longestKey, key.size());
        entries +=
            "    " + Quoted(key) + " " + Quoted(KindLetter(rule->kind) + rule->newPath) + ";\n";
        ++result.written;
    }

    // A hashed key must fit a bucket with room to spare; the defaults hold keys of about
    // 40 bytes only.
    const std::size_t element = 8 + RoundUp(longestKey + 2, 8);
    const std::size_t bucket = std::max<std::size_t>(128, RoundUp(2 * element + 16, 64));
    std::size_t maxSize = 2048;
    while (maxSize < 2 * keys.size())
        maxSize *= 2;

    std::string& text = result.text;
    text = "# Old Emlog addresses to the new Typecho ones, written by Larchway.\n"
           "# Include this file in the http block; in the site's server block add\n"
           "#     if ($larchway_redirect) { return 301 $larchway_redirect; }\n"
           "# If the http block sets map_hash_bucket_size or map_hash_max_size itself, keep\n"
           "# the larger values and remove the two lines here.\n";
    text += "map_hash_bucket_size " + std::to_string(bucket) + ";\n";
    text += "map_hash_max_size " + std::to_string(maxSize) + ";\n\n";
    text += kSplitMaps;
    text += "# The blog things of the old blog and their new addresses, behind S (post or page),\n"
            "# L (list with pages) or F (feed).\n"
            "map $larchway_lookup $larchway_target {\n    default \"\";\n";
    text += entries;
    text += "}\n\n";

    text += "# The old addresses that need no data.\nmap \"$uri?$args\" $larchway_generic {\n";
    const std::string front = "\"~^/(?:index\\.php)?\\?";
    text += "    \"~^/record/([0-9]{4})([0-9]{2})\\?\" \"" + p + "/$1/$2/\";\n";
    text += "    \"~^/record/([0-9]{4})([0-9]{2})([0-9]{2})\\?\" \"" + p + "/$1/$2/$3/\";\n";
    text +=
        "    \"~^/record/([0-9]{4})([0-9]{2})/page/([0-9]+)\\?\" \"" + p + "/$1/$2/page/$3/\";\n";
    text += "    \"~^/record/([0-9]{4})([0-9]{2})([0-9]{2})/page/([0-9]+)\\?\" \"" + p +
            "/$1/$2/$3/page/$4/\";\n";
    text += "    " + front + "record=([0-9]{4})([0-9]{2})&page=([0-9]+)(?:&|$)\" \"" + p +
            "/$1/$2/page/$3/\";\n";
    text += "    " + front + "record=([0-9]{4})([0-9]{2})([0-9]{2})&page=([0-9]+)(?:&|$)\" \"" + p +
            "/$1/$2/$3/page/$4/\";\n";
    text += "    " + front + "record=([0-9]{4})([0-9]{2})(?:&|$)\" \"" + p + "/$1/$2/\";\n";
    text += "    " + front + "record=([0-9]{4})([0-9]{2})([0-9]{2})(?:&|$)\" \"" + p +
            "/$1/$2/$3/\";\n";
    text += "    \"~^/page/([0-9]+)\\?\" \"" + p + "/page/$1/\";\n";
    text += "    " + front + "page=([0-9]+)(?:&|$)\" \"" + p + "/page/$1/\";\n";
    text += "    " + front + "keyword=([0-9A-Za-z%+._~-]+)&page=([0-9]+)(?:&|$)\" \"" + p +
            "/search/$1/$2/\";\n";
    text += "    " + front + "keyword=([0-9A-Za-z%+._~-]+)(?:&|$)\" \"" + p + "/search/$1/\";\n";
    text += "    \"~^/rss\\.php\\?\" \"" + p + "/feed/\";\n";
    text += "    default \"\";\n}\n\n";

    text += "# The new address, with the old suffix carried over.\n"
            "map \"$larchway_target $larchway_suffix\" $larchway_redirect {\n"
            "    default $larchway_generic;\n"
            "    \"~^[SLF](\\S+) $\" $1;\n";
    if (map.commentPaging) {
        text += "    \"~^S(\\S+/) c([0-9]+)$\" \"$1comment-page-$2\";\n";
        text += "    \"~^S(\\S+) c([0-9]+)$\" \"$1/comment-page-$2\";\n";
    } else {
        text += "    \"~^S(\\S+) c([0-9]+)$\" \"$1#comments\";\n";
    }
    text += "    \"~^L(\\S+) p([0-9]+)$\" \"$1$2/\";\n}\n";
    return result;
}

} // namespace larchway
