// The Apache rules: mod_rewrite lines, one pair of rules per new address (with and without
// the old suffix), the old addresses of one blog thing joined in one pattern. Patterns
// carry every byte but letters and digits as \xHH, substitutions are percent-encoded with
// '%' written as "\%", and [NE] keeps mod_rewrite from encoding them a second time.
#include "engine/base/TextFormat.h"
#include "engine/redirect/RedirectMessages.h"
#include "engine/redirect/RedirectRules.h"

#include <map>

namespace larchway {

namespace {

constexpr char kFlags[] = " [R=301,L,NE,QSD]\n";

/// What every pattern starts with: the blog's base as a VirtualHost sees it ("/PATH/"), or
/// nothing, as the .htaccess of the blog's own folder sees it.
std::string PathStart(const std::string& base)
{
    return base.empty() ? "^/?" : "^(?:" + RegexLiteral(base + "/") + ")?";
}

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
    std::pair<std::string, std::string> paged; ///< a list's page address around its number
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

std::string SuffixTarget(const std::string& address, const Group& group, bool commentPaging,
                         char reference)
{
    const std::string captured = std::string(1, reference) + "1";
    if (group.kind == RedirectKind::List)
        return Substitution(group.paged.first) + captured + Substitution(group.paged.second);
    if (!commentPaging)
        return Substitution(address) + "#comments";
    const bool slash = !address.empty() && address.back() == '/';
    return Substitution(address) + (slash ? "" : "/") + "comment-page-" + captured;
}

void WriteGroup(std::string& text, const std::string& address, const Group& group,
                bool commentPaging, const std::string& start)
{
    const std::string frontPage = "RewriteRule " + start + "(?:index\\.php)?$ ";
    const char* suffix =
        group.kind == RedirectKind::List ? "/page/([0-9]+)" : "/comment-page-([0-9]+)";
    const char* querySuffix =
        group.kind == RedirectKind::List ? "&page=([0-9]+)" : "&comment-page=([0-9]+)";
    const bool carries = group.kind != RedirectKind::Fixed;
    if (!group.paths.empty()) {
        if (carries)
            text += "RewriteRule " + start + "(?:" + group.paths + ")" + suffix + "$ " +
                    SuffixTarget(address, group, commentPaging, '$') + kFlags;
        text +=
            "RewriteRule " + start + "(?:" + group.paths + ")$ " + Substitution(address) + kFlags;
    }
    if (!group.queries.empty()) {
        if (carries) {
            text += "RewriteCond %{QUERY_STRING} ^(?:" + group.queries + ")" + querySuffix +
                    "(?:&|$) [NC]\n";
            text += frontPage + SuffixTarget(address, group, commentPaging, '%') + kFlags;
        }
        text += "RewriteCond %{QUERY_STRING} ^(?:" + group.queries + ")(?:&|$) [NC]\n";
        text += frontPage + Substitution(address) + kFlags;
    }
    if (!group.feedQueries.empty()) {
        text += "RewriteCond %{QUERY_STRING} ^(?:" + group.feedQueries + ")(?:&|$) [NC]\n";
        text += "RewriteRule " + start + "rss\\.php$ " + Substitution(address) + kFlags;
    }
}

/// A rule of the old addresses that need no data, when the target's address for it can be
/// written; else a line for the operator.
void AddGeneral(RulesText& result, const std::string& condition, const std::string& pattern,
                const std::string& address,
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
    if (!condition.empty())
        result.text += "RewriteCond %{QUERY_STRING} ^" + condition + "\n";
    result.text += "RewriteRule " + pattern + " " + filled + kFlags;
}

} // namespace

RulesText ApacheRules(const RedirectMap& map)
{
    RulesText result;
    const std::vector<const RedirectRule*> rules = CarriableRules(map, result);
    const std::string start = PathStart(map.oldBase);
    const std::string frontPage = map.oldBase + "/";

    // Grouped by new address, in the order the addresses first appear.
    std::vector<std::string> order;
    std::map<std::string, Group> groups;
    for (const RedirectRule* rule : rules) {
        auto [found, added] = groups.try_emplace(rule->newPath);
        if (added) {
            order.push_back(rule->newPath);
            found->second.kind = rule->kind;
            found->second.paged = PagedParts(*rule);
        }
        Group& group = found->second;
        if (rule->oldQuery.empty())
            AddAlternative(group.paths,
                           std::string_view(rule->oldPath).substr(map.oldBase.size() + 1));
        else if (rule->oldPath == frontPage)
            AddAlternative(group.queries, rule->oldQuery);
        else
            AddAlternative(group.feedQueries, rule->oldQuery);
        ++result.written;
    }

    std::string& text = result.text;
    text = "# Old Emlog addresses to the new Typecho ones, written by Larchway.\n"
           "# Include this file in the site's VirtualHost, or at the top of the blog's .htaccess.\n"
           "RewriteEngine On\n\n";
    for (const std::string& address : order)
        WriteGroup(text, address, groups[address], map.commentPaging, start);

    text += "\n# The old addresses that need no data.\n";
    const GeneralAddresses& g = map.general;
    const std::string front = start + "(?:index\\.php)?$";
    AddGeneral(result, "", start + "record/([0-9]{4})([0-9]{2})$", g.month,
               {{"year", "$1"}, {"month", "$2"}}, "按月归档");
    AddGeneral(result, "", start + "record/([0-9]{4})([0-9]{2})([0-9]{2})$", g.day,
               {{"year", "$1"}, {"month", "$2"}, {"day", "$3"}}, "按日归档");
    AddGeneral(result, "", start + "record/([0-9]{4})([0-9]{2})/page/([0-9]+)$", g.monthPage,
               {{"year", "$1"}, {"month", "$2"}, {"page", "$3"}}, "按月归档的分页");
    AddGeneral(result, "", start + "record/([0-9]{4})([0-9]{2})([0-9]{2})/page/([0-9]+)$",
               g.dayPage, {{"year", "$1"}, {"month", "$2"}, {"day", "$3"}, {"page", "$4"}},
               "按日归档的分页");
    AddGeneral(result, "record=([0-9]{4})([0-9]{2})&page=([0-9]+)(?:&|$)", front, g.monthPage,
               {{"year", "%1"}, {"month", "%2"}, {"page", "%3"}}, "按月归档的分页");
    AddGeneral(result, "record=([0-9]{4})([0-9]{2})([0-9]{2})&page=([0-9]+)(?:&|$)", front,
               g.dayPage, {{"year", "%1"}, {"month", "%2"}, {"day", "%3"}, {"page", "%4"}},
               "按日归档的分页");
    AddGeneral(result, "record=([0-9]{4})([0-9]{2})(?:&|$)", front, g.month,
               {{"year", "%1"}, {"month", "%2"}}, "按月归档");
    AddGeneral(result, "record=([0-9]{4})([0-9]{2})([0-9]{2})(?:&|$)", front, g.day,
               {{"year", "%1"}, {"month", "%2"}, {"day", "%3"}}, "按日归档");
    AddGeneral(result, "", start + "page/([0-9]+)$", g.indexPage, {{"page", "$1"}}, "首页的分页");
    AddGeneral(result, "page=([0-9]+)(?:&|$)", front, g.indexPage, {{"page", "%1"}}, "首页的分页");
    AddGeneral(result, "keyword=([0-9A-Za-z%+._~-]+)&page=([0-9]+)(?:&|$)", front, g.searchPage,
               {{"keywords", "%1"}, {"page", "%2"}}, "搜索结果的分页");
    AddGeneral(result, "keyword=([0-9A-Za-z%+._~-]+)(?:&|$)", front, g.search, {{"keywords", "%1"}},
               "搜索结果");
    AddGeneral(result, "", start + "rss\\.php$", g.feed, {}, "RSS 订阅");
    return result;
}

} // namespace larchway
