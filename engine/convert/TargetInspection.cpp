/*
 * Builds the forecast of a run, a TargetPlan, from the source snapshot and a few queries on the
 * target. InspectTarget first finds the missing tables and unfit columns, then walks the snapshot
 * to count rows, links and adjustments per table, and last looks for text that a 3-byte character
 * set can't hold. Its steps depend on their order: tag links and comments are checked against the
 * post ids gathered before them, and the comments table against the failing posts found for the
 * contents table. The three small functions before it turn parts of a finished plan into a joined
 * text or a sum.
 */
#include "engine/convert/TargetInspection.h"

#include "engine/base/SlugName.h"
#include "engine/base/Statements.h"
#include "engine/convert/CategoryPlan.h"
#include "engine/convert/CommentStatus.h"
#include "engine/convert/PostExcerpt.h"
#include "engine/convert/PostStatus.h"
#include "engine/convert/SiteSettingsWriter.h"
#include "engine/convert/TargetColumns.h"
#include "engine/convert/TargetWriter.h"
#include "engine/convert/UserWriter.h"

#include <algorithm>
#include <ctime>
#include <string_view>
#include <unordered_set>

namespace larchway {

namespace {

// In UTF-8 only the lead byte of a 4-byte character is 0xF0 or above.
bool HasFourByteCharacter(const char* data, std::size_t length)
{
    for (std::size_t k = 0; k < length; ++k) {
        // Plain char may be signed, and then 0xF0 would read as a negative number and never match;
        // hence the cast. "中" (E4 B8 AD) passes as narrow, "😀" (F0 9F 98 80) does not.
        if (static_cast<unsigned char>(data[k]) >= 0xF0)
            return true;
    }
    return false;
}

bool HasFourByteCharacter(const mysqlpp::String& value)
{
    return HasFourByteCharacter(value.data(), value.length());
}

bool HasFourByteCharacter(const SourceRow& row)
{
    // One wide value in any column is enough, as the server refuses or takes a row as a whole.
    for (std::size_t i = 0; i < row.size(); ++i) {
        const SourceValue value = row[i];
        if (HasFourByteCharacter(value.data(), value.length()))
            return true;
    }
    return false;
}

template <typename Role> bool HasFourByteCharacter(const RoleRow<Role>& row)
{
    return HasFourByteCharacter(row.Values());
}

/// The 3-byte character set of a table's text columns, or an empty text.
std::string NarrowCharset(mysqlpp::Connection& connection, const std::string& table)
{
    mysqlpp::Query query = connection.query();
    query << sql::kSelectNarrowCharset;
    // Makes the text a template, so that the table name below fills its placeholder.
    query.parse();
    mysqlpp::SQLQueryParms parameters;
    parameters << table;
    const mysqlpp::StoreQueryResult found = query.store(parameters);
    // No row gives the empty text, which InspectTarget takes as nothing to check for this table.
    return found.num_rows() > 0 ? std::string(found[0][0].c_str()) : std::string();
}

} // namespace

std::string MissingTableNames(const TargetPlan& plan)
{
    std::string names;
    for (const std::string& table : plan.missingTables)
        names += (names.empty() ? "" : "、") + table;
    return names;
}

// Adds up without counting a comment twice: 2 failing posts with 5 comments, and 3 wide comments
// on other posts, give 2 + 5 + 3 = 10.
std::size_t RowsForeseenToFail(const TargetPlan& plan)
{
    std::size_t rows = 0;
    for (const NarrowTable& table : plan.narrowTables)
        rows += table.rowsThatFail + table.commentsOfFailingPosts;
    return rows;
}

std::string UnfitColumnTexts(const TargetPlan& plan)
{
    std::string texts;
    for (const std::string& column : plan.unfitColumns)
        texts += (texts.empty() ? "" : "；") + column;
    return texts;
}

TargetPlan InspectTarget(mysqlpp::Connection& connection, const std::string& tablePrefix,
                         const SourceSnapshot& snapshot)
{
    TargetPlan plan;
    mysqlpp::Query query = connection.query();
    query << sql::kSelectTableExists;
    // Parsed once, then stored again with each table's name.
    query.parse();
    for (const TargetTable table : kTargetTables) {
        const std::string name = tablePrefix + TargetTableName(table);
        mysqlpp::SQLQueryParms parameters;
        parameters << name;
        const mysqlpp::StoreQueryResult found = query.store(parameters);
        // Both an empty result and a first value of "0" count as missing.
        if (found.num_rows() == 0 || found[0][0].compare("0") == 0)
            plan.missingTables.push_back(name);
    }
    // Needs the finished list of missing tables, so that these aren't also reported column by
    // column.
    plan.unfitColumns = UnfitColumns(connection, tablePrefix, plan.missingTables);

    auto& rows = plan.rows;
    // Categories and tags share this table, as posts and attachments share the next one.
    rows[static_cast<std::size_t>(TargetTable::Metas)] =
        snapshot.categoryRows.num_rows() + snapshot.tagRecords.size();
    rows[static_cast<std::size_t>(TargetTable::Contents)] =
        snapshot.postRows.num_rows() + snapshot.site.attachments.size();
    rows[static_cast<std::size_t>(TargetTable::Fields)] = ExcerptFieldCount(snapshot);

    ContentAdjustments& adjustments = plan.adjustments;
    // The sets view the snapshot's own bytes: no string is made per row.
    std::unordered_set<std::string_view> categories;
    for (const CategoryRow& category : snapshot.categoryRows)
        categories.insert(ValueView(category[column::kSid]));
    std::unordered_set<std::string_view> posts;
    std::unordered_set<std::string_view> privatePosts;
    UniqueSlugs slugs;
    std::size_t links = 0;
    for (const PostRow& post : snapshot.postRows) {
        const std::string_view gid = ValueView(post[column::kGid]);
        posts.insert(gid);
        const PostPlacement placement = PlacePost(post);
        if (placement.IsPrivate())
            privatePosts.insert(gid);
        if (placement.passwordTooLong)
            ++adjustments.postsKeptAsDrafts;
        // Slugs are claimed in the source's order: of two posts that ask for "about", the first
        // keeps it and the second counts as renamed.
        const std::string slug = RequestedSlug(post);
        if (slugs.Claim(slug) != slug)
            ++adjustments.slugsRenamed;
        // A post without a category has no link to lose, so it counts neither as linked nor as
        // dropped.
        if (!HasCategory(post))
            continue;
        if (categories.count(ValueView(post[column::kSortId])))
            ++links;
        else
            ++adjustments.categoryLinksDropped;
    }
    for (const TagRecord& tag : snapshot.tagRecords) {
        // Fresh for each tag, so a post listed twice gives one link. Post ids 5, 5 and 9, with no
        // post 9 in the snapshot, add one link and one drop.
        std::unordered_set<std::string_view> linked;
        for (const mysqlpp::String& postId : tag.postIds) {
            const std::string_view id(postId.data(), postId.length());
            if (!posts.count(id))
                ++adjustments.tagLinksDropped;
            else if (linked.insert(id).second)
                ++links;
        }
    }
    // Category and tag links go into the same table, so the sum is stored only after both loops.
    rows[static_cast<std::size_t>(TargetTable::Relationships)] = links;

    for (const CommentRow& comment : snapshot.commentRows) {
        const std::string_view postId = ValueView(comment[column::kCommentPostId]);
        // A comment without its post is left out of the row count and of the held comments too.
        if (!posts.count(postId)) {
            ++plan.commentsWithoutPost;
            continue;
        }
        ++rows[static_cast<std::size_t>(TargetTable::Comments)];
        if (CommentIsHeld(comment, privatePosts.count(postId) != 0))
            ++adjustments.commentsHeld;
    }

    const UserPlan users = PlanUsers(connection, tablePrefix, snapshot.site);
    rows[static_cast<std::size_t>(TargetTable::Users)] = users.toWrite;
    plan.usersNotWritten = users.notWritten;
    rows[static_cast<std::size_t>(TargetTable::Options)] =
        PlanSiteSettings(snapshot.site, tablePrefix, std::time(nullptr)).settings.size();
    // With 12 as the highest category id, tags start at 13. TargetWriter may start higher, as it
    // also looks at the highest id in the target.
    plan.firstTagMid = HighestCategoryId(snapshot.categoryRows) + 1;

    // Posts that a 3-byte contents table will refuse (the contents table comes before the
    // comments table).
    std::unordered_set<std::string_view> failingPosts;
    for (const TargetTable table :
         {TargetTable::Metas, TargetTable::Contents, TargetTable::Comments}) {
        const std::string name = tablePrefix + TargetTableName(table);
        const std::string charset = NarrowCharset(connection, name);
        if (charset.empty())
            continue;
        NarrowTable narrow{name, charset, 0};
        if (table == TargetTable::Metas) {
            for (const CategoryRow& category : snapshot.categoryRows)
                narrow.rowsThatFail += HasFourByteCharacter(category);
            for (const TagRecord& tag : snapshot.tagRecords)
                narrow.rowsThatFail += HasFourByteCharacter(tag.tagName);
        } else if (table == TargetTable::Contents) {
            for (const PostRow& post : snapshot.postRows) {
                if (HasFourByteCharacter(post))
                    failingPosts.insert(ValueView(post[column::kGid]));
            }
            narrow.rowsThatFail = failingPosts.size();
            // These comments are lost with their post, whatever their own text holds, so they are
            // counted under the contents table.
            for (const CommentRow& comment : snapshot.commentRows)
                narrow.commentsOfFailingPosts +=
                    failingPosts.count(ValueView(comment[column::kCommentPostId]));
        } else {
            // A comment whose post fails is skipped, counted with that post, not here.
            for (const CommentRow& comment : snapshot.commentRows) {
                const std::string_view postId = ValueView(comment[column::kCommentPostId]);
                // Adds 1 or 0. Comments already in commentsWithoutPost are kept out by the first
                // test. If the contents table is not narrow, failingPosts is empty and only the
                // comment's own text decides.
                narrow.rowsThatFail += posts.count(postId) && !failingPosts.count(postId) &&
                                       HasFourByteCharacter(comment);
            }
        }
        // A narrow table is listed even when none of its rows would fail.
        plan.narrowTables.push_back(narrow);
    }
    return plan;
}

} // namespace larchway
