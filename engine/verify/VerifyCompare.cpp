/*
 * Compares the old blog's rows with the new blog's and fills a report of eight groups, working out
 * for each old row what the new blog should hold. `Comparison` first indexes both sides by id,
 * then sets apart the posts that the owner added or edited since the run, because those are
 * reported as changes and not checked. The checks then share these indexes from three threads, so
 * the indexes must be complete before the thread that reads them starts. Keys are views into the
 * rows of both snapshots, which must stay alive and unchanged until the run ends. Text and comment
 * results come ready-made from the `StreamedCheck`.
 */
#include "engine/verify/VerifyCompare.h"

#include "engine/base/HtmlEscape.h"
#include "engine/base/TextCodec.h"
#include "engine/base/TextFormat.h"
#include "engine/connect/ClientThread.h"
#include "engine/convert/PostExcerpt.h"
#include "engine/model/LogMessages.h"
#include "engine/source/NullAsEmpty.h"
#include "engine/verify/RowCheck.h"
#include "engine/verify/VerifyRules.h"

#include <algorithm>
#include <filesystem>
#include <future>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace larchway {

namespace {

using std::string_view;
/// A row's key (an id or a name, viewing bytes that the rows hold) to its position.
using Index = std::unordered_map<string_view, std::size_t>;

/// The width of the target's metas.description column, in characters.
constexpr std::size_t kDescriptionWidth = 150;

// Callers pass ordered sets, so equal sets give equal strings whatever order the links were read
// in. Values sort as text: ids 3 and 12 give "12,3" on both sides. An empty set gives an empty
// string.
template <typename Texts> std::string Joined(const Texts& values)
{
    std::string text;
    for (const auto& value : values) {
        if (!text.empty())
            text += ',';
        text += value;
    }
    return text;
}

// Used for rows that exist just in the new blog, whose group must come from the target's own type.
// Anything but these two types is filed under posts.
bool IsPageType(string_view type)
{
    return type == "page" || type == "page_draft";
}

/// Both blogs, indexed once for every group's checks.
class Comparison
{
public:
    // Builds just the indexes that `CountComments` and `CheckPosts` need from the old posts; those
    // over the target wait for `IndexTheRest`, so that the comments' thread can start first. The
    // arguments are held by reference and must outlive the object.
    Comparison(const SourceSnapshot& source, const TargetRows& target, const VerifyOptions& options,
               std::int64_t now, const StreamedCheck& streamed)
        : source_(source), target_(target), options_(options), now_(now), streamed_(streamed),
          postIds_(streamed.PostIds()), postShown_(streamed.PostsShown()),
          rewriter_(options.urlRewrites)
    {
        const PostRows& posts = source.postRows;
        posts_.reserve(posts.size());
        for (std::size_t i = 0; i < posts.size(); ++i) {
            // If an id occurred twice, `emplace` would keep the first row.
            posts_.emplace(Key(posts[i][column::kGid]), i);
            // One entry is pushed for each row, shown or not, so that the vector shares its
            // positions with `postRows` and `postShown_`. A shown page gets false, as pages do not
            // count in categories and tags.
            postListed_.push_back(postShown_[i] && posts[i][column::kType].compare("blog") == 0);
        }
    }

    // Fills the groups in place and leaves `ending` at its default, Verified: reading failures are
    // not expressed here. To be called once per object, since the indexes and counts are built up
    // as it goes.
    VerifyReport Run()
    {
        VerifyReport report;
        // The order is fixed by the numeric positions used below: a name inserted in the middle
        // would send later results to the wrong group. The vector must also reach its full size
        // before a thread starts, since the threads hold references to its elements, which a
        // reallocation would leave dangling.
        for (const char* name : {"posts", "pages", "comments", "categories", "tags", "accounts",
                                 "settings", "uploads"}) {
            VerifyGroup group;
            group.name = name;
            report.groups.push_back(std::move(group));
        }
        // The comments were checked as they arrived: their group is counted on a thread of
        // its own, the posts on another once each post's comments are counted, the rest
        // here. Each reads only what is built before it starts.
        auto comments =
            StartClientThread([this, &report] { streamed_.CommentsInto(report.groups[2]); });
        // These two steps write members that `CheckPosts` reads without a lock, so both must
        // finish before its thread starts. The comments' thread may already be running, as it
        // touches only `streamed_` and its own group.
        CountComments();
        IndexTheRest();
        auto posts =
            StartClientThread([this, &report] { CheckPosts(report.groups[0], report.groups[1]); });
        CheckCategories(report.groups[3]);
        CheckTags(report.groups[4]);
        CheckAccounts(report.groups[5]);
        CheckSettings(report.groups[6]);
        CheckUploads(report.groups[7]);
        // Both threads write into the local `report`, so it cannot be returned until they are
        // done.
        posts.get();
        comments.get();
        return report;
    }

private:
    // Builds the lookups over the target's rows and the remaining ones over the source's. From
    // here on they are just read, which lets the checks run in parallel.
    void IndexTheRest()
    {
        // Attachments share the contents table with posts and pages. Keeping them out of
        // `contents_` means that an old post whose id now belongs to an attachment is reported
        // missing, and that uploads are not taken for posts the owner added.
        contents_.reserve(target_.contents.size());
        for (std::size_t i = 0; i < target_.contents.size(); ++i) {
            if (target_.contents[i][target::kType].compare("attachment") == 0)
                attachments_.push_back(i);
            else
                contents_.emplace(Key(target_.contents[i][target::kCid]), i);
        }
        metas_.reserve(target_.metas.size());
        for (std::size_t i = 0; i < target_.metas.size(); ++i)
            metas_.emplace(Key(target_.metas[i][target::kMid]), i);
        // Links are kept as they come, repeats included; the methods that use them collect the ids
        // in sets first.
        for (const SourceRow link : target_.relationships)
            links_[Key(link[target::kLinkCid])].push_back(Key(link[target::kLinkMid]));
        for (std::size_t i = 0; i < target_.users.size(); ++i)
            users_.emplace(Key(target_.users[i][target::kUid]), i);
        for (const SiteUser& user : source_.site.users)
            sourceUsers_.emplace(user.uid, &user);
        for (const CategoryRow category : source_.categoryRows)
            categories_.insert(Key(category[column::kSid]));
        // Other custom fields are passed over, so they neither match nor differ.
        for (const SourceRow field : target_.fields) {
            if (field[target::kFieldName].compare(kExcerptFieldName) == 0)
                excerpts_.emplace(Key(field[target::kFieldCid]),
                                  TextOf(field[target::kFieldValue]));
        }
        // Must come last, since it walks `contents_` and looks each id up in `posts_`.
        FindOwnerPosts();
    }

    SourceRow Content(std::size_t i) const { return target_.contents[i]; }

    /// Posts the owner added in the new blog, or edited there (its editor sets `modified`,
    /// which the run leaves empty): the new blog decides what they are.
    void FindOwnerPosts()
    {
        // An id unknown to the old blog is an addition, whatever its `modified` holds; that value
        // matters just for ids that both blogs have. The ids are copied into ordered sets, so
        // additions are later named in a stable order and not in that of the hash map.
        for (const auto& [cid, row] : contents_) {
            const SourceValue modified = Content(row)[target::kModified];
            if (posts_.count(cid) == 0)
                ownerAdded_.emplace(cid);
            else if (EditedInNewBlog(TextOf(modified)))
                ownerChanged_.emplace(cid);
        }
    }

    bool FromOwner(string_view cid) const
    {
        // The sets hold `std::string` and compare without conversions, hence the copy of the view
        // for each lookup.
        return ownerAdded_.count(std::string(cid)) != 0 ||
               ownerChanged_.count(std::string(cid)) != 0;
    }

    /// A post of the owner's that the new blog lists: they count in its categories and tags.
    bool OwnerPostCounts(string_view cid) const
    {
        if (!FromOwner(cid))
            return false;
        // `at` cannot throw here: both owner sets were filled from the keys of `contents_`.
        const SourceRow content = Content(contents_.at(cid));
        return content[target::kType].compare("post") == 0 &&
               content[target::kStatus].compare("publish") == 0;
    }

    /// The account the new blog shows as a post's author: its Emlog author where that
    /// account came across (the same uid with the same name), else the founder.
    string_view ExpectedAuthor(const std::string& postId) const
    {
        // Falls back to "1" when the post has no recorded author, when either blog lacks the
        // account, or when the names differ. If uid 5 is "ann" in the old blog and "bob" in the
        // new one, the post is expected under "1", because the number now belongs to someone else.
        // The view returned points at a literal or into the source's site data, so it outlives the
        // call.
        const auto author = source_.site.postAuthors.find(postId);
        if (author == source_.site.postAuthors.end())
            return "1";
        const auto account = sourceUsers_.find(author->second);
        const auto there = users_.find(author->second);
        if (account == sourceUsers_.end() || there == users_.end() ||
            TextOf(target_.users[there->second][target::kUserName]) != account->second->name)
            return "1";
        return author->second;
    }

    /// Names of the tags on each old post, as the new blog stores them.
    std::unordered_map<string_view, std::set<std::string>> ExpectedTagNames() const
    {
        // Different old names may become one name in the new blog; the set keeps it once per post.
        // Post ids in a tag that match no old post are skipped, and a post without tags gets no
        // entry.
        std::unordered_map<string_view, std::set<std::string>> names;
        for (const TagRecord& tag : source_.tagRecords) {
            const std::string name = ExpectedTagName(TextOrEmpty(tag.tagName));
            for (const mysqlpp::String& postId : tag.postIds) {
                const auto post = posts_.find(string_view(postId.data(), postId.length()));
                // The key is taken from `posts_`, whose views point into the old post rows.
                if (post != posts_.end())
                    names[post->first].insert(name);
            }
        }
        return names;
    }

    /// Comments each post shows: the old blog's shown ones on a shown post, and the approved
    /// ones the owner added since.
    void CountComments()
    {
        // Starts with a zero for each old post row, so `ExpectedCommentCount` can index by row
        // without a check.
        shownComments_.assign(source_.postRows.size(), 0);
        for (const CommentRow comment : source_.commentRows) {
            const std::size_t post = postIds_.Find(Key(comment[column::kCommentPostId]));
            // The test against `kNone` must come first: a comment on a post that no longer exists
            // has no position to look up in `postShown_`.
            if (post != IdIndex::kNone && comment[column::kCommentHide].compare("y") != 0 &&
                postShown_[post])
                ++shownComments_[post];
        }
    }

    std::size_t ExpectedCommentCount(std::size_t postRow, string_view id) const
    {
        // With 3 shown comments from the old blog and 2 approved ones of the owner's, the post
        // should store 5. A post without an entry in `OwnerComments` adds 0.
        const auto owner = streamed_.OwnerComments().find(std::string(id));
        return shownComments_[postRow] +
               (owner == streamed_.OwnerComments().end() ? 0 : owner->second);
    }

    // Walks the old rows, so each one ends up as matching, differing or changed by the owner. Rows
    // of type "blog" go to `posts` and the others to `pages`. It runs on its own thread and may
    // write only to these two groups and use `rewriter_`, which no other check touches.
    void CheckPosts(VerifyGroup& posts, VerifyGroup& pages)
    {
        const auto tagNames = ExpectedTagNames();
        for (std::size_t row = 0; row < source_.postRows.size(); ++row) {
            const PostRow post = source_.postRows[row];
            const std::string id = ValueText(post[column::kGid]);
            VerifyGroup& group = post[column::kType].compare("blog") == 0 ? posts : pages;
            // An edited post is counted as a change and left out of `checked`; comparing it would
            // report the owner's own edits as differences.
            if (ownerChanged_.count(id) != 0) {
                Changed(group, id, kVerifyChanged);
                continue;
            }
            RowCheck check(id);
            const auto found = contents_.find(id);
            if (found == contents_.end()) {
                check.Missing();
                check.Into(group);
                continue;
            }
            const SourceRow content = Content(found->second);
            check.Field("type", ExpectedPostType(post), TextOf(content[target::kType]));
            check.Field("status", ExpectedPostStatus(post), TextOf(content[target::kStatus]));
            check.Field("password", ExpectedPostPassword(post), TextOf(content[target::kPassword]));
            // Compared by `StoredEscaped` instead of by equality, so `ExpectedTitle` serves just
            // as the text the report shows for a title that failed.
            if (!StoredEscaped(TextOf(post[column::kTitle]), TextOf(content[target::kTitle])))
                check.Differ("title", ExpectedTitle(TextOf(post[column::kTitle])),
                             TextOf(content[target::kTitle]));
            // The texts were compared while they streamed in, and just the differing ones are
            // held, as a pair of expected and found. No entry means there is nothing to report.
            if (const auto text = streamed_.PostDifferences().find(id);
                text != streamed_.PostDifferences().end())
                check.Differ("text", text->second.first, text->second.second);
            check.Field("created", TextOf(post[column::kDate]), TextOf(content[target::kCreated]));
            check.Field("authorId", ExpectedAuthor(id), TextOf(content[target::kAuthorId]));
            check.Field("allowComment",
                        commentsOpen_ && post[column::kAllowRemark].compare("y") == 0 ? "1" : "0",
                        TextOf(content[target::kAllowComment]));
            CheckExcerpt(check, post, id);
            const string_view alias = TextOf(post[column::kPostAlias]);
            // A post without an alias is expected to have its id as slug: post 12 gives "12".
            const string_view slug = alias.empty() ? string_view(id) : alias;
            if (!SlugMatches(slug, TextOf(content[target::kSlug])))
                check.Differ("slug", slug, TextOf(content[target::kSlug]));
            check.Field("commentsNum", std::to_string(ExpectedCommentCount(row, id)),
                        TextOf(content[target::kCommentsNum]));
            // At most one category is wanted. A post that points at a category the old blog no
            // longer has is expected without one, so a link to a category there would be a
            // difference.
            std::set<string_view> wantedCategory;
            if (HasCategory(post) && categories_.count(Key(post[column::kSortId])) != 0)
                wantedCategory.insert(Key(post[column::kSortId]));
            const auto tags = tagNames.find(id);
            CheckLinks(check, id, wantedCategory,
                       tags == tagNames.end() ? std::set<std::string>() : tags->second);
            check.Into(group);
        }
        // Additions have no old row and so were not met in the loop above.
        for (const std::string& cid : ownerAdded_)
            Changed(IsPageType(TextOf(Content(contents_.at(cid))[target::kType])) ? pages : posts,
                    cid, kVerifyAdded);
    }

    /// The post's own excerpt, kept as its custom field, its addresses rewritten as its text's.
    void CheckExcerpt(RowCheck& check, const PostRow& post, const std::string& id)
    {
        // Three cases follow: no field stored, which is right only if none is expected; a field
        // stored for a post without an excerpt, a difference even when the stored value is empty;
        // and both present, where the values are compared.
        const string_view excerpt = ExpectedExcerpt(post, source_.layout.generation);
        const std::string expected =
            rewriter_.Empty() ? std::string(excerpt) : rewriter_.RewriteText(excerpt, false);
        const auto found = excerpts_.find(id);
        if (found == excerpts_.end()) {
            if (!expected.empty())
                check.Differ("excerpt", expected, message::kVerifyRowMissing);
        } else if (excerpt.empty()) {
            check.Differ("excerpt", message::kVerifyRowMissing, found->second);
        } else {
            check.Field("excerpt", expected, found->second);
        }
    }

    void CheckLinks(RowCheck& check, string_view cid, const std::set<string_view>& category,
                    const std::set<std::string>& tags) const
    {
        // Categories are compared by id, which the move keeps, but tags by name, since old tags
        // named alike share one row in the new blog. The sets also drop repeated links.
        std::set<string_view> foundCategory;
        std::set<string_view> foundTags;
        if (const auto links = links_.find(cid); links != links_.end()) {
            for (const string_view mid : links->second) {
                const auto meta = metas_.find(mid);
                // A link to a meta row that does not exist shows nothing in the new blog, so it
                // counts as no link.
                if (meta == metas_.end())
                    continue;
                const SourceRow row = target_.metas[meta->second];
                if (row[target::kMetaType].compare("category") == 0)
                    foundCategory.insert(mid);
                else if (row[target::kMetaType].compare("tag") == 0)
                    foundTags.insert(TextOf(row[target::kName]));
            }
        }
        check.Field("category", Joined(category), Joined(foundCategory));
        check.Field("tags", Joined(tags), Joined(foundTags));
    }

    /// The new blog's own recount of the owner's posts.
    std::unordered_map<string_view, std::size_t> OwnerCounts() const
    {
        // Only published posts that the owner added or edited add to these counts. A link stored
        // twice for one post counts once, thanks to the set.
        std::unordered_map<string_view, std::size_t> counts;
        for (const auto& [cid, mids] : links_) {
            if (!OwnerPostCounts(cid))
                continue;
            for (const string_view mid : std::set<string_view>(mids.begin(), mids.end()))
                ++counts[mid];
        }
        return counts;
    }

    /// An old post that the new blog counts in its categories and tags.
    bool CountsAsListed(string_view postId) const
    {
        // Posts edited by the owner are left out here because `OwnerCounts` counts them by their
        // present links. Counting them in both places would expect one too many.
        const auto post = posts_.find(postId);
        return post != posts_.end() && postListed_[post->second] && !FromOwner(postId);
    }

    // Checks each old category against the meta row with the same id, then reports the target's
    // further categories as added.
    void CheckCategories(VerifyGroup& group) const
    {
        const auto parents = ExpectedCategoryParents(source_.categoryRows);
        // The expected count has two parts. If 4 listed old posts were in category 3 and the owner
        // edited one and moved it to category 5, then category 3 expects the 3 others and category
        // 5 gains 1.
        std::unordered_map<string_view, std::size_t> counts = OwnerCounts();
        for (const PostRow post : source_.postRows) {
            if (HasCategory(post) && CountsAsListed(Key(post[column::kGid])))
                ++counts[Key(post[column::kSortId])];
        }
        for (const CategoryRow category : source_.categoryRows) {
            const std::string id = ValueText(category[column::kSid]);
            RowCheck check(id);
            // Categories and tags share the metas table, so a row with this id that is a tag still
            // means the category is missing.
            const auto found = metas_.find(id);
            if (found == metas_.end() ||
                target_.metas[found->second][target::kMetaType].compare("category") != 0) {
                check.Missing();
                check.Into(group);
                continue;
            }
            const SourceRow meta = target_.metas[found->second];
            const std::string name = TextOrEmpty(category[column::kSortName]);
            check.Field("name", ExpectedMetaName(name), TextOf(meta[target::kName]));
            const std::string slug =
                ExpectedMetaSlug(TextOrEmpty(category[column::kCategoryAlias]), name, id);
            if (!SlugMatches(slug, TextOf(meta[target::kMetaSlug])))
                check.Differ("slug", slug, TextOf(meta[target::kMetaSlug]));
            // `at` needs an entry for each category row. Where `mayBeTopLevel` is set, a stored
            // "0" is accepted as well as the computed parent.
            const ExpectedParent& parent = parents.at(id);
            const string_view storedParent = TextOf(meta[target::kMetaParent]);
            if (storedParent != parent.parent && !(parent.mayBeTopLevel && storedParent == "0"))
                check.Differ("parent", parent.parent, storedParent);
            // An old order that is null or empty is expected as "0".
            const string_view order = TextOf(category[column::kCategoryOrder]);
            check.Field("order", order.empty() ? "0" : order, TextOf(meta[target::kOrder]));
            // Cut to the column's width before comparing, so a longer description matches when the
            // new blog holds its first 150 characters.
            std::string description = TextOrEmpty(category[column::kDescription]);
            CutToCharacters(description, kDescriptionWidth);
            check.Field("description", description, TextOf(meta[target::kDescription]));
            const auto count = counts.find(id);
            check.Field("count", std::to_string(count == counts.end() ? 0 : count->second),
                        TextOf(meta[target::kCount]));
            check.Into(group);
        }
        for (const SourceRow meta : target_.metas) {
            if (meta[target::kMetaType].compare("category") == 0 &&
                categories_.count(Key(meta[target::kMid])) == 0)
                Changed(group, Key(meta[target::kMid]), kVerifyAdded);
        }
    }

    /// The old blog's tags by their name in the new blog, where tags named alike are one, in
    /// the order of their first.
    struct NamedTag
    {
        // The name as converted for the target, not as the old blog spelled it.
        std::string name;
        // Point into `source_.tagRecords`, which must not change while they are in use.
        std::vector<const TagRecord*> records;
    };
    std::vector<NamedTag> TagsByTargetName() const
    {
        std::vector<NamedTag> tags;
        std::unordered_map<std::string, std::size_t> at;
        for (const TagRecord& tag : source_.tagRecords) {
            std::string name = ExpectedTagName(TextOrEmpty(tag.tagName));
            // `tags.size()` is the position the tag will get if its name is new; otherwise `entry`
            // keeps the earlier one. Names A, B, A give two entries: A with the first and third
            // record, B with the second.
            const auto [entry, added] = at.emplace(name, tags.size());
            if (added)
                tags.push_back({std::move(name), {}});
            tags[entry->second].records.push_back(&tag);
        }
        return tags;
    }

    // Tags are matched by name, not by id. One `NamedTag` makes one checked row, even when several
    // old tags were merged into it.
    void CheckTags(VerifyGroup& group) const
    {
        std::unordered_map<string_view, std::vector<std::size_t>> byName;
        for (std::size_t i = 0; i < target_.metas.size(); ++i) {
            if (target_.metas[i][target::kMetaType].compare("tag") == 0)
                byName[TextOf(target_.metas[i][target::kName])].push_back(i);
        }
        // The reverse of `links_`: mid to the posts that link to it, each once.
        std::unordered_map<string_view, std::set<string_view>> tagPosts;
        for (const auto& [cid, mids] : links_) {
            for (const string_view mid : mids)
                tagPosts[mid].insert(cid);
        }
        const std::unordered_map<string_view, std::size_t> ownerCounts = OwnerCounts();
        std::unordered_set<std::size_t> used;
        for (const NamedTag& tag : TagsByTargetName()) {
            RowCheck check(tag.name);
            const auto candidates = byName.find(tag.name);
            if (candidates == byName.end()) {
                check.Missing();
                check.Into(group);
                continue;
            }
            // The target's editor finds a tag by its name: a second one named alike loses
            // its posts when the owner saves one of them.
            used.insert(candidates->second.begin(), candidates->second.end());
            // Several rows of one name are themselves a difference; the remaining checks then use
            // the first of them.
            if (candidates->second.size() != 1)
                check.Differ("rows", "1", std::to_string(candidates->second.size()));
            const SourceRow meta = target_.metas[candidates->second.front()];
            const string_view mid = Key(meta[target::kMid]);
            std::set<string_view> wanted;
            std::size_t count = 0;
            for (const TagRecord* record : tag.records) {
                for (const mysqlpp::String& postId : record->postIds) {
                    const string_view id(postId.data(), postId.length());
                    const auto post = posts_.find(id);
                    // `insert` stands last so that just known posts not touched by the owner enter
                    // `wanted`. Its result skips a post that two merged tags both name, which
                    // would otherwise be counted twice.
                    if (post == posts_.end() || FromOwner(id) || !wanted.insert(post->first).second)
                        continue;
                    // A hidden post keeps its link but does not count: with the tag on a listed
                    // post 4 and a hidden post 7, both are wanted as links and the count is 1.
                    if (postListed_[post->second])
                        ++count;
                }
            }
            std::set<string_view> linked;
            if (const auto posts = tagPosts.find(mid); posts != tagPosts.end()) {
                for (const string_view cid : posts->second) {
                    // Filtered just as `wanted` was, so the owner's own tagging does not show up
                    // as a difference; it enters the count through `ownerCounts` below.
                    if (posts_.count(cid) != 0 && !FromOwner(cid))
                        linked.insert(cid);
                }
            }
            check.Field("posts", Joined(wanted), Joined(linked));
            const auto owner = ownerCounts.find(mid);
            count += owner == ownerCounts.end() ? 0 : owner->second;
            check.Field("count", std::to_string(count), TextOf(meta[target::kCount]));
            // Tags pass no alias, and the id is the new blog's `mid`, as the row was found by
            // name.
            const std::string slug = ExpectedMetaSlug("", tag.name, std::string(mid));
            if (!SlugMatches(slug, TextOf(meta[target::kMetaSlug])))
                check.Differ("slug", slug, TextOf(meta[target::kMetaSlug]));
            check.Into(group);
        }
        for (std::size_t i = 0; i < target_.metas.size(); ++i) {
            // `used` holds all rows of a matched name, so second rows named alike, reported above
            // under "rows", are not listed again as additions.
            if (target_.metas[i][target::kMetaType].compare("tag") == 0 && used.count(i) == 0)
                Changed(group, TextOf(target_.metas[i][target::kName]), kVerifyAdded);
        }
    }

    // Accounts are matched by uid. The founder, uid "1", is checked for its screen name alone and
    // is not reported as added.
    void CheckAccounts(VerifyGroup& group) const
    {
        for (const SiteUser& user : source_.site.users) {
            RowCheck check(user.uid);
            const auto found = users_.find(user.uid);
            if (found == users_.end()) {
                check.Missing();
                check.Into(group);
                continue;
            }
            const SourceRow stored = target_.users[found->second];
            check.Field("screenName", ExpectedScreenName(user),
                        TextOf(stored[target::kScreenName]));
            // The founder is the new blog's own administrator: its login name, password and
            // mail stay as its installer made them.
            if (user.uid != "1") {
                check.Field("name", user.name, TextOf(stored[target::kUserName]));
                check.Field("group", ExpectedGroup(user.role), TextOf(stored[target::kGroup]));
                check.Field("mail", user.mail, TextOf(stored[target::kUserMail]));
                // A disabled account of the old blog cannot log in to the new one.
                check.Field("password", PasswordShown(user, user.disabled ? "" : user.passwordHash),
                            PasswordShown(user, TextOf(stored[target::kUserPassword])));
            }
            check.Into(group);
        }
        for (const SourceRow user : target_.users) {
            const std::string uid = ValueText(user[target::kUid]);
            if (uid != "1" && sourceUsers_.count(uid) == 0)
                Changed(group, uid, kVerifyAdded);
        }
    }

    /// What an account's password is in the new blog, never the hash itself.
    static const char* PasswordShown(const SiteUser& user, string_view hash)
    {
        // Both sides go through this function, so the report compares descriptions. For a disabled
        // account the expected side gets an empty hash and yields `kVerifyPasswordNone`; if the
        // old hash is stored after all, the found side yields `kVerifyPasswordOfOldBlog` and the
        // two differ.
        if (hash.empty())
            return message::kVerifyPasswordNone;
        return hash == user.passwordHash ? message::kVerifyPasswordOfOldBlog
                                         : message::kVerifyPasswordOther;
    }

    void CheckSettings(VerifyGroup& group) const
    {
        // Should an option name occur more than once in the target, the first value read is the
        // one compared.
        std::unordered_map<string_view, string_view> stored;
        for (const SourceRow option : target_.options)
            stored.emplace(TextOf(option[target::kOptionName]),
                           TextOf(option[target::kOptionValue]));
        for (const auto& [name, expected] : ExpectedSettings(source_.site, now_)) {
            RowCheck check(name);
            const auto found = stored.find(name);
            if (found == stored.end()) {
                check.Missing();
            } else if (name == "timezone") {
                // Every offset a zone name may have been taken at is right.
                const std::string any = "," + expected + ",";
                // The commas around both strings make the search match whole entries: in
                // ",28800,32400," the value "28800" is found, but "2880" is not.
                if (any.find("," + std::string(found->second) + ",") == std::string::npos)
                    check.Differ("value", expected, found->second);
            } else {
                check.Field("value", expected, found->second);
            }
            check.Into(group);
        }
    }

    void CheckUploads(VerifyGroup& group) const
    {
        // Uploads are matched by the path inside the attachment's JSON text. A list is kept per
        // path because several rows may share one.
        std::unordered_map<std::string, std::vector<std::size_t>> byPath;
        for (const std::size_t i : attachments_)
            byPath[JsonMember(TextOf(Content(i)[target::kText]), "path")].push_back(i);
        std::unordered_set<std::size_t> used;
        // One of its own: the posts' texts are rewritten on another thread meanwhile.
        UrlRewriter paths(options_.urlRewrites);
        std::unordered_set<string_view> written;
        UploadsShown shown;
        // Only posts that exist in the new blog can be an upload's parent, so the others are left
        // out of both `written` and `shown`.
        for (const auto& [id, row] : posts_) {
            if (contents_.count(id) == 0)
                continue;
            written.insert(id);
            shown.AddPost(id, TextOf(source_.postRows[row][column::kContent]));
        }
        for (const SiteAttachment& upload : source_.site.attachments) {
            RowCheck check(upload.aid);
            const std::string path = paths.Empty()
                                         ? ExpectedUploadPath(upload.filePath)
                                         : paths.RewritePath(ExpectedUploadPath(upload.filePath));
            // One past the last row stands for "not found".
            std::size_t at = target_.contents.size();
            if (const auto candidates = byPath.find(path); candidates != byPath.end()) {
                for (const std::size_t candidate : candidates->second) {
                    // Each attachment row can answer for one upload. Two old uploads with the same
                    // path therefore need two rows; with one, the second upload is reported
                    // missing.
                    if (used.insert(candidate).second) {
                        at = candidate;
                        break;
                    }
                }
            }
            if (at == target_.contents.size()) {
                check.Differ("path", path, message::kVerifyRowMissing);
                check.Into(group);
                continue;
            }
            const SourceRow stored = Content(at);
            check.Field("title", EscapeHtml(upload.fileName), TextOf(stored[target::kTitle]));
            check.Field("parent", ExpectedUploadParent(upload, written, shown),
                        TextOf(stored[target::kParent]));
            check.Field("status", "publish", TextOf(stored[target::kStatus]));
            // Skipped when no site folder is given, or when the path is a full address and so
            // names no file under it. The two strings are joined as they are, without a separator
            // added.
            if (!options_.siteRoot.empty() && path.find("://") == std::string::npos) {
                std::error_code error;
                // The overload with an error code returns false instead of throwing, so a file
                // whose state cannot be read is also reported as missing.
                if (!std::filesystem::is_regular_file(options_.siteRoot + path, error))
                    check.Differ("file", options_.siteRoot + path, message::kVerifyFileMissing);
            }
            check.Into(group);
        }
        // Rows that no old upload claimed are the owner's own.
        for (const std::size_t i : attachments_) {
            if (used.count(i) == 0)
                Changed(group, Key(Content(i)[target::kCid]), kVerifyAdded);
        }
    }

    const SourceSnapshot& source_;
    const TargetRows& target_;
    const VerifyOptions& options_;
    std::int64_t now_;
    // Supplies `postIds_` and `postShown_`, which are references into it and so depend on its
    // lifetime too.
    const StreamedCheck& streamed_;
    const IdIndex& postIds_;             ///< old post id to its row, for the comments' lookups
    const std::vector<bool>& postShown_; ///< by old post row: visitors saw it
    // Used by `CheckExcerpt` on the posts' thread; another thread needs a rewriter of its own, as
    // in `CheckUploads`.
    mutable UrlRewriter rewriter_;
    Index posts_;                  ///< old post id to its row
    std::vector<bool> postListed_; ///< by old post row: a shown post, counted in its metas
    std::unordered_set<string_view> categories_;
    std::unordered_map<string_view, string_view> excerpts_; ///< cid to its excerpt field
    // Initialized from `source_`, so it must stay declared after it.
    const bool commentsOpen_ = CommentsOpen(source_.site);
    Index contents_; ///< posts and pages by cid
    std::vector<std::size_t> attachments_;
    // Categories and tags by mid, to their position in `target_.metas`.
    Index metas_;
    std::unordered_map<string_view, std::vector<string_view>> links_; ///< cid to its mids
    Index users_;
    std::unordered_map<string_view, const SiteUser*> sourceUsers_;
    std::vector<std::size_t> shownComments_; ///< by old post row: its comments shown
    // Ids of posts and pages, kept as copies. No id is in both sets, as `FindOwnerPosts` puts it
    // in one or the other.
    std::set<std::string> ownerAdded_;
    std::set<std::string> ownerChanged_;
};

} // namespace

VerifyReport CompareBlogs(const SourceSnapshot& source, const TargetRows& target,
                          const VerifyOptions& options, std::int64_t now,
                          const StreamedCheck& streamed)
{
    // The temporary lives until `Run` returns. The report holds its own strings, so it stays valid
    // after the indexes and both snapshots are gone.
    return Comparison(source, target, options, now, streamed).Run();
}

} // namespace larchway
