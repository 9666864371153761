/*
 * Compares two sets of rows already in memory, the old blog's and the new blog's, and reports per
 * group how many rows match or differ. The Comparison constructor indexes both sides by id and
 * then marks the posts the owner added or edited in the new blog. Run hands each check its group;
 * the check works out expected values through the functions of VerifyRules, collects mismatches in
 * a RowCheck and adds that to the group. Posts the owner added or edited are listed as changes,
 * not as differences, yet they still count in category and tag totals.
 */
#include "engine/VerifyCompare.h"

#include "engine/HtmlEscape.h"
#include "engine/NullAsEmpty.h"
#include "engine/Statements.h"
#include "engine/TextCodec.h"
#include "engine/TextFormat.h"
#include "engine/VerifyRules.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace larchway {

namespace {

/// The longest value a difference shows, in characters.
constexpr std::size_t kShownValueLength = 80;
/// The width of the target's metas.description column, in characters.
constexpr std::size_t kDescriptionWidth = 150;

// Shortens a value for the report only. Callers compare the full values first, so two texts that
// differ after character 80 are reported as different although both shown values look the same.
std::string Shown(std::string value)
{
    if (CutToCharacters(value, kShownValueLength))
        value += "…";
    return value;
}

/// One row's comparison: its differences, field by field.
class RowCheck
{
public:
    explicit RowCheck(std::string id) : id_(std::move(id)) {}

    // Records nothing when the values are equal. The comparison is exact, byte for byte; a check
    // that allows several answers, as for slugs or parents, decides by itself and calls Differ.
    void Field(const char* field, const std::string& expected, const std::string& found)
    {
        if (expected != found)
            Differ(field, expected, found);
    }
    // Records a difference without comparing, for callers that have already decided that the
    // values do not fit.
    void Differ(const char* field, const std::string& expected, const std::string& found)
    {
        differences_.push_back({id_, field, Shown(expected), Shown(found)});
    }
    void Missing() { Differ("row", sql::kVerifyRowPresent, sql::kVerifyRowMissing); }

    /// Counts the row in \a group and names its first differences there.
    void Into(VerifyGroup& group)
    {
        // Each row adds one to checked and one to either matching or differing, so checked stays
        // their sum whatever the number of fields that differ.
        ++group.checked;
        if (differences_.empty()) {
            ++group.matching;
            return;
        }
        ++group.differing;
        // The limit counts differences, not rows: one row with three wrong fields can take three
        // places. Later rows still raise the counters when the list is full. The entries are moved
        // out, so Into is to be called once per RowCheck.
        for (VerifyDifference& difference : differences_) {
            if (group.differences.size() < kVerifyNamedPerGroup)
                group.differences.push_back(std::move(difference));
        }
    }

private:
    std::string id_;
    std::vector<VerifyDifference> differences_;
};

// Notes a row that the owner's work explains. It leaves checked, matching and differing alone, and
// goes on counting after the list of names is full.
void Changed(VerifyGroup& group, const std::string& id, const char* what)
{
    ++group.changes;
    if (group.namedChanges.size() < kVerifyNamedPerGroup)
        group.namedChanges.push_back({id, what});
}

// The set is sorted and free of duplicates, so equal sets give equal texts and can be compared as
// one field: {"7", "3"} becomes "3,7", and an empty set becomes an empty text.
std::string Joined(const std::set<std::string>& values)
{
    std::string text;
    for (const std::string& value : values)
        text += (text.empty() ? "" : ",") + value;
    return text;
}

// Tells which group a post of the new blog belongs to. Drafts carry their own type there, so both
// page types have to be named; anything else falls to the posts group.
bool IsPageType(const std::string& type)
{
    return type == "page" || type == "page_draft";
}

/// Both blogs, indexed once for every group's checks.
class Comparison
{
public:
    // Fills the indexes with pointers into source and target, so neither may be changed while the
    // object lives. Where an id occurs twice, emplace keeps the first row.
    Comparison(const SourceSnapshot& source, const TargetRows& target, const VerifyOptions& options,
               std::int64_t now)
        : source_(source), target_(target), options_(options), now_(now),
          rewriter_(options.urlRewrites)
    {
        for (std::size_t i = 0; i < source.postRows.size(); ++i)
            posts_.emplace(ValueText(source.postRows[i][column::kGid]), i);
        for (const TargetContent& content : target.contents) {
            // Attachments are kept out of contents_. Otherwise FindOwnerPosts would take uploads
            // for posts the owner added, and an upload with a post's id could pass for that post.
            if (content.type == "attachment")
                attachments_.push_back(&content);
            else
                contents_.emplace(content.cid, &content);
        }
        for (const TargetMeta& meta : target.metas)
            metas_.emplace(meta.mid, &meta);
        for (const auto& [cid, mid] : target.relationships)
            links_[cid].push_back(mid);
        for (const TargetComment& comment : target.comments)
            comments_.emplace(comment.coid, &comment);
        for (const TargetUser& user : target.users)
            users_.emplace(user.uid, &user);
        for (const SiteUser& user : source.site.users)
            sourceUsers_.emplace(user.uid, &user);
        for (const CategoryRow& category : source.categoryRows)
            categories_.insert(ValueText(category[column::kSid]));
        for (const CommentRow& comment : source.commentRows)
            ownComments_.insert(ValueText(comment[column::kCommentId]));
        // Has to come last, because it compares posts_ with contents_ and both must be complete by
        // then.
        FindOwnerPosts();
    }

    VerifyReport Run()
    {
        VerifyReport report;
        // The order of these names fixes the indexes used below: posts are group 0 and uploads
        // group 7. All groups are pushed before a check takes a reference to one, since a later
        // push_back could move them.
        for (const char* name : {"posts", "pages", "comments", "categories", "tags", "accounts",
                                 "settings", "uploads"}) {
            VerifyGroup group;
            group.name = name;
            report.groups.push_back(std::move(group));
        }
        CheckPosts(report.groups[0], report.groups[1]);
        CheckComments(report.groups[2]);
        CheckCategories(report.groups[3]);
        CheckTags(report.groups[4]);
        CheckAccounts(report.groups[5]);
        CheckSettings(report.groups[6]);
        CheckUploads(report.groups[7]);
        return report;
    }

private:
    /// Posts the owner added in the new blog, or edited there (its editor sets `modified`,
    /// which the run leaves empty): the new blog decides what they are.
    void FindOwnerPosts()
    {
        // contents_ has no fixed order, but the two sets are sorted, so the report names the
        // owner's posts in the same order each time. They sort as text, with "10" before "9".
        for (const auto& [cid, content] : contents_) {
            if (posts_.count(cid) == 0)
                ownerAdded_.insert(cid);
            else if (content->modifiedSet && content->modified != "0")
                ownerChanged_.insert(cid);
        }
    }

    bool FromOwner(const std::string& cid) const
    {
        return ownerAdded_.count(cid) != 0 || ownerChanged_.count(cid) != 0;
    }

    /// A post of the owner's that the new blog lists: they count in its categories and tags.
    bool OwnerPostCounts(const std::string& cid) const
    {
        if (!FromOwner(cid))
            return false;
        // The lookup cannot fail: both owner sets are filled from the keys of contents_.
        const TargetContent& content = *contents_.at(cid);
        return content.type == "post" && content.status == "publish";
    }

    /// The account the new blog shows as a post's author: its Emlog author where that
    /// account came across (the same uid with the same name), else the founder.
    std::string ExpectedAuthor(const std::string& postId) const
    {
        // A post without a recorded author belongs to the founder, whose uid is "1".
        const auto author = source_.site.postAuthors.find(postId);
        if (author == source_.site.postAuthors.end())
            return "1";
        const auto account = sourceUsers_.find(author->second);
        const auto there = users_.find(author->second);
        // The same uid may belong to someone else in the new blog. If uid 5 is "anna" in the old
        // blog and "ben" in the new one, the expected author is "1", not "5". For uid 1 both ways
        // give "1".
        if (account == sourceUsers_.end() || there == users_.end() ||
            there->second->name != account->second->name)
            return "1";
        return author->second;
    }

    /// Names of the tags on each old post, as the new blog stores them.
    std::unordered_map<std::string, std::set<std::string>> ExpectedTagNames() const
    {
        std::unordered_map<std::string, std::set<std::string>> names;
        for (const TagRecord& tag : source_.tagRecords) {
            // Two tags whose names become equal in stored form fall together in the set, so a post
            // is expected to carry that name once.
            const std::string name = ExpectedMetaName(TextOrEmpty(tag.tagName));
            for (const mysqlpp::String& postId : tag.postIds) {
                const std::string id = ValueText(postId);
                // A tag may still list posts that are gone from the old blog; those are passed
                // over.
                if (posts_.count(id) != 0)
                    names[id].insert(name);
            }
        }
        return names;
    }

    /// Comments each post shows: the old blog's shown ones on a shown post, and the approved
    /// ones the owner added since.
    std::unordered_map<std::string, std::size_t> ExpectedCommentCounts() const
    {
        std::unordered_map<std::string, std::size_t> counts;
        for (const CommentRow& comment : source_.commentRows) {
            const std::string postId = ValueText(comment[column::kCommentPostId]);
            const auto post = posts_.find(postId);
            // All three conditions are needed: the post exists, the comment is not hidden, and the
            // post itself is shown. A visible comment on a draft therefore does not count, in line
            // with CheckComments, which expects it to be waiting.
            if (post != posts_.end() && comment[column::kCommentHide].compare("y") != 0 &&
                PostShown(source_.postRows[post->second]))
                ++counts[postId];
        }
        for (const TargetComment& comment : target_.comments) {
            // An id the old blog does not have marks a comment as added since. Without that test
            // the old comments would be counted twice.
            if (ownComments_.count(comment.coid) == 0 && comment.status == "approved")
                ++counts[comment.cid];
        }
        return counts;
    }

    void CheckPosts(VerifyGroup& posts, VerifyGroup& pages)
    {
        const auto tagNames = ExpectedTagNames();
        const auto commentCounts = ExpectedCommentCounts();
        for (const PostRow& post : source_.postRows) {
            const std::string id = ValueText(post[column::kGid]);
            // Whatever is not of type "blog" is checked as a page.
            VerifyGroup& group = post[column::kType].compare("blog") == 0 ? posts : pages;
            // An edited post is not compared at all, since its fields are now the owner's choice.
            // It is still left out of, or added to, the totals through FromOwner and
            // OwnerPostCounts.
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
            const TargetContent& content = *found->second;
            check.Field("type", ExpectedPostType(post), content.type);
            check.Field("status", ExpectedPostStatus(post), content.status);
            check.Field("password", ExpectedPostPassword(post), content.password);
            check.Field("title", ExpectedTitle(TextOrEmpty(post[column::kTitle])), content.title);
            CheckText(check, TextOrEmpty(post[column::kContent]), content.text);
            check.Field("created", TextOrEmpty(post[column::kDate]), content.created);
            check.Field("authorId", ExpectedAuthor(id), content.authorId);
            check.Field("allowComment", post[column::kAllowRemark].compare("y") == 0 ? "1" : "0",
                        content.allowComment);
            const std::string alias = TextOrEmpty(post[column::kPostAlias]);
            // Without an alias the post's id is the wanted slug. SlugMatches also accepts a
            // numbered form, such as "about-2" for "about".
            if (!SlugMatches(alias.empty() ? id : alias, content.slug))
                check.Differ("slug", alias.empty() ? id : alias, content.slug);
            const auto count = commentCounts.find(id);
            check.Field("commentsNum",
                        std::to_string(count == commentCounts.end() ? 0 : count->second),
                        content.commentsNum);
            std::set<std::string> wantedCategory;
            // A category id that the old blog no longer has is not expected, so such a post should
            // have no category link.
            if (HasCategory(post) && categories_.count(ValueText(post[column::kSortId])) != 0)
                wantedCategory.insert(ValueText(post[column::kSortId]));
            const auto tags = tagNames.find(id);
            CheckLinks(check, id, wantedCategory,
                       tags == tagNames.end() ? std::set<std::string>() : tags->second);
            check.Into(group);
        }
        // These posts have no row in the old blog, so the loop above never meets them; the type in
        // the new blog decides their group.
        for (const std::string& cid : ownerAdded_)
            Changed(IsPageType(contents_.at(cid)->type) ? pages : posts, cid, kVerifyAdded);
    }

    void CheckText(RowCheck& check, const std::string& content, const std::string& stored) const
    {
        // The rewritten text must stay alive as long as the reference expected, so it is a local
        // of its own. Without rewrites, content is used directly and a possibly long text is not
        // copied.
        const std::string rewritten =
            rewriter_.Empty() ? std::string() : rewriter_.RewriteText(content, false);
        const std::string& expected = rewriter_.Empty() ? content : rewritten;
        if (!PostTextMatches(expected, stored, source_.layout.generation))
            check.Differ("text", expected, stored);
    }

    // Categories are compared by id but tags by name, since a category keeps its old id in the new
    // blog while a tag is looked up by its name, as CheckTags does.
    void CheckLinks(RowCheck& check, const std::string& cid, const std::set<std::string>& category,
                    const std::set<std::string>& tags) const
    {
        std::set<std::string> foundCategory;
        std::set<std::string> foundTags;
        if (const auto links = links_.find(cid); links != links_.end()) {
            for (const std::string& mid : links->second) {
                // Links to a meta that does not exist are ignored, as they show no category or
                // tag.
                const auto meta = metas_.find(mid);
                if (meta == metas_.end())
                    continue;
                if (meta->second->type == "category")
                    foundCategory.insert(mid);
                else if (meta->second->type == "tag")
                    foundTags.insert(meta->second->name);
            }
        }
        check.Field("category", Joined(category), Joined(foundCategory));
        check.Field("tags", Joined(tags), Joined(foundTags));
    }

    void CheckComments(VerifyGroup& group) const
    {
        for (const CommentRow& comment : source_.commentRows) {
            const std::string id = ValueText(comment[column::kCommentId]);
            const std::string postId = ValueText(comment[column::kCommentPostId]);
            const auto post = posts_.find(postId);
            const auto found = comments_.find(id);
            RowCheck check(id);
            if (post == posts_.end()) {
                // The old blog never showed a comment on a post it does not have.
                if (found != comments_.end() && found->second->status == "approved")
                    check.Differ("status", sql::kVerifyRowMissing, found->second->status);
                check.Into(group);
                continue;
            }
            if (found == comments_.end()) {
                check.Missing();
                check.Into(group);
                continue;
            }
            const TargetComment& stored = *found->second;
            // A comment is approved only if both it and its post were shown. One that was not
            // hidden but stood on a draft is expected as "waiting".
            const bool shown = comment[column::kCommentHide].compare("y") != 0 &&
                               PostShown(source_.postRows[post->second]);
            check.Field("status", shown ? "approved" : "waiting", stored.status);
            check.Field("cid", postId, stored.cid);
            check.Field("parent", TextOrEmpty(comment[column::kParentId]), stored.parent);
            check.Field("created", TextOrEmpty(comment[column::kCommentDate]), stored.created);
            check.Field("author", ExpectedCommentAuthor(TextOrEmpty(comment[column::kPoster])),
                        stored.author);
            check.Field("text", ExpectedCommentText(TextOrEmpty(comment[column::kCommentText])),
                        stored.text);
            check.Field("mail", TextOrEmpty(comment[column::kMail]), stored.mail);
            check.Field("url", TextOrEmpty(comment[column::kUrl]), stored.url);
            check.Into(group);
        }
        for (const TargetComment& comment : target_.comments) {
            if (ownComments_.count(comment.coid) == 0)
                Changed(group, comment.coid, kVerifyAdded);
        }
    }

    /// The new blog's own recount, from the old blog's posts and the owner's since.
    std::unordered_map<std::string, std::size_t> OwnerCounts() const
    {
        // Counts only the owner's published posts, by mid. CheckCategories and CheckTags add the
        // old posts that still stand as they were.
        std::unordered_map<std::string, std::size_t> counts;
        for (const auto& [cid, mids] : links_) {
            if (!OwnerPostCounts(cid))
                continue;
            // The set counts a post once per meta even if the same link is stored twice.
            for (const std::string& mid : std::set<std::string>(mids.begin(), mids.end()))
                ++counts[mid];
        }
        return counts;
    }

    // True for an old post that was listed and that the owner left alone. Edited posts are refused
    // here because OwnerCounts already counts them by their present links; without that they would
    // count twice.
    bool CountsAsListed(const std::string& postId) const
    {
        const auto post = posts_.find(postId);
        if (post == posts_.end() || FromOwner(postId))
            return false;
        const PostRow row = source_.postRows[post->second];
        return row[column::kType].compare("blog") == 0 && PostShown(row);
    }

    void CheckCategories(VerifyGroup& group) const
    {
        const auto parents = ExpectedCategoryParents(source_.categoryRows);
        // Starts from the owner's posts and adds the old ones. If category 3 had three listed
        // posts and the owner moved one to category 4, the old rows give 3 a count of two, and the
        // moved post counts under 4.
        std::unordered_map<std::string, std::size_t> counts = OwnerCounts();
        for (const PostRow& post : source_.postRows) {
            const std::string id = ValueText(post[column::kGid]);
            if (HasCategory(post) && CountsAsListed(id))
                ++counts[ValueText(post[column::kSortId])];
        }
        for (const CategoryRow& category : source_.categoryRows) {
            const std::string id = ValueText(category[column::kSid]);
            RowCheck check(id);
            const auto found = metas_.find(id);
            // The id alone is not enough, because tags and categories share one table: a tag that
            // holds this id means the category is missing.
            if (found == metas_.end() || found->second->type != "category") {
                check.Missing();
                check.Into(group);
                continue;
            }
            const TargetMeta& meta = *found->second;
            const std::string name = TextOrEmpty(category[column::kSortName]);
            check.Field("name", ExpectedMetaName(name), meta.name);
            const std::string slug =
                ExpectedMetaSlug(TextOrEmpty(category[column::kCategoryAlias]), name, id);
            if (!SlugMatches(slug, meta.slug))
                check.Differ("slug", slug, meta.slug);
            // Always found, because ExpectedCategoryParents makes an entry for each row of the
            // same list.
            const ExpectedParent& parent = parents.at(id);
            // A category in a loop of parents may stand at the top level instead, so "0" is
            // accepted for it beside the old parent.
            if (meta.parent != parent.parent && !(parent.mayBeTopLevel && meta.parent == "0"))
                check.Differ("parent", parent.parent, meta.parent);
            const std::string order = TextOrEmpty(category[column::kCategoryOrder]);
            check.Field("order", order.empty() ? "0" : order, meta.order);
            std::string description = TextOrEmpty(category[column::kDescription]);
            // The expected text is cut to the column's width, with no ellipsis, so that a long
            // description stored in cut form still matches.
            CutToCharacters(description, kDescriptionWidth);
            check.Field("description", description, meta.description);
            const auto count = counts.find(id);
            check.Field("count", std::to_string(count == counts.end() ? 0 : count->second),
                        meta.count);
            check.Into(group);
        }
        for (const TargetMeta& meta : target_.metas) {
            if (meta.type == "category" && categories_.count(meta.mid) == 0)
                Changed(group, meta.mid, kVerifyAdded);
        }
    }

    void CheckTags(VerifyGroup& group) const
    {
        // Tags are found by name, and a name may occur more than once, so each name keeps a list
        // of its metas.
        std::unordered_map<std::string, std::vector<const TargetMeta*>> byName;
        for (const TargetMeta& meta : target_.metas) {
            if (meta.type == "tag")
                byName[meta.name].push_back(&meta);
        }
        std::unordered_map<std::string, std::set<std::string>> tagPosts;
        for (const auto& [cid, mids] : links_) {
            for (const std::string& mid : mids)
                tagPosts[mid].insert(cid);
        }
        const std::unordered_map<std::string, std::size_t> ownerCounts = OwnerCounts();
        std::unordered_set<const TargetMeta*> used;
        for (const TagRecord& tag : source_.tagRecords) {
            const std::string name = ExpectedMetaName(TextOrEmpty(tag.tagName));
            RowCheck check(name);
            const TargetMeta* meta = nullptr;
            // Each stored tag can be claimed by one old tag only. If two old tags share the name
            // "go" and the new blog has one, the first takes it and the second is reported
            // missing.
            for (const TargetMeta* candidate : byName[name]) {
                if (used.insert(candidate).second) {
                    meta = candidate;
                    break;
                }
            }
            if (!meta) {
                check.Missing();
                check.Into(group);
                continue;
            }
            std::set<std::string> wanted;
            std::size_t count = 0;
            for (const mysqlpp::String& postId : tag.postIds) {
                const std::string id = ValueText(postId);
                // The order of the tests matters: a post enters wanted even when it is not listed,
                // and insert lets a repeated id count only once. With the tag on listed post 4,
                // draft 5 and post 6, which the owner edited, wanted gets all three but count is
                // 1.
                if (posts_.count(id) != 0 && wanted.insert(id).second && CountsAsListed(id))
                    ++count;
            }
            std::set<std::string> linked;
            for (const std::string& cid : tagPosts[meta->mid]) {
                // Only old posts the owner left alone are compared by link, and the edited ones
                // are taken out of wanted below as well. In the example, both sides should read
                // "4,5".
                if (posts_.count(cid) != 0 && ownerChanged_.count(cid) == 0)
                    linked.insert(cid);
            }
            for (const std::string& cid : ownerChanged_)
                wanted.erase(cid);
            check.Field("posts", Joined(wanted), Joined(linked));
            const auto owner = ownerCounts.find(meta->mid);
            // Adds the owner's published posts that carry the tag now. If post 6 still has it, the
            // expected count becomes 2.
            count += owner == ownerCounts.end() ? 0 : owner->second;
            check.Field("count", std::to_string(count), meta->count);
            // Tags have no alias, so the slug comes from the name, or from the tag's new id when
            // the name gives none.
            const std::string slug = ExpectedMetaSlug("", TextOrEmpty(tag.tagName), meta->mid);
            if (!SlugMatches(slug, meta->slug))
                check.Differ("slug", slug, meta->slug);
            check.Into(group);
        }
        for (const TargetMeta& meta : target_.metas) {
            // used holds addresses, so this loop must go over target_.metas by reference, as the
            // one that filled byName did.
            if (meta.type == "tag" && used.count(&meta) == 0)
                Changed(group, meta.name, kVerifyAdded);
        }
    }

    void CheckAccounts(VerifyGroup& group) const
    {
        for (const SiteUser& user : source_.site.users) {
            RowCheck check(user.uid);
            const auto found = users_.find(user.uid);
            if (found == users_.end()) {
                check.Missing();
            } else if (user.uid != "1") {
                // The founder is the new blog's own administrator, left as its installer made it.
                check.Field("name", user.name, found->second->name);
                check.Field("screenName", ExpectedScreenName(user), found->second->screenName);
                check.Field("group", ExpectedGroup(user.role), found->second->group);
            }
            check.Into(group);
        }
        for (const TargetUser& user : target_.users) {
            // The founder's account is present in the new blog from the start and is never
            // reported as added.
            if (user.uid != "1" && sourceUsers_.count(user.uid) == 0)
                Changed(group, user.uid, kVerifyAdded);
        }
    }

    void CheckSettings(VerifyGroup& group) const
    {
        std::unordered_map<std::string, std::string> stored(target_.options.begin(),
                                                            target_.options.end());
        // Only the settings that ExpectedSettings returns are checked; other options of the new
        // blog are not looked at.
        for (const auto& [name, expected] : ExpectedSettings(source_.site, now_)) {
            RowCheck check(name);
            const auto found = stored.find(name);
            if (found == stored.end()) {
                check.Missing();
            } else if (name == "timezone") {
                // Every offset a zone name may have been taken at is right.
                const std::string any = "," + expected + ",";
                if (any.find("," + found->second + ",") == std::string::npos)
                    check.Differ("value", expected, found->second);
            } else {
                check.Field("value", expected, found->second);
            }
            check.Into(group);
        }
    }

    void CheckUploads(VerifyGroup& group) const
    {
        std::unordered_map<std::string, std::vector<const TargetContent*>> byPath;
        // An upload is recognised by the path inside its stored text, not by its id, so its id may
        // differ between the blogs.
        for (const TargetContent* content : attachments_)
            byPath[JsonMember(content->text, "path")].push_back(content);
        std::unordered_set<const TargetContent*> used;
        for (const SiteAttachment& upload : source_.site.attachments) {
            RowCheck check(upload.aid);
            // The path gets the same address rewrites as the post texts before it is looked up, as
            // the new blog is expected to store it in that form.
            const std::string path =
                rewriter_.Empty() ? ExpectedUploadPath(upload.filePath)
                                  : rewriter_.RewritePath(ExpectedUploadPath(upload.filePath));
            const TargetContent* stored = nullptr;
            // As with tags, two old uploads with the same path need two stored rows; each row is
            // claimed once.
            for (const TargetContent* candidate : byPath[path]) {
                if (used.insert(candidate).second) {
                    stored = candidate;
                    break;
                }
            }
            if (!stored) {
                check.Differ("path", path, sql::kVerifyRowMissing);
                check.Into(group);
                continue;
            }
            check.Field("title", EscapeHtml(upload.fileName), stored->title);
            check.Field("parent", ExpectedUploadParent(upload, posts_), stored->parent);
            check.Field("status", "publish", stored->status);
            // The file is looked for only when a site folder is given and the path is not a full
            // address. The error_code form does not throw, so a file that cannot be examined is
            // reported as missing.
            if (!options_.siteRoot.empty() && path.find("://") == std::string::npos) {
                std::error_code error;
                if (!std::filesystem::is_regular_file(options_.siteRoot + path, error))
                    check.Differ("file", options_.siteRoot + path, sql::kVerifyFileMissing);
            }
            check.Into(group);
        }
        for (const TargetContent* content : attachments_) {
            if (used.count(content) == 0)
                Changed(group, content->cid, kVerifyAdded);
        }
    }

    const SourceSnapshot& source_;
    const TargetRows& target_;
    const VerifyOptions& options_;
    std::int64_t now_;
    // Mutable so that the const checks can call it.
    mutable UrlRewriter rewriter_;
    std::unordered_map<std::string, std::size_t> posts_; ///< old post id to its row
    std::unordered_set<std::string> categories_;
    std::unordered_map<std::string, const TargetContent*> contents_; ///< posts and pages
    // Kept in the order of the target's rows, which decides which of several equal paths is
    // claimed first.
    std::vector<const TargetContent*> attachments_;
    std::unordered_map<std::string, const TargetMeta*> metas_;
    std::unordered_map<std::string, std::vector<std::string>> links_; ///< cid to its mids
    std::unordered_map<std::string, const TargetComment*> comments_;
    std::unordered_map<std::string, const TargetUser*> users_;
    std::unordered_map<std::string, const SiteUser*> sourceUsers_;
    std::unordered_set<std::string> ownComments_; ///< the old blog's comment ids
    std::set<std::string> ownerAdded_;
    std::set<std::string> ownerChanged_;
};

} // namespace

VerifyReport CompareBlogs(const SourceSnapshot& source, const TargetRows& target,
                          const VerifyOptions& options, std::int64_t now)
{
    // The object lives for this one statement, so the references and pointers it keeps need the
    // caller's rows and options only until the call returns.
    return Comparison(source, target, options, now).Run();
}

} // namespace larchway
