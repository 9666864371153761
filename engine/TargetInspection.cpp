/*
 * Works out what a run would write to the target: which tables are missing, how many rows each
 * table gets and what has to be adjusted or dropped. Posts are walked first, because the tag and
 * comment loops look up the post ids and private posts collected there.
 */
#include "TargetInspection.h"

#include "SiteSettingsWriter.h"
#include "CategoryPlan.h"
#include "CommentStatus.h"
#include "NullAsEmpty.h"
#include "PostStatus.h"
#include "SlugName.h"
#include "TargetWriter.h"
#include "UserWriter.h"

#include <algorithm>
#include <ctime>
#include <unordered_set>

namespace larchway {

TargetPlan InspectTarget(mysqlpp::Connection& connection, const std::string& tablePrefix,
                         const SourceSnapshot& snapshot)
{
    TargetPlan plan;
    mysqlpp::Query query = connection.query();
    query << "select count(*) from information_schema.TABLES where TABLE_SCHEMA = database() "
             "and TABLE_NAME = %0q";
    query.parse();
    for (const TargetTable table : kTargetTables) {
        const std::string name = tablePrefix + TargetTableName(table);
        mysqlpp::SQLQueryParms parameters;
        parameters << name;
        const mysqlpp::StoreQueryResult found = query.store(parameters);
        // An empty result, as after a failed query, also counts the table as missing.
        if (found.num_rows() == 0 || found[0][0].compare("0") == 0)
            plan.missingTables.push_back(name);
    }

    auto& rows = plan.rows;
    rows[static_cast<std::size_t>(TargetTable::Metas)] =
        snapshot.categoryRows.num_rows() + snapshot.tagRecords.size();
    // Attachments are stored as contents rows too, next to posts and pages.
    rows[static_cast<std::size_t>(TargetTable::Contents)] =
        snapshot.postRows.num_rows() + snapshot.site.attachments.size();

    ContentAdjustments& adjustments = plan.adjustments;
    std::unordered_set<std::string> categories;
    for (const CategoryRow& category : snapshot.categoryRows)
        categories.insert(ValueText(category[column::kSid]));
    std::unordered_set<std::string> posts;
    std::unordered_set<std::string> privatePosts;
    UniqueSlugs slugs;
    std::size_t links = 0;
    for (const PostRow& post : snapshot.postRows) {
        const std::string gid = ValueText(post[column::kGid]);
        posts.insert(gid);
        const PostPlacement placement = PlacePost(post);
        if (placement.IsPrivate())
            privatePosts.insert(gid);
        if (placement.passwordTooLong)
            ++adjustments.postsKeptAsDrafts;
        const std::string alias = TextOrEmpty(post[column::kPostAlias]);
        const std::string slug = alias.empty() ? gid : alias;
        // Claim returns the slug to use, so a different result means a rename. The slugs depend on
        // post order: of two posts with the same alias, the later one is counted.
        if (slugs.Claim(slug) != slug)
            ++adjustments.slugsRenamed;
        if (!HasCategory(post))
            continue;
        // The post names a category here; if that id is not among the category rows, the link is
        // dropped.
        if (categories.count(ValueText(post[column::kSortId])))
            ++links;
        else
            ++adjustments.categoryLinksDropped;
    }
    for (const TagRecord& tag : snapshot.tagRecords) {
        // Fresh for each tag, since a post may carry several tags but needs one link to each. With
        // ids 5, 5, 9 and no post 9, this gives one link and one dropped; a missing id listed
        // twice is counted twice.
        std::unordered_set<std::string> linked;
        for (const mysqlpp::String& postId : tag.postIds) {
            const std::string id = ValueText(postId);
            if (!posts.count(id))
                ++adjustments.tagLinksDropped;
            else if (linked.insert(id).second)
                ++links;
        }
    }
    rows[static_cast<std::size_t>(TargetTable::Relationships)] = links;

    for (const CommentRow& comment : snapshot.commentRows) {
        const std::string postId = ValueText(comment[column::kCommentPostId]);
        // Comments on absent posts stay out of the row count and are reported separately.
        if (!posts.count(postId)) {
            ++plan.commentsWithoutPost;
            continue;
        }
        ++rows[static_cast<std::size_t>(TargetTable::Comments)];
        if (CommentStatus(comment, privatePosts.count(postId) != 0) == std::string(kCommentWaiting))
            ++adjustments.commentsHeld;
    }

    const UserPlan users = PlanUsers(connection, tablePrefix, snapshot.site);
    rows[static_cast<std::size_t>(TargetTable::Users)] = users.toWrite;
    plan.usersNotWritten = users.notWritten;
    rows[static_cast<std::size_t>(TargetTable::Options)] =
        PlanSiteSettings(snapshot.site, tablePrefix, std::time(nullptr)).settings.size();
    // Tag ids start above the highest category id so the two cannot collide in metas: if that is
    // 7, the first tag gets 8.
    plan.firstTagMid = HighestCategoryId(snapshot.categoryRows) + 1;
    return plan;
}

} // namespace larchway
