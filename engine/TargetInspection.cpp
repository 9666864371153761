#include "TargetInspection.h"

#include "SiteSettingsWriter.h"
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
        if (found.num_rows() == 0 || found[0][0].compare("0") == 0)
            plan.missingTables.push_back(name);
    }

    auto& rows = plan.rows;
    rows[static_cast<std::size_t>(TargetTable::Metas)] =
        snapshot.categoryRows.num_rows() + snapshot.tagRecords.size();
    rows[static_cast<std::size_t>(TargetTable::Contents)] =
        snapshot.postRows.num_rows() + snapshot.site.attachments.size();

    std::unordered_set<std::string> posts;
    std::size_t links = 0;
    for (const PostRow& post : snapshot.postRows) {
        posts.insert(ValueText(post[column::kGid]));
        if (HasCategory(post))
            ++links;
    }
    for (const TagRecord& tag : snapshot.tagRecords)
        links += tag.postIds.size();
    rows[static_cast<std::size_t>(TargetTable::Relationships)] = links;

    for (const CommentRow& comment : snapshot.commentRows) {
        if (posts.count(ValueText(comment[column::kCommentPostId])))
            ++rows[static_cast<std::size_t>(TargetTable::Comments)];
        else
            ++plan.commentsWithoutPost;
    }

    long long highestCategory = 0;
    for (const CategoryRow& category : snapshot.categoryRows)
        highestCategory = std::max(highestCategory, LeadingInteger(category[column::kSid].c_str()));
    plan.firstTagMid = highestCategory + 1;

    const UserPlan users = PlanUsers(connection, tablePrefix, snapshot.site);
    rows[static_cast<std::size_t>(TargetTable::Users)] = users.toWrite;
    plan.usersNotWritten = users.notWritten;
    rows[static_cast<std::size_t>(TargetTable::Options)] =
        PlanSiteSettings(snapshot.site, tablePrefix, std::time(nullptr)).settings.size();
    return plan;
}

} // namespace larchway
