/*
 * Pairs the old blog's addresses with the new blog's by comparing rows from both databases.
 * ReadAndPair loads the source tables, then the target tables, and passes them to the Add
 * functions, which put their rules into one MapBuilder. Their order matters: the first rule for an
 * address wins, and AddPosts needs the category map that AddCategories fills. Finish comes last,
 * because it filters the rules against the complete set of new addresses and empties the builder.
 * Problems come back as an error text in the result, except that unreadable user or paging data
 * merely leaves those parts out.
 */
#include "engine/RedirectMap.h"

#include "engine/HtmlEscape.h"
#include "engine/Messages.h"
#include "engine/RedirectMessages.h"
#include "engine/ServerConnection.h"
#include "engine/Statements.h"
#include "engine/TablePrefix.h"
#include "engine/TextFormat.h"

#include <map>
#include <mysql++/mysql++.h>
#include <set>

namespace larchway {

namespace {

// Copies by length and not up to the first NUL, so the value's bytes arrive complete.
std::string Text(const mysqlpp::String& value)
{
    return std::string(value.data(), value.length());
}

// A query's rows together with its outcome, so that the caller can decide whether a failed read
// ends the run or just leaves something out.
struct Stored
{
    mysqlpp::StoreQueryResult rows;
    bool ok = false;
    std::string error;
};

Stored Store(mysqlpp::Connection& connection, const char* statement, const std::string& prefix)
{
    mysqlpp::Query query = connection.query();
    query << FormatText(statement, {prefix});
    Stored result;
    result.rows = query.store();
    // The connections used here are opened with exceptions off, so a failed query gives an empty
    // result, and the error number is what tells it from an empty table.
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
    Stored contents, metas, users, commentPaging;
};

/// Collects the rules; the first rule for an old address wins, as the old blog's own
/// routing tried categories before posts.
class MapBuilder
{
public:
    explicit MapBuilder(bool urlRewrite) : prefix_(IndexPrefix(urlRewrite))
    {
        map_.urlRewrite = urlRewrite;
    }

    void Add(const std::string& oldPath, const std::string& oldQuery, const std::string& newPath,
             RedirectKind kind, const std::string& what)
    {
        // The newline keeps path and query apart in the key: path "/" with query "sort=1" must not
        // equal path "/sort=1" without a query. A repeated pair is dropped without a left-out
        // line, so callers may add the same address twice.
        if (seen_.insert(oldPath + '\n' + oldQuery).second)
            map_.rules.push_back(RedirectRule{oldPath, oldQuery, newPath, kind, what});
    }

    void LeftOut(const char* format, const std::string& what, const std::string& detail)
    {
        map_.leftOut.push_back(FormatText(format, {what, detail}));
    }

    /// A slug's part of a new address, or empty (with a line) when Typecho cannot route it.
    std::string SlugPart(const std::string& slug, const std::string& what)
    {
        if (slug.find('/') != std::string::npos) {
            LeftOut(message::kRedirectSlashInSlug, what, slug);
            return {};
        }
        return PercentEncode(slug);
    }

    const std::string& Prefix() const { return prefix_; }

    /// With URL rewriting the new addresses have no "/index.php", and an old one may be a
    /// live new one (a page's "/about.html"): those are dropped.
    RedirectMap Finish()
    {
        // New paths are percent-encoded and old ones are raw, so they are decoded before the
        // comparison. They are gathered from the whole list first, since a rule can clash with the
        // new address of a later one.
        std::set<std::string> live;
        for (const RedirectRule& rule : map_.rules)
            live.insert(PercentDecode(rule.newPath));
        std::vector<RedirectRule> kept;
        for (RedirectRule& rule : map_.rules) {
            // Rules with a query stay, even on a live path, because the new addresses built here
            // carry no query.
            if (rule.oldQuery.empty() && live.count(rule.oldPath))
                LeftOut(message::kRedirectIsNewAddress, rule.what, rule.oldPath);
            else
                kept.push_back(std::move(rule));
        }
        map_.rules = std::move(kept);
        // Moves the map out, so the builder must not be used afterwards.
        return std::move(map_);
    }

private:
    std::string prefix_;
    RedirectMap map_;
    std::set<std::string> seen_;
};

// A source category, stored in a map under its sid. The parent field is a sid too, and so a key
// into the same map.
struct Category
{
    std::string name;
    std::string alias;
    std::string parent;
};

// Looks up the target slug under the source's own sid, so it relies on categories having kept
// their ids. A category without a target row gets no rules, but stays in the map for its children
// and for AddPosts.
void AddCategories(MapBuilder& builder, const SourceTables& source,
                   const std::map<std::string, std::string>& categorySlugs,
                   std::map<std::string, Category>& categories)
{
    // The map is filled completely before any rule is made, because a child may be listed before
    // its parent.
    for (const mysqlpp::Row& row : source.sorts.rows)
        categories[Text(row[0])] = Category{Text(row[1]), Text(row[2]), Text(row[3])};
    // The order is that of the sid as text, "10" before "2". When two categories share an alias,
    // the first in this order gets the address.
    for (const auto& [sid, category] : categories) {
        const auto slug = categorySlugs.find(sid);
        if (slug == categorySlugs.end())
            continue;
        const std::string what = "分类“" + category.name + "”";
        const std::string part = builder.SlugPart(slug->second, what);
        if (part.empty())
            continue;
        const std::string list = builder.Prefix() + "/category/" + part + "/";
        builder.Add("/sort/" + sid, "", list, RedirectKind::List, what);
        builder.Add("/", "sort=" + sid, list, RedirectKind::List, what);
        builder.Add("/rss.php", "sort=" + sid, builder.Prefix() + "/feed/category/" + part + "/",
                    RedirectKind::Fixed, what);
        const std::string& alias = category.alias;
        if (alias.empty())
            continue;
        if (alias.find('/') != std::string::npos) {
            builder.LeftOut(message::kRedirectSlashInName, what, alias);
            continue;
        }
        builder.Add("/sort/" + alias, "", list, RedirectKind::List, what);
        // A numeric alias gets no address at the root: "/12" is also a form of post 12's address,
        // and the category would win it by being added first.
        if (IsDecimal(alias))
            continue;
        builder.Add("/" + alias, "", list, RedirectKind::List, what);
        // With the parent's alias "tech" and the alias "linux" this adds "/tech/linux". A parent
        // that has no row or no alias gives no such address.
        const auto parent = categories.find(category.parent);
        if (parent != categories.end() && !parent->second.alias.empty())
            builder.Add("/" + parent->second.alias + "/" + alias, "", list, RedirectKind::List,
                        what);
    }
}

// Matches a source gid with the target row of the same cid, so it relies on posts and pages having
// kept their ids. A post without a target row is passed over without a line.
void AddPosts(MapBuilder& builder, const SourceTables& source, const TargetTables& target,
              const std::map<std::string, Category>& categories)
{
    std::map<std::string, std::pair<std::string, std::string>> contents; // cid: slug, type
    for (const mysqlpp::Row& row : target.contents.rows)
        contents[Text(row[0])] = {Text(row[1]), Text(row[2])};
    for (const mysqlpp::Row& row : source.posts.rows) {
        const std::string gid = Text(row[0]);
        const std::string alias = Text(row[1]);
        const auto content = contents.find(gid);
        if (content == contents.end())
            continue;
        const auto& [slug, type] = content->second;
        std::string address;
        std::string what;
        // The target row's type picks the address: post 12 goes to "/archives/12/", a page with
        // the slug "about" to "/about.html", both after the prefix. Drafts get rules as well, so
        // the old addresses already lead to the right place when one is published.
        if (type == "post" || type == "post_draft") {
            what = "文章 " + gid;
            address = builder.Prefix() + "/archives/" + gid + "/";
        } else if (type == "page" || type == "page_draft") {
            what = "页面 " + gid;
            const std::string part = builder.SlugPart(slug, what);
            if (part.empty())
                continue;
            address = builder.Prefix() + "/" + part + ".html";
        } else {
            continue;
        }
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
            // Alias and name both yield paths, so post 12 in a category with the alias "linux" and
            // the name "Notes" gets "/linux/12.html" and "/Notes/12.html". If the two are equal,
            // Add drops the repeat.
            for (const std::string& name : {category->second.alias, category->second.name}) {
                if (!name.empty() && name.find('/') == std::string::npos)
                    sorts.push_back(name);
            }
        }
        for (const std::string& sort : sorts)
            add("/" + sort + "/" + gid + ".html", "");
        // A numeric alias would claim another post's address: "/34" belongs to post 34.
        if (alias.empty() || IsDecimal(alias))
            continue;
        if (alias.find('/') != std::string::npos) {
            builder.LeftOut(message::kRedirectSlashInName, what, alias);
            continue;
        }
        // If a category already took this path with the same alias, its rule stands and this one
        // is dropped.
        add("/" + alias, "");
        add("/" + alias + ".html", "");
        for (const std::string& sort : sorts) {
            add("/" + sort + "/" + alias, "");
            add("/" + sort + "/" + alias + ".html", "");
        }
    }
}

/// Tags get new ids, so a tag is found by its name, as the run wrote it.
void AddTags(MapBuilder& builder, const SourceTables& source, const TargetTables& target)
{
    std::map<std::string, std::string> slugByName; // the first tag row of a name
    for (const mysqlpp::Row& row : target.metas.rows) {
        if (Text(row[3]) == "tag")
            slugByName.emplace(Text(row[1]), Text(row[2]));
    }
    // Tags that share a name get one set of rules, and at most one line when the target row is
    // missing.
    std::set<std::string> done;
    for (const mysqlpp::Row& row : source.tags.rows) {
        const std::string name = Text(row[0]);
        if (name.empty() || !done.insert(name).second)
            continue;
        const std::string what = "标签“" + name + "”";
        // Tries the name unchanged first, then in the form TargetTagName gives it, for names that
        // the target holds in changed form.
        auto found = slugByName.find(name);
        if (found == slugByName.end())
            found = slugByName.find(TargetTagName(name));
        if (found == slugByName.end()) {
            builder.LeftOut(message::kRedirectNoTagRow, what, "");
            continue;
        }
        const std::string part = builder.SlugPart(found->second, what);
        if (part.empty())
            continue;
        const std::string list = builder.Prefix() + "/tag/" + part + "/";
        // A slash costs the tag its path addresses but not its query addresses, which are added
        // below in either case.
        if (name.find('/') != std::string::npos) {
            builder.LeftOut(message::kRedirectSlashInName, what, name);
        } else {
            builder.Add("/tag/" + name, "", list, RedirectKind::List, what);
            // The old blog's own page links put a space as '+', which stays in the path.
            std::string plus = name;
            for (char& c : plus) {
                if (c == ' ')
                    c = '+';
            }
            builder.Add("/tag/" + plus, "", list, RedirectKind::List, what);
        }
        // Both encodings of the name get a rule; where they come out the same, Add drops the
        // second.
        builder.Add("/", "tag=" + PercentEncode(name), list, RedirectKind::List, what);
        builder.Add("/", "tag=" + FormEncode(name), list, RedirectKind::List, what);
        // Some clients send the bytes of a name unencoded.
        bool plain = true;
        // The raw name qualifies if its bytes are either outside ASCII or left as they are by
        // PercentEncode. An ASCII byte that would need encoding, such as "&", rules it out, since
        // it could change how the query is read.
        for (const char c : name) {
            const auto byte = static_cast<unsigned char>(c);
            plain = plain && (byte >= 0x80 || PercentEncode(std::string(1, c)).size() == 1);
        }
        if (plain)
            builder.Add("/", "tag=" + name, list, RedirectKind::List, what);
    }
}

/// Authors are found by their user name, whatever ids the two blogs gave them; the old blog's
/// founder (uid 1) is the new blog's administrator (uid 1), whose name the installer chose.
void AddAuthors(MapBuilder& builder, const SourceTables& source, const TargetTables& target)
{
    // ReadAndPair doesn't stop when a user table can't be read, so that case ends here, with a map
    // that has no author rules.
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
        // Tested before the name, so the founder goes to uid 1 even if another target user bears
        // the founder's old name. Without a target uid 1, the founder is matched by name like the
        // other authors.
        if (uid == "1" && hasAdministrator)
            newUid = "1";
        else if (found != uidByName.end() && IsDecimal(found->second))
            newUid = found->second;
        else
            continue;
        const std::string what = "作者“" + name + "”";
        const std::string list = builder.Prefix() + "/author/" + newUid + "/";
        builder.Add("/author/" + uid, "", list, RedirectKind::List, what);
        builder.Add("/", "author=" + uid, list, RedirectKind::List, what);
    }
}

// Leaves ok at its default of false and the map empty.
RedirectMapResult Failure(std::string error)
{
    RedirectMapResult result;
    result.error = std::move(error);
    return result;
}

} // namespace

namespace {

RedirectMapResult ReadAndPair(const ConnectionSettings& source, const ConnectionSettings& target,
                              bool urlRewrite, const ConnectionTimeouts& timeouts)
{
    std::string refusal;
    // Both prefixes are checked before anything is opened, because Store puts them into the SQL
    // text as they are.
    if (!IsValidTablePrefix(source.tablePrefix))
        return Failure(FormatText(message::kBadPrefix, {message::kSourceSide, source.tablePrefix}));
    if (!IsValidTablePrefix(target.tablePrefix))
        return Failure(FormatText(message::kBadPrefix, {message::kTargetSide, target.tablePrefix}));

    // The block closes the source connection before the target's is opened. The stored results
    // hold their own copy of the rows and stay usable after that.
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
        // Unlike the three reads above, a failure here is not reported; AddAuthors checks the
        // flag.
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
        to.users = Store(connection, sql::kSelectRedirectTargetUsers, p);
        to.commentPaging = Store(connection, sql::kSelectCommentPaging, p);
    }

    MapBuilder builder(urlRewrite);
    std::map<std::string, std::string> categorySlugs;
    for (const mysqlpp::Row& row : to.metas.rows) {
        // The rows mix categories and tags, told apart by the type in column 3. Categories are
        // keyed by id (column 0) here, while AddTags goes by name (column 1).
        if (Text(row[3]) == "category")
            categorySlugs[Text(row[0])] = Text(row[2]);
    }
    std::map<std::string, Category> categories;
    AddCategories(builder, from, categorySlugs, categories);
    AddPosts(builder, from, to, categories);
    AddTags(builder, from, to);
    AddAuthors(builder, from, to);

    RedirectMapResult result;
    result.ok = true;
    result.map = builder.Finish();
    // A failed read, a missing row or a value other than "1" leaves comment paging off.
    result.map.commentPaging = to.commentPaging.ok && to.commentPaging.rows.num_rows() > 0 &&
                               Text(to.commentPaging.rows[0][0]) == "1";
    return result;
}

} // namespace

RedirectMapResult ReadRedirectMap(const ConnectionSettings& source,
                                  const ConnectionSettings& target, bool urlRewrite,
                                  const ConnectionTimeouts& timeouts)
{
    // Turns standard exceptions into the same kind of result as the ordinary failures, so the
    // caller can go by ok for both.
    try {
        return ReadAndPair(source, target, urlRewrite, timeouts);
    } catch (const std::exception& error) {
        // An option file that overrode a side's settings (see KeepsSettings).
        return Failure(error.what());
    }
}

} // namespace larchway
