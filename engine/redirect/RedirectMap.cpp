/*
 * Builds the list of redirects from an old blog's addresses to the new blog's. ReadAndPair checks
 * its arguments, reads the address columns of both databases into memory, one connection after the
 * other, and derives the new blog's routes and settings. A MapBuilder then takes old and new
 * address pairs from AddCategories, AddPosts, AddTags and AddAuthors. The order of those calls
 * decides who keeps an address that two items claim, because the builder ignores a repeated one.
 * Finish comes last, since it compares the old addresses with the complete set of new ones.
 */
#include "engine/redirect/RedirectMap.h"

#include "engine/base/HtmlEscape.h"
#include "engine/base/Statements.h"
#include "engine/base/TablePrefix.h"
#include "engine/base/TextFormat.h"
#include "engine/connect/ServerConnection.h"
#include "engine/model/Messages.h"
#include "engine/redirect/RedirectMessages.h"
#include "engine/redirect/RedirectRoutes.h"
#include "engine/source/SourceSelects.h"

#include <cstdint>
#include <iterator>
#include <map>
#include <mysql++/mysql++.h>
#include <optional>
#include <set>

namespace larchway {

namespace {

// Copies by length, so a zero byte inside a value does not cut it short.
std::string Text(const mysqlpp::String& value)
{
    return std::string(value.data(), value.length());
}

// Runs one finished statement and returns its rows, or the server's error text as a failure.
Outcome<mysqlpp::StoreQueryResult> Store(mysqlpp::Connection& connection, const std::string& text)
{
    mysqlpp::Query query = connection.query();
    query << text;
    mysqlpp::StoreQueryResult rows = query.store();
    // The connections here are made with exceptions off, so a failed select also comes back as an
    // empty result; the error number tells it from a table without rows.
    if (query.errnum() != 0)
        return Fail(std::string(query.error()));
    return rows;
}

/// Reads a table the map needs into \a rows; fails with the message that names it.
Outcome<> ReadNeeded(mysqlpp::Connection& connection, const std::string& text,
                     const std::string& prefix, const char* table, mysqlpp::StoreQueryResult& rows)
{
    Outcome<mysqlpp::StoreQueryResult> stored = Store(connection, text);
    // \a rows stays untouched on failure, and the message carries the table's full name with its
    // prefix.
    if (!stored)
        return Fail(FormatText(message::kRedirectReadFailed, {prefix + table, stored.Error()}));
    rows = std::move(stored).Value();
    return {};
}

/// A table the map can do without: its rows, or none when it cannot be read.
std::optional<mysqlpp::StoreQueryResult> ReadWanted(mysqlpp::Connection& connection,
                                                    const std::string& text)
{
    Outcome<mysqlpp::StoreQueryResult> stored = Store(connection, text);
    // The error text is dropped on purpose: the callers go on with defaults or without the rules
    // that need this table.
    if (!stored)
        return std::nullopt;
    return std::move(stored).Value();
}

/// The new blog's rows the map reads: each position with the column its select reads there,
/// so that the two are one list.
namespace target_column {
// The enumerators are the positions in kContents and thus in a result row. A column added here
// needs its name at the same place in the array.
enum Content : unsigned
{
    kCid,
    kSlug,
    kType,
    kCreated,
};
inline constexpr const char* kContents[] = {"`cid`", "`slug`", "`type`", "`created`"};
// Compares the number of entries, not their order: two names swapped in the array would still
// compile, and AddPosts would then read, say, a type as a slug.
static_assert(std::size(kContents) == kCreated + 1, "one column for each position");
enum Meta : unsigned
{
    kMid,
    kMetaName,
    kMetaSlug,
    kMetaType,
    kMetaParent,
};
inline constexpr const char* kMetas[] = {"`mid`", "`name`", "`slug`", "`type`", "`parent`"};
static_assert(std::size(kMetas) == kMetaParent + 1, "one column for each position");
enum Link : unsigned
{
    kLinkCid,
    kLinkMid,
};
// The r. and m. qualifiers must be declared as aliases by the FROM text these columns are joined
// to.
inline constexpr const char* kLinks[] = {"r.`cid`", "m.`mid`"};
static_assert(std::size(kLinks) == kLinkMid + 1, "one column for each position");
enum User : unsigned
{
    kUid,
    kUserName,
};
inline constexpr const char* kUsers[] = {"`uid`", "`name`"};
static_assert(std::size(kUsers) == kUserName + 1, "one column for each position");
enum Option : unsigned
{
    kOptionName,
    kOptionValue,
};
inline constexpr const char* kOptions[] = {"`name`", "`value`"};
static_assert(std::size(kOptions) == kOptionValue + 1, "one column for each position");
} // namespace target_column

/// "SELECT the columns" and the statement's FROM part, with the table prefix in its places.
template <std::size_t N>
std::string TargetSelect(const char* const (&columns)[N], const char* from,
                         const std::string& prefix)
{
    // The prefix is passed twice so that a FROM text can name two prefixed tables, as the links
    // select does with r and m.
    return SelectOfColumns(columns) + " " + FormatText(from, {prefix, prefix});
}

// The old blog's rows, held in memory after its connection has closed. Without posts, sorts or
// tags no map is made; without users the map lacks author rules.
struct SourceTables
{
    mysqlpp::StoreQueryResult posts, sorts, tags;
    std::optional<mysqlpp::StoreQueryResult> users;
};

// The new blog's rows. Missing options leave the defaults of TargetSettings in force; missing
// users leave out the author rules.
struct TargetTables
{
    mysqlpp::StoreQueryResult contents, metas, postCategories;
    std::optional<mysqlpp::StoreQueryResult> users, options;
};

/// The first segments of Typecho's own files and addresses, which no old address may take.
bool ShadowsTypecho(const std::string& path)
{
    // The search starts behind the leading '/', which \a path must have. "/admin/5.html" gives end
    // 6 and the segment "admin", a match; "/feed.html" gives "feed.html", which is not one,
    // because the whole segment is compared.
    const std::size_t end = path.find('/', 1);
    const std::string first = path.substr(1, end == std::string::npos ? end : end - 1);
    for (const char* name : {"index.php", "admin", "usr", "var", "feed", "action"}) {
        if (first == name)
            return true;
    }
    return false;
}

/// Typecho's year, month and day of a time stamp, in the blog's time zone.
void AddDate(std::map<std::string, std::string>& values, std::int64_t created,
             std::int64_t timezone)
{
    // Days since 1970-01-01 to the civil date (H. Hinnant's algorithm).
    std::int64_t seconds = created + timezone;
    // Division rounds toward zero, so a time before 1970 needs one day less: -1 second gives 0 - 1
    // = day -1.
    std::int64_t days = seconds / 86400 - (seconds % 86400 < 0 ? 1 : 0);
    // Moves day 0 to 1 March of year 0. Years that begin in March have the leap day at their end,
    // which keeps the month arithmetic below regular.
    days += 719468;
    // An era is 400 years, or 146097 days. The subtraction for negative days makes the division
    // round down, so dayOfEra stays within 0 to 146096.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    // Takes out the leap days before dividing by 365. For 1970-01-01, day 719468 is era 4,
    // dayOfEra 135080, and (135080 - 92 + 3 - 0) / 365 = 369.
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months are counted from March as 0. The same date has dayOfYear 306, so mp is 1532 / 153 =
    // 10, the day is 306 - 306 + 1 = 1 and the month 10 - 9 = 1.
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March-based year before, hence the added 1: 369 + 1600 +
    // 1 = 1970.
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    const auto twoDigits = [](std::int64_t value) {
        return (value < 10 ? "0" : "") + std::to_string(value);
    };
    // The year goes in as it is, while month and day get a leading zero below ten: 7 becomes "07".
    values["year"] = std::to_string(year);
    values["month"] = twoDigits(month);
    values["day"] = twoDigits(day);
}

// Reads a decimal with an optional minus sign, such as "-18000"; other text gives \a fallback.
std::int64_t Number(const std::string& text, std::int64_t fallback)
{
    const bool negative = !text.empty() && text[0] == '-';
    const std::string digits = negative ? text.substr(1) : text;
    // Fifteen digits fit easily into 64 bits, so std::stoll cannot overflow and throw.
    if (!IsDecimal(digits) || digits.size() > 15)
        return fallback;
    const std::int64_t value = std::stoll(digits);
    return negative ? -value : value;
}

/// What the target's settings say about its addresses.
struct TargetSettings
{
    // Starts from the default patterns, which ReadRoutingTable then changes from the stored table.
    // MapBuilder looks routes up with at(), which throws for a missing name.
    RoutePatterns routes = DefaultRoutePatterns();
    // Set when the stored routing table could not be read; the builder then adds a note to the
    // map.
    bool routesUnreadable = false;
    bool rewrite = false;
    bool commentPaging = false;
    // Seconds east of UTC, added to a post's time stamp before its date is taken: 28800 is eight
    // hours.
    std::int64_t timezone = 28800; // Typecho's installer's default
};

// Each setting has its own field, so the order of the rows does not matter.
TargetSettings ReadSettings(const std::optional<mysqlpp::StoreQueryResult>& options)
{
    TargetSettings settings;
    // Without the options table the map is still made, from the defaults alone.
    if (!options)
        return settings;
    for (const mysqlpp::Row& row : *options) {
        const std::string name = Text(row[target_column::kOptionName]);
        const std::string value = Text(row[target_column::kOptionValue]);
        if (name == "routingTable")
            settings.routesUnreadable = !ReadRoutingTable(value, settings.routes);
        else if (name == "rewrite")
            settings.rewrite = value == "1";
        else if (name == "commentsPageBreak")
            settings.commentPaging = value == "1";
        else if (name == "timezone")
            settings.timezone = Number(value, settings.timezone);
    }
    // A flag is on for exactly "1", and a time zone that Number cannot read keeps the default
    // offset.
    return settings;
}

/// Collects the rules; the first rule for an old address wins, as the old blog's own
/// routing tried categories before posts.
class MapBuilder
{
public:
    MapBuilder(const TargetSettings& settings, const RedirectRequest& request,
               const std::string& base)
        : routes_(settings.routes), base_(base)
    {
        // The request can switch rewriting on when the target's setting does not say so, but it
        // cannot switch it off.
        map_.urlRewrite = settings.rewrite || request.urlRewrite;
        map_.commentPaging = settings.commentPaging;
        map_.oldBase = base;
        // Needs map_.urlRewrite from above, and the general addresses below need this prefix in
        // turn, so the order of these statements matters.
        index_ = base + IndexPrefix(map_.urlRewrite);
        map_.general = GeneralAddressesOf(routes_, index_);
        feedIndex_ = map_.general.feed;
        if (settings.routesUnreadable)
            map_.notes.push_back(message::kRedirectUnreadableRoutes);
    }

    /// The new address of route \a name.
    std::string Address(const std::string& name, const std::map<std::string, std::string>& values,
                        const std::string* prefix = nullptr) const
    {
        // The table starts from the defaults, so it holds every route asked for here.
        return RouteAddress(routes_.at(name), values, prefix ? *prefix : index_);
    }

    /// The feed of what route \a name with \a values addresses.
    std::string FeedAddress(const std::string& name,
                            const std::map<std::string, std::string>& values) const
    {
        // The same route pattern as the page's own address, put behind the feed's prefix instead
        // of the index prefix.
        return Address(name, values, &feedIndex_);
    }

    /// Whether route \a name's pattern takes \a param.
    bool Uses(const std::string& name, const std::string& param) const
    {
        // Looks for the parameter bare, "[slug]", or followed by a colon and more, "[slug:". The
        // character after the name keeps a longer name with the same beginning from matching.
        const std::string& pattern = routes_.at(name);
        return pattern.find("[" + param + "]") != std::string::npos ||
               pattern.find("[" + param + ":") != std::string::npos;
    }

    /// One old address: \a path relative to the blog ("/" with a query for its front page).
    void Add(const std::string& path, const std::string& oldQuery, const std::string& newPath,
             RedirectKind kind, const std::string& what, const std::string& pagedPath = {})
    {
        // Old paths are stored unencoded with the blog's base in front: base "/blog" and path
        // "/post/12" give "/blog/post/12".
        const std::string oldPath = base_ + path;
        // The line break keeps path and query apart in the key. A repeated address is dropped
        // silently, which lets the callers offer overlapping forms freely. The key is recorded
        // before the check below, so a refused address is reported once.
        if (!seen_.insert(oldPath + '\n' + oldQuery).second)
            return;
        // An address with a query is exempt: "/" with "sort=3" takes nothing from the new blog's
        // own files.
        if (oldQuery.empty() && ShadowsTypecho(path)) {
            LeftOut(message::kRedirectShadowsTypecho, what, oldPath);
            return;
        }
        map_.rules.push_back(RedirectRule{oldPath, oldQuery, newPath, kind, what, pagedPath});
    }

    void LeftOut(const char* format, const std::string& what, const std::string& detail)
    {
        // Both texts are filled in at once, so \a format has to take the item first and the
        // address or name second.
        map_.leftOut.push_back(FormatText(format, {what, detail}));
    }

    /// A slug's part of a new address, or empty (with a line) when Typecho cannot route it:
    /// its router reads a '/' as the end of the slug.
    std::string SlugPart(const std::string& slug, const std::string& what, bool used = true)
    {
        // With \a used false the slug does not appear in the address, so a '/' in it is no reason
        // to lose the redirect.
        if (used && slug.find('/') != std::string::npos) {
            LeftOut(message::kRedirectSlashInSlug, what, slug);
            return {};
        }
        // An empty slug comes back empty as well, so callers compare the result with the slug they
        // passed to tell a refusal from a slug that was empty.
        return PercentEncode(slug);
    }

    /// With URL rewriting the new addresses have no "/index.php", and an old one may be a
    /// live new one (a page's "/about.html"): those are dropped.
    RedirectMap Finish()
    {
        // New paths are percent-encoded and old ones are not, so the new ones are decoded before
        // the two are compared.
        std::set<std::string> live;
        for (const RedirectRule& rule : map_.rules)
            live.insert(PercentDecode(rule.newPath));
        std::vector<RedirectRule> kept;
        for (RedirectRule& rule : map_.rules) {
            // A rule whose old and new path are equal is caught here as well; it would redirect an
            // address to itself. Rules with a query stay, since the path alone does not identify
            // them.
            if (rule.oldQuery.empty() && live.count(rule.oldPath))
                LeftOut(message::kRedirectIsNewAddress, rule.what, rule.oldPath);
            else
                kept.push_back(std::move(rule));
        }
        map_.rules = std::move(kept);
        // The map is moved out, so Finish ends the builder's use.
        return std::move(map_);
    }

private:
    RoutePatterns routes_;
    std::string base_;
    // Put in front of a route's address unless the caller passes another prefix.
    std::string index_;
    std::string feedIndex_;
    RedirectMap map_;
    // Old path, line break and query of the addresses offered so far, including those refused for
    // shadowing Typecho.
    std::set<std::string> seen_;
};

// A category of the old blog. Its parent is an id, to be looked up in the same map that holds the
// categories by id.
struct Category
{
    std::string name;
    std::string alias;
    std::string parent;
};

/// The new blog's categories: their slugs and parents, for their addresses.
struct TargetCategories
{
    std::map<std::string, std::pair<std::string, std::string>> byMid; // mid: slug, parent

    /// The router's values of a category's addresses: its slug, mid and the slugs from its
    /// top category down to it, or false (with a line) when a slug the route uses holds '/'.
    bool Values(MapBuilder& builder, const std::string& route, const std::string& mid,
                const std::string& what, std::map<std::string, std::string>& values,
                bool forPost = false) const
    {
        // An unknown category gives false without a line in the map's list of left-out items.
        const auto found = byMid.find(mid);
        if (found == byMid.end())
            return false;
        // Post routes name the category's slug "category", while the category's own routes call it
        // "slug".
        const bool usesSlug = builder.Uses(route, forPost ? "category" : "slug");
        const bool usesDirectory = builder.Uses(route, "directory");
        std::vector<std::string> chain;
        std::set<std::string> visited;
        // Climbs to the top category and puts each slug in front, so the chain reads from the top
        // down. It ends at a parent that is not a category here. The visited set ends a circle:
        // with A under B and B under A, starting from A gives B, A and then stops.
        for (auto at = found; at != byMid.end() && visited.insert(at->first).second;
             at = byMid.find(at->second.second))
            chain.insert(chain.begin(), at->second.first);
        std::string directory;
        // Joins the encoded slugs with '/': "tech" under "news" gives "news/tech". One refused
        // slug gives up the category, since the path would be incomplete.
        for (const std::string& slug : chain) {
            const std::string part = builder.SlugPart(slug, what, usesDirectory);
            if (part.empty() && !slug.empty())
                return false;
            directory += (directory.empty() ? "" : "/") + part;
        }
        // The category's own slug is checked again under its own parameter: a route may use the
        // slug without the directory, and then the loop above let a '/' pass.
        const std::string part = builder.SlugPart(found->second.first, what, usesSlug);
        if (part.empty() && !found->second.first.empty())
            return false;
        // Written after the last check, so a false result leaves the caller's values as they were.
        values[forPost ? "category" : "slug"] = part;
        values["directory"] = directory;
        if (!forPost)
            values["mid"] = mid;
        return true;
    }
};

void AddCategories(MapBuilder& builder, const SourceTables& source,
                   const TargetCategories& targetCategories,
                   std::map<std::string, Category>& categories)
{
    // The map is filled completely before the first rule is made, because a category may come
    // before its parent. AddPosts uses the same map later.
    for (const mysqlpp::Row& row : source.sorts)
        categories[Text(row[column::kAddressCategoryId])] = Category{
            Text(row[column::kAddressCategoryName]), Text(row[column::kAddressCategoryAlias]),
            Text(row[column::kAddressCategoryParent])};
    // Ids are ordered as text, "10" before "2". When two categories claim one alias, the first in
    // that order keeps the address.
    for (const auto& [sid, category] : categories) {
        const std::string what = FormatText(message::kRedirectCategory, {category.name});
        std::map<std::string, std::string> values;
        // The old category's id is looked up as the new one's mid, so this pairing relies on
        // categories keeping their ids.
        if (!targetCategories.Values(builder, "category", sid, what, values))
            continue;
        const std::string list = builder.Address("category", values);
        // The placeholder goes through the route like a page number, which leaves "{page}" in the
        // paged address where the number belongs. It is then removed, so the feed address below is
        // built without it.
        values["page"] = "{page}";
        const std::string paged = builder.Address("category_page", values);
        values.erase("page");
        const auto add = [&](const std::string& path, const std::string& query) {
            builder.Add(path, query, list, RedirectKind::List, what, paged);
        };
        add("/sort/" + sid, "");
        add("/", "sort=" + sid);
        // A feed has one address whatever the page, so it gets a fixed rule and no paged address.
        builder.Add("/rss.php", "sort=" + sid, builder.FeedAddress("category", values),
                    RedirectKind::Fixed, what);
        const std::string& alias = category.alias;
        if (alias.empty())
            continue;
        // The forms with the id are already added here, so the category loses just its alias
        // addresses.
        if (alias.find('/') != std::string::npos) {
            builder.LeftOut(message::kRedirectSlashInName, what, alias);
            continue;
        }
        add("/sort/" + alias, "");
        // A bare number is the form of a post's address, "/12", so a numeric alias is left to the
        // "/sort/" form above.
        if (IsDecimal(alias))
            continue;
        add("/" + alias, "");
        // One level of nesting is covered: "tech" under "news" gives "/news/tech", without any
        // grandparent.
        const auto parent = categories.find(category.parent);
        if (parent != categories.end() && !parent->second.alias.empty())
            add("/" + parent->second.alias + "/" + alias, "");
    }
}

void AddPosts(MapBuilder& builder, const SourceTables& source, const TargetTables& target,
              const TargetCategories& targetCategories, std::int64_t timezone,
              const std::map<std::string, Category>& categories)
{
    struct Content
    {
        std::string slug, type, created;
    };
    std::map<std::string, Content> contents;
    for (const mysqlpp::Row& row : target.contents)
        contents[Text(row[target_column::kCid])] =
            Content{Text(row[target_column::kSlug]), Text(row[target_column::kType]),
                    Text(row[target_column::kCreated])};
    // emplace keeps the first row of a post, so with several categories the order of the select
    // decides which one enters the address.
    std::map<std::string, std::string> firstCategory; // cid: mid
    for (const mysqlpp::Row& row : target.postCategories)
        firstCategory.emplace(Text(row[target_column::kLinkCid]),
                              Text(row[target_column::kLinkMid]));
    for (const mysqlpp::Row& row : source.posts) {
        const std::string gid = Text(row[column::kAddressPostId]);
        const std::string alias = Text(row[column::kAddressPostAlias]);
        // Posts are paired by id, old gid with new cid. A post that is not in the new blog gets no
        // rule.
        const auto content = contents.find(gid);
        if (content == contents.end())
            continue;
        const Content& c = content->second;
        // Drafts get their redirects too, by the route of what they will be once published.
        const bool isPost = c.type == "post" || c.type == "post_draft";
        if (!isPost && c.type != "page" && c.type != "page_draft")
            continue;
        const std::string route = isPost ? "post" : "page";
        const std::string what =
            FormatText(isPost ? message::kRedirectPost : message::kRedirectPage, {gid});
        std::map<std::string, std::string> values = {{"cid", gid}};
        const std::string slug = builder.SlugPart(c.slug, what, builder.Uses(route, "slug"));
        // Empty after a non-empty slug means SlugPart refused and reported it; a slug stored empty
        // goes on.
        if (slug.empty() && !c.slug.empty())
            continue;
        values["slug"] = slug;
        // An unreadable creation time counts as 0, so the date then falls at the start of 1970.
        AddDate(values, Number(c.created, 0), timezone);
        if (isPost) {
            // A post without a category still needs these two values for a route that asks for
            // them. With a category, Values overwrites both, and its failure drops the post.
            values["category"] = "";
            values["directory"] = "";
            const auto mid = firstCategory.find(gid);
            if (mid != firstCategory.end() &&
                !targetCategories.Values(builder, route, mid->second, what, values, true))
                continue;
        } else {
            // A page the run writes has no parent: its directory is its own slug.
            values["directory"] = slug;
        }
        const std::string address = builder.Address(route, values);
        const auto add = [&](const std::string& path, const std::string& query) {
            builder.Add(path, query, address, RedirectKind::Single, what);
        };
        // Post 12 answers at "/post-12.html", "/post/12", "/12.html", "/12" and "/?post=12"; these
        // lead to one new address.
        add("/post-" + gid + ".html", "");
        add("/post/" + gid, "");
        add("/" + gid + ".html", "");
        add("/" + gid, "");
        add("/", "post=" + gid);
        // The category form names the category by alias, else by name.
        std::vector<std::string> sorts;
        const auto category = categories.find(Text(row[column::kAddressPostCategory]));
        if (category != categories.end()) {
            // Both spellings become rules, alias first; if they are equal, the builder drops the
            // second. A name with '/' would add a segment to the path and is passed over.
            for (const std::string& name : {category->second.alias, category->second.name}) {
                if (!name.empty() && name.find('/') == std::string::npos)
                    sorts.push_back(name);
            }
        }
        for (const std::string& sort : sorts)
            add("/" + sort + "/" + gid + ".html", "");
        // An alias "45" would claim "/45", which belongs to post 45, so a numeric alias gets no
        // rules.
        if (alias.empty() || IsDecimal(alias))
            continue;
        if (alias.find('/') != std::string::npos) {
            builder.LeftOut(message::kRedirectSlashInName, what, alias);
            continue;
        }
        // Categories were added earlier, so a category with this alias keeps "/alias" and the post
        // is still reached by its other forms.
        add("/" + alias, "");
        add("/" + alias + ".html", "");
        // For alias "hello" in category "tech" this gives "/tech/hello" and "/tech/hello.html".
        for (const std::string& sort : sorts) {
            add("/" + sort + "/" + alias, "");
            add("/" + sort + "/" + alias + ".html", "");
        }
    }
}

/// Tags get new ids, so a tag is found by its name, as the run wrote it; tags the run made
/// one (names alike but for letter case or escaping) lead their old addresses to that one.
void AddTags(MapBuilder& builder, const SourceTables& source, const TargetTables& target)
{
    std::map<std::string, std::string> slugByName;   // the first tag row of a name
    std::map<std::string, std::string> slugByFolded; // the same by its name without case
    for (const mysqlpp::Row& row : target.metas) {
        if (Text(row[target_column::kMetaType]) != "tag")
            continue;
        const std::string name = Text(row[target_column::kMetaName]);
        // emplace keeps the first row of a name, here and in the map without case, so later rows
        // do not change where a name leads.
        slugByName.emplace(name, Text(row[target_column::kMetaSlug]));
        slugByFolded.emplace(AsciiLower(name), Text(row[target_column::kMetaSlug]));
    }
    std::set<std::string> done;
    for (const mysqlpp::Row& row : source.tags) {
        const std::string name = Text(row[column::kAddressTagName]);
        // A name that occurs twice in the source is handled once, which also keeps a left-out line
        // from being repeated.
        if (name.empty() || !done.insert(name).second)
            continue;
        const std::string what = FormatText(message::kRedirectTag, {name});
        std::string slug;
        bool found = false;
        // Tries the name as it stands, then as TargetTagName writes it; the found flag lets the
        // first hit stand.
        for (const std::string& key : {name, TargetTagName(name)}) {
            const auto at = slugByName.find(key);
            if (!found && at != slugByName.end()) {
                slug = at->second;
                found = true;
            }
        }
        // Letter case is ignored after both exact tries have failed, so of two tags "PHP" and
        // "php" each still finds its own row. If just "php" exists, "PHP" ends there.
        for (const std::string& key : {name, TargetTagName(name)}) {
            const auto at = slugByFolded.find(AsciiLower(key));
            if (!found && at != slugByFolded.end()) {
                slug = at->second;
                found = true;
            }
        }
        if (!found) {
            builder.LeftOut(message::kRedirectNoTagRow, what, "");
            continue;
        }
        const std::string part = builder.SlugPart(slug, what);
        // Unlike a category's or a post's, a tag's empty slug also ends the work on it.
        if (part.empty())
            continue;
        // The directory is given as empty, so a tag route that asks for it finds a value.
        std::map<std::string, std::string> values = {{"slug", part}, {"directory", ""}};
        const std::string list = builder.Address("tag", values);
        values["page"] = "{page}";
        const std::string paged = builder.Address("tag_page", values);
        const auto add = [&](const std::string& path, const std::string& query) {
            builder.Add(path, query, list, RedirectKind::List, what, paged);
        };
        // A '/' in the name would split the path, so the path forms are left out; the query forms
        // below still work.
        if (name.find('/') != std::string::npos) {
            builder.LeftOut(message::kRedirectSlashInName, what, name);
        } else {
            add("/tag/" + name, "");
            // The old blog's own page links put a space as '+', which stays in the path.
            std::string plus = name;
            for (char& c : plus) {
                if (c == ' ')
                    c = '+';
            }
            // For a name without spaces this repeats the line above, and the builder drops it.
            add("/tag/" + plus, "");
        }
        // Queries are stored as they are sent, still encoded, so each spelling of a name needs its
        // own rule.
        add("/", "tag=" + PercentEncode(name));
        add("/", "tag=" + FormEncode(name));
        // Some clients send the bytes of a name unencoded.
        bool plain = true;
        for (const char c : name) {
            // char may be signed, and bytes of 0x80 and above would then be negative and fail the
            // comparison.
            const auto byte = static_cast<unsigned char>(c);
            // An ASCII character passes if encoding leaves it one character long. One that has to
            // be encoded could change the query's meaning when sent raw, so such a name gets no
            // raw form.
            plain = plain && (byte >= 0x80 || PercentEncode(std::string(1, c)).size() == 1);
        }
        if (plain)
            add("/", "tag=" + name);
    }
}

/// Authors are found by their user name, whatever ids the two blogs gave them; the old blog's
/// founder (uid 1) is the new blog's administrator (uid 1), whose name the installer chose.
void AddAuthors(MapBuilder& builder, const SourceTables& source, const TargetTables& target)
{
    // Both user tables are optional reads; without either one, authors cannot be paired.
    if (!source.users || !target.users)
        return;
    std::map<std::string, std::string> uidByName;
    bool hasAdministrator = false;
    for (const mysqlpp::Row& row : *target.users) {
        const std::string uid = Text(row[target_column::kUid]);
        uidByName.emplace(Text(row[target_column::kUserName]), uid);
        // Remembers whether the new blog has a uid 1 at all, so that the founder is not sent to a
        // missing account.
        hasAdministrator = hasAdministrator || uid == "1";
    }
    for (const mysqlpp::Row& row : *source.users) {
        const std::string uid = Text(row[column::kAddressUserId]);
        const std::string name = Text(row[column::kAddressUserName]);
        const auto found = uidByName.find(name);
        std::string newUid;
        // Uid 1 is decided before the name is looked at. For the others, an old uid 4 named
        // "editor" whose name has uid 7 in the new blog leads from "/author/4" to the address of
        // author 7. A user without a match gets no rule.
        if (uid == "1" && hasAdministrator)
            newUid = "1";
        else if (found != uidByName.end() && IsDecimal(found->second))
            newUid = found->second;
        else
            continue;
        const std::string what = FormatText(message::kRedirectAuthor, {name});
        std::map<std::string, std::string> values = {{"uid", newUid}};
        const std::string list = builder.Address("author", values);
        values["page"] = "{page}";
        const std::string paged = builder.Address("author_page", values);
        builder.Add("/author/" + uid, "", list, RedirectKind::List, what, paged);
        builder.Add("/", "author=" + uid, list, RedirectKind::List, what, paged);
    }
}

} // namespace

namespace {

// Does the work of ReadRedirectMap and may throw. The settings are checked before the first
// connection, so a bad prefix or base costs no wait for a server.
Outcome<RedirectMap> ReadAndPair(const ConnectionSettings& source, const ConnectionSettings& target,
                                 const RedirectRequest& request, const ConnectionTimeouts& timeouts)
{
    std::string base;
    if (!NormalizeRedirectBase(request.base, base))
        return Fail(FormatText(message::kRedirectBadBase, {request.base}));
    // The prefix becomes part of the statements' text as a piece of table names, so it has to pass
    // this check before a select is built.
    if (!IsValidTablePrefix(source.tablePrefix))
        return Fail(FormatText(message::kBadPrefix, {message::kSourceSide, source.tablePrefix}));
    if (!IsValidTablePrefix(target.tablePrefix))
        return Fail(FormatText(message::kBadPrefix, {message::kTargetSide, target.tablePrefix}));

    // The block ends the old blog's connection before the new one opens; the rows stay in \a from.
    SourceTables from;
    {
        // false turns the library's exceptions off, so errors are reported through the Outcome
        // values.
        mysqlpp::Connection connection(false);
        if (const auto connected =
                ConnectToServer(connection, source, message::kSourceSide, timeouts);
            !connected)
            return Fail(connected.Error().message);
        const std::string& p = source.tablePrefix;
        // The first failed read skips the remaining ones and its message is returned.
        Outcome<> read = ReadNeeded(connection, SelectText(source_select::kPostAddresses, p), p,
                                    "blog", from.posts);
        if (read)
            read = ReadNeeded(connection, SelectText(source_select::kCategoryAddresses, p), p,
                              "sort", from.sorts);
        if (read)
            read = ReadNeeded(connection, SelectText(source_select::kTagAddresses, p), p, "tag",
                              from.tags);
        if (!read)
            return Fail(read.Error());
        // Read after the check above, because a failure here merely costs the author rules.
        from.users = ReadWanted(connection, SelectText(source_select::kUserAddresses, p));
    }

    TargetTables to;
    {
        mysqlpp::Connection connection(false);
        if (const auto connected =
                ConnectToServer(connection, target, message::kTargetSide, timeouts);
            !connected)
            return Fail(connected.Error().message);
        const std::string& p = target.tablePrefix;
        // The same pattern for the new blog: three needed tables, then two that the map can do
        // without.
        Outcome<> read = ReadNeeded(
            connection, TargetSelect(target_column::kContents, sql::kRedirectContentsFrom, p), p,
            "contents", to.contents);
        if (read)
            read = ReadNeeded(connection,
                              TargetSelect(target_column::kMetas, sql::kRedirectMetasFrom, p), p,
                              "metas", to.metas);
        if (read)
            read =
                ReadNeeded(connection,
                           TargetSelect(target_column::kLinks, sql::kRedirectPostCategoriesFrom, p),
                           p, "relationships", to.postCategories);
        if (!read)
            return Fail(read.Error());
        to.users =
            ReadWanted(connection, TargetSelect(target_column::kUsers, sql::kRedirectUsersFrom, p));
        to.options = ReadWanted(
            connection, TargetSelect(target_column::kOptions, sql::kRedirectOptionsFrom, p));
    }

    // Settings come first, since the builder fixes its prefixes from them when it is constructed.
    const TargetSettings settings = ReadSettings(to.options);
    MapBuilder builder(settings, request, base);
    TargetCategories targetCategories;
    // The metas rows hold categories and tags together. Categories are taken out here, before
    // AddCategories and AddPosts need them; AddTags picks the tags itself.
    for (const mysqlpp::Row& row : to.metas) {
        if (Text(row[target_column::kMetaType]) == "category")
            targetCategories.byMid[Text(row[target_column::kMid])] = {
                Text(row[target_column::kMetaSlug]), Text(row[target_column::kMetaParent])};
    }
    std::map<std::string, Category> categories;
    // This order is the precedence between kinds. It also fills \a categories, which AddPosts
    // needs for the addresses that carry a category name.
    AddCategories(builder, from, targetCategories, categories);
    AddPosts(builder, from, to, targetCategories, settings.timezone, categories);
    AddTags(builder, from, to);
    AddAuthors(builder, from, to);

    return builder.Finish();
}

} // namespace

// Turns the blog's folder into a prefix for paths that begin with '/': "/blog/" becomes "/blog",
// and both "/" and an empty base become empty. On false, \a normalized is unchanged.
bool NormalizeRedirectBase(std::string_view base, std::string& normalized)
{
    std::string path(base);
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    // Tests the text as given, because the path may be empty by now; "blog" without its leading
    // '/' is refused.
    if (!base.empty() && base[0] != '/')
        return false;
    // Letters, digits and these marks need no percent-encoding, so the base reads the same in old
    // and new addresses. A '%' or a space is refused.
    for (const char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                           c == '/';
        if (!plain)
            return false;
    }
    // Slashes at the end are gone by now, so this refuses doubled ones inside, as in "/a//b".
    if (path.find("//") != std::string::npos)
        return false;
    normalized = path;
    return true;
}

Outcome<RedirectMap> ReadRedirectMap(const ConnectionSettings& source,
                                     const ConnectionSettings& target,
                                     const RedirectRequest& request,
                                     const ConnectionTimeouts& timeouts)
{
    try {
        // The connections are local objects of ReadAndPair, so an exception closes them on its way
        // here, and callers see a failed Outcome like the others.
        return ReadAndPair(source, target, request, timeouts);
    } catch (const std::exception& error) {
        // Running out of memory, say: the map is not made.
        return Fail(error.what());
    }
}

} // namespace larchway
