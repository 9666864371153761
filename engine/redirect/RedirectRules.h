#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace larchway {

/// What follows the new address of an old one.
enum class RedirectKind
{
    Single, ///< a post or page: an old comment-page suffix carries over
    List,   ///< a category, tag or author: an old page number carries over
    Fixed,  ///< a feed: nothing carries over
};

/// One old address of an old blog thing and the new address of the same thing.
struct RedirectRule
{
    /// The path as the web server sees it after percent-decoding, starting with '/' and the
    /// map's oldBase. The base's "/" with a query stands for the blog's front page, "/" or
    /// "/index.php" there.
    std::string oldPath;
    /// The first query parameter exactly as it is sent ("post=3", "tag=%E4%B8%AD"), or empty.
    std::string oldQuery;
    /// The new address, a percent-encoded path ("/index.php/archives/3/"), prefix included.
    std::string newPath;
    RedirectKind kind = RedirectKind::Single;
    /// The old blog thing, for the lines naming a rule that was left out.
    std::string what;
    /// For a list: the address of its page K, with "{page}" standing for K.
    std::string pagedPath;
};

/// The new addresses of the old forms that need no data, with "{year}", "{month}", "{day}",
/// "{page}" and "{keywords}" standing for what the old address gives. Empty: no rule.
struct GeneralAddresses
{
    std::string indexPage;
    std::string month, day, monthPage, dayPage;
    std::string search, searchPage;
    std::string feed;
};

/// Every old address of a converted blog with its new one, as the rule writers take it.
struct RedirectMap
{
    /// The new blog rewrites its addresses, so they do not start with "/index.php".
    bool urlRewrite = false;
    /// Where the old blog lives on its site: "" for the root, else "/PATH". Every old path
    /// starts with it; a front-page or feed query form's path is the base's "/" or "/rss.php".
    std::string oldBase;
    GeneralAddresses general;
    /// The new blog splits comments into pages, so an old comment page keeps its number;
    /// otherwise it leads to the comments of the post.
    bool commentPaging = false;
    std::vector<RedirectRule> rules;
    /// Old addresses that could not be kept, one line each, named for the operator.
    std::vector<std::string> leftOut;
    /// Other things the operator should know about the rules, one line each.
    std::vector<std::string> notes;
};

/// A rules file's text and what did not go into it.
struct RulesText
{
    std::string text;
    std::size_t written = 0;          ///< old addresses that went in
    std::vector<std::string> leftOut; ///< the map's lines, then the writer's
};

/// The rules a file can carry: printable old addresses and plain new ones. The map's
/// left-out lines and one for each rule that is not carried go to \a text.leftOut, with
/// control characters shown as \xHH so that the lines are safe on a terminal.
std::vector<const RedirectRule*> CarriableRules(const RedirectMap& map, RulesText& text);

/// nginx: map blocks for the http block that set $larchway_redirect to the new address,
/// empty when nothing matches.
RulesText NginxRules(const RedirectMap& map);

/// Apache: mod_rewrite lines, RewriteEngine On first, for a VirtualHost or .htaccess.
RulesText ApacheRules(const RedirectMap& map);

/// What the new blog's addresses start with: "/index.php", or nothing with URL rewriting.
inline const char* IndexPrefix(bool urlRewrite)
{
    return urlRewrite ? "" : "/index.php";
}

/// Percent-encodes every byte except ASCII letters, digits and "-._~" (PHP's rawurlencode).
std::string PercentEncode(std::string_view text);
/// As PHP's urlencode: a space becomes '+', and '~' is encoded too.
std::string FormEncode(std::string_view text);
/// Decodes %XX sequences; everything else, '+' included, stays.
std::string PercentDecode(std::string_view text);

/// \a address with each "{name}" of \a values replaced, or empty when the address, so
/// filled, is not plain (IsPlainAddress, the values taken as plain).
std::string
FillAddress(std::string_view address,
            std::initializer_list<std::pair<std::string_view, std::string_view>> values);

/// A list's page address split around its page number: \a rule's pagedPath when it is plain
/// around one "{page}", else the list's address followed by the number and '/'.
std::pair<std::string, std::string> PagedParts(const RedirectRule& rule);

/// True when a text holds no control character, so that a rules file can carry it.
bool IsPrintable(std::string_view text);
/// True for a new address the writers put out unquoted: '/', letters, digits, "-._~%#".
bool IsPlainAddress(std::string_view address);
/// A regular expression piece matching exactly \a text: letters and digits as they are,
/// every other byte as \xHH, so that no character is special to a server's config reader.
std::string RegexLiteral(std::string_view text);

} // namespace larchway
