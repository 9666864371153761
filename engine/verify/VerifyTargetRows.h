#pragma once

#include "engine/base/Outcome.h"
#include "engine/connect/SessionBudget.h"
#include "engine/source/SourceSnapshot.h"

#include <functional>
#include <iterator>
#include <mysql++/mysql++.h>
#include <string>
#include <string_view>
#include <vector>

namespace larchway {

/// What the verification compares, read from the target in a few statements and held as
/// compactly as the source's rows; the comments and the posts' texts are checked as they
/// arrive instead (RowTakes).
struct TargetRows
{
    SourceRows contents; ///< posts, pages, drafts and attachments
    SourceRows metas;
    SourceRows relationships;
    SourceRows users;
    SourceRows options; ///< user 0 only
    SourceRows fields;  ///< the posts' custom fields
};

/// Column positions of the rows above, each with the list its statement reads, in that order:
/// the statement is made from the list, so the two cannot drift apart.
namespace target {
enum Content : unsigned
{
    kCid,
    kTitle,
    kSlug,
    kCreated,
    kModified, ///< NULL as the run writes it; the target's editor sets it
    kText,     ///< attachments only: the posts' and pages' texts go to RowTakes::post
    kAuthorId,
    kType,
    kStatus,
    kPassword,
    kCommentsNum,
    kAllowComment,
    kParent,
};
inline constexpr const char* kContentColumns[] = {
    "`cid`",  "`title`",  "`slug`",     "`created`",     "`modified`",     "`text`",   "`authorId`",
    "`type`", "`status`", "`password`", "`commentsNum`", "`allowComment`", "`parent`",
};
static_assert(std::size(kContentColumns) == kParent + 1, "one column for each position above");
enum Meta : unsigned
{
    kMid,
    kName,
    kMetaSlug,
    kMetaType,
    kDescription,
    kCount,
    kOrder,
    kMetaParent,
};
inline constexpr const char* kMetaColumns[] = {
    "`mid`", "`name`", "`slug`", "`type`", "`description`", "`count`", "`order`", "`parent`",
};
static_assert(std::size(kMetaColumns) == kMetaParent + 1, "one column for each position above");
enum Relationship : unsigned
{
    kLinkCid,
    kLinkMid,
};
inline constexpr const char* kRelationshipColumns[] = {"`cid`", "`mid`"};
static_assert(std::size(kRelationshipColumns) == kLinkMid + 1,
              "one column for each position above");
enum Comment : unsigned
{
    kCoid,
    kCommentCid,
    kCommentCreated,
    kAuthor,
    kCommentAuthorId,
    kMail,
    kUrl,
    kCommentText,
    kCommentStatus,
    kCommentParent,
    kIp,
    kAgent,
};
inline constexpr const char* kCommentColumns[] = {
    "`coid`", "`cid`",  "`created`", "`author`", "`authorId`", "`mail`",
    "`url`",  "`text`", "`status`",  "`parent`", "`ip`",       "`agent`",
};
static_assert(std::size(kCommentColumns) == kAgent + 1, "one column for each position above");
enum User : unsigned
{
    kUid,
    kUserName,
    kScreenName,
    kGroup,
    kUserMail,
    kUserPassword, ///< compared only, never shown
};
inline constexpr const char* kUserColumns[] = {
    "`uid`", "`name`", "`screenName`", "`group`", "`mail`", "`password`",
};
static_assert(std::size(kUserColumns) == kUserPassword + 1, "one column for each position above");
enum Option : unsigned
{
    kOptionName,
    kOptionValue,
};
inline constexpr const char* kOptionColumns[] = {"`name`", "`value`"};
static_assert(std::size(kOptionColumns) == kOptionValue + 1, "one column for each position above");
enum Field : unsigned
{
    kFieldCid,
    kFieldName,
    kFieldValue,
};
inline constexpr const char* kFieldColumns[] = {"`cid`", "`name`", "`str_value`"};
static_assert(std::size(kFieldColumns) == kFieldValue + 1, "one column for each position above");
} // namespace target

/// A value's bytes; empty for NULL (which the rows hold as the text "NULL").
inline std::string_view TextOf(const SourceValue& value)
{
    return value.is_null() ? std::string_view() : std::string_view(value.data(), value.length());
}

/// What the reads hand over instead of holding it, row by row as the server sends them, so
/// that no table is read twice: a post's or page's cid, its `modified` (empty when NULL) and
/// its text; every comment whole, its values by the positions of target::Comment (null for
/// NULL). Each take may be called on several threads at once.
struct RowTakes
{
    std::function<void(std::string_view cid, std::string_view modified, std::string_view text)>
        post;
    std::function<void(const char* const* values, const unsigned long* lengths)> comment;
};

/// Reads the target's tables through \a connection, handing rows to \a takes. Given
/// \a openFurther (further sessions to the same target), the large tables are read in key
/// ranges over as many of them as the server's budget allows, beside \a connection (rows
/// are then handed over on several threads at once); a server that reads a cold table from
/// disk gives several readers several times one reader's speed. Fails with the server's
/// error of the first statement that failed.
Outcome<TargetRows> ReadTargetRows(mysqlpp::Connection& connection, const std::string& tablePrefix,
                                   const RowTakes& takes, const OpenSession& openFurther = {});

} // namespace larchway
