#include "engine/redirect/RedirectMap.h"

#include "engine/base/HtmlEscape.h"
#include "engine/base/Statements.h"
#include "engine/base/TablePrefix.h"
#include "engine/base/TextFormat.h"
#include "engine/connect/ServerConnection.h"
#include "engine/model/Messages.h"
#include "engine/redirect/RedirectMessages.h"
#include "engine/redirect/RedirectRoutes.h"

#include <cstdint>
#include <map>
#include <mysql++/mysql++.h>
#include <set>

namespace larchway {

namespace {

std::string Text(const mysqlpp::String& value)
{
    return std::string(value.data(), value.length());
}

struct Stored
{
    mysqlpp::StoreQueryResult rows;
    bool ok = false;
    std::string error;
};

Stored Store(mysqlpp::Connection& connection, const char* statement, const std::string& prefix)
{
    mysqlpp::Query query = connection.query();
    query << FormatText(statement, {prefix, prefix});
    Stored result;
    result.rows = query.store();
    result.ok = query.errnum() == 0;
    result.error = query.error();
    return result;
}

struct SourceTables
{
    Stored posts, sorts, tags, users;
};

struct TargetTables
{
    Stored contents, metas, postCategories, users, options;
};

/// The first segments of Typecho's own files and addresses, which no old address may take.
bool ShadowsTypecho(const std::string& path)
{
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
    std::int64_t days = seconds / 86400 - (seconds % 86400 < 0 ? 1 : 0);
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    const auto twoDigits = [](std::int64_t value) {
        return (value < 10 ? "0" : "") + std::to_string(value);
    };
    values["year"] = std::to_string(year);
    values["month"] = twoDigits(month);
    values["day"] = twoDigits(day);
}

std::int64_t Number(const std::string& text, std::int64_t fallback)
{
    const bool negative = !text.empty() && text[0] == '-';
    const std::string digits = negative ? text.substr(1) : text;
    if (!IsDecimal(digits) || digits.size() > 15)
        return fallback;
    const std::int64_t value = std::stoll(digits);
    return negative ? -value : value;
}

/// What the target's settings say about its addresses.
struct TargetSettings
{
    RoutePatterns routes = DefaultRoutePatterns();
    bool routesUnreadable = false;
    bool rewrite = false;
    bool commentPaging = false;
    std::int64_t timezone = 28800; // Typecho's installer's default
};

TargetSettings ReadSettings(const Stored& options)
{
    TargetSettings settings;
    if (!options.ok)
        return settings;
    for (const mysqlpp::Row& row : options.rows) {
        const std::string name = Text(row[0]);
        const std::string value = Text(row[1]);
        if (name == "routingTable")
            settings.routesUnreadable = !ReadRoutingTable(value, settings.routes);
        else if (name == "rewrite")
            settings.rewrite = value == "1";
        else if (name == "commentsPageBreak")
            settings.commentPaging = value == "1";
        else if (name == "timezone")
            settings.timezone = Number(value, settings.timezone);
    }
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
        map_.urlRewrite = settings.rewrite || request.urlRewrite;
        map_.commentPaging = settings.commentPaging;
        map_.oldBase = base;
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
        return Address(name, values, &feedIndex_);
    }

    /// Whether route \a name's pattern takes \a param.
    bool Uses(const std::string& name, const std::string& param) const
    {
        const std::string& pattern = routes_.at(name);
        return pattern.find("[" + param + "]") != std::string::npos ||
               pattern.find("[" + param + ":") != std::string::npos;
    }

    /// One old address: \a path relative to the blog ("/" with a query for its front page).
    void Add(const std::string& path, const std::string& oldQuery, const std::string& newPath,
             RedirectKind kind, const std::string& what, const std::string& pagedPath = {})
    {
        const std::string oldPath = base_ + path;
        if (!seen_.insert(oldPath + '\n' + oldQuery).second)
            return;
        if (oldQuery.empty() && ShadowsTypecho(path)) {
            LeftOut(message::kRedirectShadowsTypecho, what, oldPath);
            return;
        }
        map_.rules.push_back(RedirectRule{oldPath, oldQuery, newPath, kind, what, pagedPath});
    }

    void LeftOut(const char* format, const std::string& what, const std::string& detail)
    {
        map_.leftOut.push_back(FormatText(format, {what, detail}));
    }

    /// A slug's part of a new address, or empty (with a line) when Typecho cannot route it:
    /// its router reads a '/' as the end of the slug.
    std::string SlugPart(const std::string& slug, const std::string& what, bool used = true)
    {
        if (used && slug.find('/') != std::string::npos) {
            LeftOut(message::kRedirectSlashInSlug, what, slug);
            return {};
        }
        return PercentEncode(slug);
    }

    /// With URL rewriting the new addresses have no "/index.php", and an old one may be a
    /// live new one (a page's "/about.html"): those are dropped.
    RedirectMap Finish()
    {
        std::set<std::string> live;
        for (const RedirectRule& rule : map_.rules)
            live.insert(PercentDecode(rule.newPath));
        std::vector<RedirectRule> kept;
        for (RedirectRule& rule : map_.rules) {
            if (rule.oldQuery.empty() && live.count(rule.oldPath))
                LeftOut(message::kRedirectIsNewAddress, rule.what, rule.oldPath);
            else
                kept.push_back(std::move(rule));
        }
        map_.rules = std::move(kept);
        return std::move(map_);
    }

private:
    RoutePatterns routes_;
    std::string base_;
    std::string index_;
    std::string feedIndex_;
    RedirectMap map_;
    std::set<std::string> seen_;
};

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
        const auto found = byMid.find(mid);
        if (found == byMid.end())
            return false;
        const bool usesSlug = builder.Uses(route, forPost ? "category" : "slug");
        const bool usesDirectory = builder.Uses(route, "directory");
        std::vector<std::string> chain;
        std::set<std::string> visited;
        for (auto at = found; at != byMid.end() && visited.insert(at->first).second;
             at = byMid.find(at->second.second))
            chain.insert(chain.begin(), at->second.first);
        std::string directory;
        for (const std::string& slug : chain) {
            const std::string part = builder.SlugPart(slug, what, usesDirectory);
            if (part.empty() && !slug.empty())
                return false;
            directory += (directory.empty() ? "" : "/") + part;
        }
        const std::string part = builder.SlugPart(found->second.first, what, usesSlug);
        if (part.empty() && !found->second.first.empty())
            return false;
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
    for (const mysqlpp::Row& row : source.sorts.rows)
        categories[Text(row[0])] = Category{Text(row[1]), Text(row[2]), Text(row[3])};
    for (const auto& [sid, category] : categories) {
        const std::string what = "分类“" + category.name + "”";
        std::map<std::string, std::string> values;
        if (!targetCategories.Values(builder, "category", sid, what, values))
            continue;
        const std::string list = builder.Address("category", values);
        values["page"] = "{page}";
        const std::string paged = builder.Address("category_page", values);
        values.erase("page");
        const auto add = [&](const std::string& path, const std::string& query) {
            builder.Add(path, query, list, RedirectKind::List, what, paged);
        };
        add("/sort/" + sid, "");
        add("/", "sort=" + sid);
        builder.Add("/rss.php", "sort=" + sid, builder.FeedAddress("category", values),
                    RedirectKind::Fixed, what);
        const std::string& alias = category.alias;
        if (alias.empty())
            continue;
        if (alias.find('/') != std::string::npos) {
            builder.LeftOut(message::kRedirectSlashInName, what, alias);
            continue;
        }
        add("/sort/" + alias, "");
        if (IsDecimal(alias))
            continue;
        add("/" + alias, "");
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
    for (const mysqlpp::Row& row : target.contents.rows)
        contents[Text(row[0])] = Content{Text(row[1]), Text(row[2]), Text(row[3])};
    std::map<std::string, std::string> firstCategory; // cid: mid
    for (const mysqlpp::Row& row : target.postCategories.rows)
        firstCategory.emplace(Text(row[0]), Text(row[1]));
    for (const mysqlpp::Row& row : source.posts.rows) {
        const std::string gid = Text(row[0]);
        const std::string alias = Text(row[1]);
        const auto content = contents.find(gid);
        if (content == contents.end())
            continue;
        const Content& c = content->second;
        const bool isPost = c.type == "post" || c.type == "post_draft";
        if (!isPost && c.type != "page" && c.type != "page_draft")
            continue;
        const std::string route = isPost ? "post" : "page";
        const std::string what = (isPost ? "文章 " : "页面 ") + gid;
        std::map<std::string, std::string> values = {{"cid", gid}};
        const std::string slug = builder.SlugPart(c.slug, what, builder.Uses(route, "slug"));
        if (slug.empty() && !c.slug.empty())
            continue;
        values["slug"] = slug;
        AddDate(values, Number(c.created, 0), timezone);
        if (isPost) {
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
        add("/post-" + gid + ".html", "");
        add("/post/" + gid, "");
        add("/" + gid + ".html", "");
        add("/" + gid, "");
        add("/", "post=" + gid);
        // The category form names the category by alias, else by name.
        std::vector<std::string> sorts;
        const auto category = categories.find(Text(row[2]));
        if (category != categories.end()) {
            for (const std::string& name : {category->second.alias, category->second.name}) {
                if (!name.empty() && name.find('/') == std::string::npos)
                    sorts.push_back(name);
            }
        }
        for (const std::string& sort : sorts)
            add("/" + sort + "/" + gid + ".html", "");
        if (alias.empty() || IsDecimal(alias))
            continue;
        if (alias.find('/') != std::string::npos) {
            builder.LeftOut(message::kRedirectSlashInName, what, alias);
            continue;
        }
        add("/" + alias, "");
        add("/" + alias + ".html", "");
        for (const std::string& sort : sorts) {
            add("/" + sort + "/" + alias, "");
            add("/" + sort + "/" + alias + ".html", "");
        }
    }
}

std::string AsciiFolded(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

/// Tags get new ids, so a tag is found by its name, as the run wrote it; tags the run made
/// one (names alike but for letter case or escaping) lead their old addresses to that one.
void AddTags(MapBuilder& builder, const SourceTables& source, const TargetTables& target)
{
    std::map<std::string, std::string> slugByName;   // the first tag row of a name
    std::map<std::string, std::string> slugByFolded; // the same by its name without case
    for (const mysqlpp::Row& row : target.metas.rows) {
        if (Text(row[3]) != "tag")
            continue;
        slugByName.emplace(Text(row[1]), Text(row[2]));
        slugByFolded.emplace(AsciiFolded(Text(row[1])), Text(row[2]));
    }
    std::set<std::string> done;
    for (const mysqlpp::Row& row : source.tags.rows) {
        const std::string name = Text(row[0]);
        if (name.empty() || !done.insert(name).second)
            continue;
        const std::string what = "标签“" + name + "”";
        std::string slug;
        bool found = false;
        for (const std::string& key : {name, TargetTagName(name)}) {
            const auto at = slugByName.find(key);
            if (!found && at != slugByName.end()) {
                slug = at->second;
                found = true;
            }
        }
        for (const std::string& key : {name, TargetTagName(name)}) {
            const auto at = slugByFolded.find(AsciiFolded(key));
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
        if (part.empty())
            continue;
        std::map<std::string, std::string> values = {{"slug", part}, {"directory", ""}};
        const std::string list = builder.Address("tag", values);
        values["page"] = "{page}";
        const std::string paged = builder.Address("tag_page", values);
        const auto add = [&](const std::string& path, const std::string& query) {
            builder.Add(path, query, list, RedirectKind::List, what, paged);
        };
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
            add("/tag/" + plus, "");
        }
        add("/", "tag=" + PercentEncode(name));
        add("/", "tag=" + FormEncode(name));
        // Some clients send the bytes of a name unencoded.
        bool plain = true;
        for (const char c : name) {
            const auto byte = static_cast<unsigned char>(c);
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
    if (!source.users.ok || !target.users.ok)
        return;
    std::map<std::string, std::string> uidByName;
    bool hasAdministrator = false;
    for (const mysqlpp::Row& row : target.users.rows) {
        uidByName.emplace(Text(row[1]), Text(row[0]));
        hasAdministrator = hasAdministrator || Text(row[0]) == "1";
    }
    for (const mysqlpp::Row& row : source.users.rows) {
        const std::string uid = Text(row[0]);
        const std::string name = Text(row[1]);
        const auto found = uidByName.find(name);
        std::string newUid;
        if (uid == "1" && hasAdministrator)
            newUid = "1";
        else if (found != uidByName.end() && IsDecimal(found->second))
            newUid = found->second;
        else
            continue;
        const std::string what = "作者“" + name + "”";
        std::map<std::string, std::string> values = {{"uid", newUid}};
        const std::string list = builder.Address("author", values);
        values["page"] = "{page}";
        const std::string paged = builder.Address("author_page", values);
        builder.Add("/author/" + uid, "", list, RedirectKind::List, what, paged);
        builder.Add("/", "author=" + uid, list, RedirectKind::List, what, paged);
    }
}

RedirectMapResult Failure(std::string error)
{
    RedirectMapResult result;
    result.error = std::move(error);
    return result;
}

} // namespace

namespace {

RedirectMapResult ReadAndPair(const ConnectionSettings& source, const ConnectionSettings& target,
                              const RedirectRequest& request, const ConnectionTimeouts& timeouts)
{
    std::string refusal;
    std::string base;
    if (!NormalizeRedirectBase(request.base, base))
        return Failure(FormatText(message::kRedirectBadBase, {request.base}));
    if (!IsValidTablePrefix(source.tablePrefix))
        return Failure(FormatText(message::kBadPrefix, {message::kSourceSide, source.tablePrefix}));
    if (!IsValidTablePrefix(target.tablePrefix))
        return Failure(FormatText(message::kBadPrefix, {message::kTargetSide, target.tablePrefix}));

    SourceTables from;
    {
        mysqlpp::Connection connection(false);
        if (!ConnectToServer(connection, source, message::kSourceSide, timeouts, refusal))
            return Failure(refusal);
        const std::string& p = source.tablePrefix;
        from.posts = Store(connection, sql::kSelectRedirectPosts, p);
        if (!from.posts.ok)
            return Failure(
                FormatText(message::kRedirectReadFailed, {p + "blog", from.posts.error}));
        from.sorts = Store(connection, sql::kSelectRedirectSorts, p);
        if (!from.sorts.ok)
            return Failure(
                FormatText(message::kRedirectReadFailed, {p + "sort", from.sorts.error}));
        from.tags = Store(connection, sql::kSelectRedirectTags, p);
        if (!from.tags.ok)
            return Failure(FormatText(message::kRedirectReadFailed, {p + "tag", from.tags.error}));
        from.users = Store(connection, sql::kSelectRedirectUsers, p);
    }

    TargetTables to;
    {
        mysqlpp::Connection connection(false);
        if (!ConnectToServer(connection, target, message::kTargetSide, timeouts, refusal))
            return Failure(refusal);
        const std::string& p = target.tablePrefix;
        to.contents = Store(connection, sql::kSelectRedirectContents, p);
        if (!to.contents.ok)
            return Failure(
                FormatText(message::kRedirectReadFailed, {p + "contents", to.contents.error}));
        to.metas = Store(connection, sql::kSelectRedirectMetas, p);
        if (!to.metas.ok)
            return Failure(FormatText(message::kRedirectReadFailed, {p + "metas", to.metas.error}));
        to.postCategories = Store(connection, sql::kSelectRedirectPostCategories, p);
        if (!to.postCategories.ok)
            return Failure(FormatText(message::kRedirectReadFailed,
                                      {p + "relationships", to.postCategories.error}));
        to.users = Store(connection, sql::kSelectRedirectTargetUsers, p);
        to.options = Store(connection, sql::kSelectRedirectOptions, p);
    }

    const TargetSettings settings = ReadSettings(to.options);
    MapBuilder builder(settings, request, base);
    TargetCategories targetCategories;
    for (const mysqlpp::Row& row : to.metas.rows) {
        if (Text(row[3]) == "category")
            targetCategories.byMid[Text(row[0])] = {Text(row[2]), Text(row[4])};
    }
    std::map<std::string, Category> categories;
    AddCategories(builder, from, targetCategories, categories);
    AddPosts(builder, from, to, targetCategories, settings.timezone, categories);
    AddTags(builder, from, to);
    AddAuthors(builder, from, to);

    RedirectMapResult result;
    result.ok = true;
    result.map = builder.Finish();
    return result;
}

} // namespace

bool NormalizeRedirectBase(std::string_view base, std::string& normalized)
{
    std::string path(base);
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    if (!base.empty() && base[0] != '/')
        return false;
    for (const char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                           c == '/';
        if (!plain)
            return false;
    }
    if (path.find("//") != std::string::npos)
        return false;
    normalized = path;
    return true;
}

RedirectMapResult ReadRedirectMap(const ConnectionSettings& source,
                                  const ConnectionSettings& target, const RedirectRequest& request,
                                  const ConnectionTimeouts& timeouts)
{
    try {
        return ReadAndPair(source, target, request, timeouts);
    } catch (const std::exception& error) {
        // An option file that overrode a side's settings (see KeepsSettings).
        return Failure(error.what());
    }
}

} // namespace larchway
