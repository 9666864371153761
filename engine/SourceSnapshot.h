#pragma once

#include "SiteSnapshot.h"
#include "SourceLayout.h"

#include <map>
#include <mysql++/mysql++.h>
#include <string>
#include <vector>

namespace larchway {

/// A category: sid, sortname, alias, pid, taxis, description.
using CategoryRow = mysqlpp::Row;

/// A post or page: gid, title, date, content, excerpt, alias, sortid, type, allow_remark,
/// hide, checked, password.
using PostRow = mysqlpp::Row;

/// A comment: cid, gid, pid, date, poster, comment, mail, url, ip, hide.
using CommentRow = mysqlpp::Row;

/// A tag with the posts it is on. Tags get new ids in the target, so the source id is
/// not carried.
struct TagRecord
{
    mysqlpp::String tagName;
    std::vector<mysqlpp::String> postIds; ///< in text order, duplicates kept
};

/// Post id text to the number of its comments that the source shows, as decimal text. The
/// first value stored for a key stays.
using CommentCountMap = std::map<std::string, std::string>;

/// Everything one run reads from the source, held until the run ends. Values keep their
/// column's SQL type so that the target statements quote them by type.
struct SourceSnapshot
{
    mysqlpp::StoreQueryResult categoryRows;
    std::vector<TagRecord> tagRecords;
    mysqlpp::StoreQueryResult postRows;
    CommentCountMap commentCounts;
    mysqlpp::StoreQueryResult commentRows;
    SiteSnapshot site; ///< accounts, settings, attachments, authorship
    SourceLayout layout;
};

/// A value's bytes as plain text, for keys and log lines.
inline std::string ValueText(const mysqlpp::String& value)
{
    return std::string(value.data(), value.length());
}

/// Column positions of the rows above, by role.
namespace column {
enum Category : unsigned
{
    kSid = 0,
    kSortName = 1,
    kCategoryAlias = 2,
    kParentSid = 3,
    kCategoryOrder = 4,
    kDescription = 5,
};
enum Post : unsigned
{
    kGid = 0,
    kTitle = 1,
    kDate = 2,
    kContent = 3,
    kExcerpt = 4,
    kPostAlias = 5,
    kSortId = 6,
    kType = 7,
    kAllowRemark = 8,
    kHide = 9,
    kChecked = 10,
    kPassword = 11,
};
enum Comment : unsigned
{
    kCommentId = 0,
    kCommentPostId = 1,
    kParentId = 2,
    kCommentDate = 3,
    kPoster = 4,
    kCommentText = 5,
    kMail = 6,
    kUrl = 7,
    kIp = 8,
    kCommentHide = 9,
};
} // namespace column

/// The source marks a post without category with the category id -1 (or NULL).
inline bool HasCategory(const PostRow& post)
{
    return !post[column::kSortId].is_null() && post[column::kSortId].compare("-1") != 0;
}

} // namespace larchway
