// The Apache rules: mod_rewrite lines, one pair of rules per new address (with and without
// the old suffix), the old addresses of one blog thing joined in one pattern. Patterns
// carry every byte but letters and digits as \xHH, substitutions are percent-encoded with
// '%' written as "\%", and [NE] keeps mod_rewrite from encoding them a second time.
#include "engine/RedirectRules.h"

#include <map>

namespace larchway {

namespace {

constexpr char kFlags[] = " [R=301,L,NE,QSD]\n";
// Matches the front page both in a VirtualHost, where the path starts with '/', and in
// .htaccess, where it does not.
constexpr char kFrontPage[] = "RewriteRule ^/?(?:index\\.php)?$ ";

/// A substitution: mod_rewrite reads '%' and '$' as references unless escaped.
std::string Substitution(std::string_view address)
{
    std::string out;
    for (const char c : address) {
        if (c == '%' || c == '$')
            out += '\\';
        out += c;
    }
    return out;
}

struct Group
{
    RedirectKind kind = RedirectKind::Single;
    std::string paths;   ///< alternatives of the old paths, without their leading '/'
    std::string queries; ///< alternatives of the old first parameters
    std::string feedQueries;
};

void AddAlternative(std::string& alternatives, std::string_view text)
{
    if (!alternatives.empty())
        alternatives += '|';
    alternatives += RegexLiteral(text);
}

std::string SuffixTarget(const std::string& address, RedirectKind kind, bool commentPaging,
                         char reference)
{
    const std::string captured = std::string(1, reference) + "1";
    if (kind == RedirectKind::List)
        return Substitution(address) + captured + "/";
    if (!commentPaging)
        return Substitution(address) + "#comments";
    const bool slash = !address.empty() && address.back() == '/';
    return Substitution(address) + (slash ? "" : "/") + "comment-page-" + captured;
}

void WriteGroup(std::string& text, const std::string& address, const Group& group,
                bool commentPaging)
{
    const char* suffix =
        group.kind == RedirectKind::List ? "/page/([0-9]+)" : "/comment-page-([0-9]+)";
    const char* querySuffix =
        group.kind == RedirectKind::List ? "&page=([0-9]+)" : "&comment-page=([0-9]+)";
    const bool carries = group.kind != RedirectKind::Fixed;
    if (!group.paths.empty()) {
        if (carries)
            text += "RewriteRule ^/?(?:" + group.paths + ")" + suffix + "$ " +
                    SuffixTarget(address, group.kind, commentPaging, '$') + kFlags;
        text += "RewriteRule ^/?(?:" + group.paths + ")$ " + Substitution(address) + kFlags;
    }
    if (!group.queries.empty()) {
        if (carries) {
            text += "RewriteCond %{QUERY_STRING} ^(?:" + group.queries + ")" + querySuffix +
                    "(?:&|$) [NC]\n";
            text += kFrontPage + SuffixTarget(address, group.kind, commentPaging, '%') + kFlags;
        }
        text += "RewriteCond %{QUERY_STRING} ^(?:" + group.queries + ")(?:&|$) [NC]\n";
        text += kFrontPage + Substitution(address) + kFlags;
    }
    if (!group.feedQueries.empty()) {
        text += "RewriteCond %{QUERY_STRING} ^(?:" + group.feedQueries + ")(?:&|$) [NC]\n";
        text += "RewriteRule ^/?rss\\.php$ " + Substitution(address) + kFlags;
    }
}

} // namespace

RulesText ApacheRules(const RedirectMap& map)
{
    RulesText result;
    const std::vector<const RedirectRule*> rules = CarriableRules(map, result);
    const std::string p = IndexPrefix(map.urlRewrite);

    // Grouped by new address, in the order the addresses first appear.
    std::vector<std::string> order;
    std::map<std::string, Group> groups;
    for (const RedirectRule* rule : rules) {
        auto [found, added] = groups.try_emplace(rule->newPath);
        if (added) {
            order.push_back(rule->newPath);
            found->second.kind = rule->kind;
        }
        Group& group = found->second;
        if (rule->oldQuery.empty())
            AddAlternative(group.paths, std::string_view(rule->oldPath).substr(1));
        else if (rule->oldPath == "/")
            AddAlternative(group.queries, rule->oldQuery);
        else
            AddAlternative(group.feedQueries, rule->oldQuery);
        ++result.written;
    }

    std::string& text = result.text;
    text = "# Old Emlog addresses to the new Typecho ones, written by Larchway.\n"
           "# Include this file in the site's VirtualHost, or put it at the top of .htaccess.\n"
           "RewriteEngine On\n\n";
    for (const std::string& address : order)
        WriteGroup(text, address, groups[address], map.commentPaging);

    text += "\n# The old addresses that need no data.\n";
    const std::string front = "RewriteCond %{QUERY_STRING} ^";
    text += "RewriteRule ^/?record/([0-9]{4})([0-9]{2})$ " + p + "/$1/$2/" + kFlags;
    text += "RewriteRule ^/?record/([0-9]{4})([0-9]{2})([0-9]{2})$ " + p + "/$1/$2/$3/" + kFlags;
    text += "RewriteRule ^/?record/([0-9]{4})([0-9]{2})/page/([0-9]+)$ " + p + "/$1/$2/page/$3/" +
            kFlags;
    text += "RewriteRule ^/?record/([0-9]{4})([0-9]{2})([0-9]{2})/page/([0-9]+)$ " + p +
            "/$1/$2/$3/page/$4/" + kFlags;
    text += front + "record=([0-9]{4})([0-9]{2})&page=([0-9]+)(?:&|$)\n" + kFrontPage + p +
            "/%1/%2/page/%3/" + kFlags;
    text += front + "record=([0-9]{4})([0-9]{2})([0-9]{2})&page=([0-9]+)(?:&|$)\n" + kFrontPage +
            p + "/%1/%2/%3/page/%4/" + kFlags;
    text += front + "record=([0-9]{4})([0-9]{2})(?:&|$)\n" + kFrontPage + p + "/%1/%2/" + kFlags;
    text += front + "record=([0-9]{4})([0-9]{2})([0-9]{2})(?:&|$)\n" + kFrontPage + p +
            "/%1/%2/%3/" + kFlags;
    text += "RewriteRule ^/?page/([0-9]+)$ " + p + "/page/$1/" + kFlags;
    text += front + "page=([0-9]+)(?:&|$)\n" + kFrontPage + p + "/page/%1/" + kFlags;
    text += front + "keyword=([0-9A-Za-z%+._~-]+)&page=([0-9]+)(?:&|$)\n" + kFrontPage + p +
            "/search/%1/%2/" + kFlags;
    text +=
        front + "keyword=([0-9A-Za-z%+._~-]+)(?:&|$)\n" + kFrontPage + p + "/search/%1/" + kFlags;
    text += "RewriteRule ^/?rss\\.php$ " + p + "/feed/" + kFlags;
    return result;
}

} // namespace larchway
