#pragma once

#include "engine/source/SourceColumns.h"

#include <cstddef>
#include <iterator>
#include <string>

namespace larchway {

/// The columns of each statement that reads the source, by role: a row's value for a role
/// is row[column::kX]. Each list's order is the statement's column order; its last member
/// counts the columns.
namespace column {
enum Category : unsigned
{
    kSid,
    kSortName,
    kCategoryAlias,
    kParentSid,
    kCategoryOrder,
    kDescription,
    kCategoryColumnCount
};
enum Tag : unsigned
{
    kTagId,
    kTagName,
    kTagPostIds,
    kTagColumnCount
};
enum Post : unsigned
{
    kGid,
    kTitle,
    kDate,
    kContent,
    kExcerpt,
    kPostAlias,
    kSortId,
    kType,
    kAllowRemark,
    kHide,
    kChecked,
    kPassword,
    kPostColumnCount
};
enum Comment : unsigned
{
    kCommentId,
    kCommentPostId,
    kParentId,
    kCommentDate,
    kPoster,
    kCommentText,
    kMail,
    kUrl,
    kIp,
    kCommentHide,
    kCommentUid,
    kCommentAgent,
    kCommentColumnCount
};
enum User : unsigned
{
    kUserId,
    kUserName,
    kUserPassword,
    kNickname,
    kRole,
    kUserMail,
    kUserCreated,
    kUserState,
    kUserColumnCount
};
enum Option : unsigned
{
    kOptionName,
    kOptionValue,
    kOptionColumnCount
};
enum Attachment : unsigned
{
    kAttachmentId,
    kAttachmentPostId,
    kFileName,
    kFileSize,
    kFilePath,
    kAddTime,
    kMimeType,
    kAttachmentAuthor,
    kThumbnailFor,
    kAttachmentColumnCount
};
enum PostAuthor : unsigned
{
    kAuthoredPostId,
    kAuthor,
    kPostAuthorColumnCount
};
// What the redirect rules read of the old blog's addresses.
enum PostAddress : unsigned
{
    kAddressPostId,
    kAddressPostAlias,
    kAddressPostCategory,
    kPostAddressColumnCount
};
enum CategoryAddress : unsigned
{
    kAddressCategoryId,
    kAddressCategoryName,
    kAddressCategoryAlias,
    kAddressCategoryParent,
    kCategoryAddressColumnCount
};
enum TagAddress : unsigned
{
    kAddressTagName,
    kTagAddressColumnCount
};
enum UserAddress : unsigned
{
    kAddressUserId,
    kAddressUserName,
    kUserAddressColumnCount
};
} // namespace column

/// One column a source statement reads: its role, its name in the source table, and the
/// constant read in its place where the source lacks it (null where every source has it).
struct SourceColumn
{
    unsigned role;
    const char* name;
    const char* absent = nullptr;
};

/// One statement that reads a source table: the table's name without the prefix, its
/// columns, and what follows the FROM clause.
struct SourceSelect
{
    const char* table;
    const SourceColumn* columns;
    std::size_t count;
    const char* tail = "";
};

/// True when \a columns holds every role of its list once, in the list's order.
template <std::size_t N>
constexpr bool InRoleOrder(const SourceColumn (&columns)[N], unsigned roleCount)
{
    if (N != roleCount)
        return false;
    for (std::size_t i = 0; i < N; ++i) {
        if (columns[i].role != i)
            return false;
    }
    return true;
}

namespace source_columns {
// The parent, the order and the description came with later versions of the classic
// generation.
inline constexpr SourceColumn kCategory[] = {
    {column::kSid, "sid"},
    {column::kSortName, "sortname"},
    {column::kCategoryAlias, "alias"},
    {column::kParentSid, "pid", "0"},
    {column::kCategoryOrder, "taxis", "0"},
    {column::kDescription, "description", "NULL"},
};
static_assert(InRoleOrder(kCategory, column::kCategoryColumnCount));

inline constexpr SourceColumn kTag[] = {
    {column::kTagId, "tid"},
    {column::kTagName, "tagname"},
    {column::kTagPostIds, "gid"},
};
static_assert(InRoleOrder(kTag, column::kTagColumnCount));

inline constexpr SourceColumn kPost[] = {
    {column::kGid, "gid"},
    {column::kTitle, "title"},
    {column::kDate, "date"},
    {column::kContent, "content"},
    {column::kExcerpt, "excerpt"},
    {column::kPostAlias, "alias"},
    {column::kSortId, "sortid"},
    {column::kType, "type"},
    {column::kAllowRemark, "allow_remark"},
    {column::kHide, "hide"},
    {column::kChecked, "checked"},
    {column::kPassword, "password"},
};
static_assert(InRoleOrder(kPost, column::kPostColumnCount));

// Only the current generation records which account wrote a comment, and with what browser.
inline constexpr SourceColumn kComment[] = {
    {column::kCommentId, "cid"},
    {column::kCommentPostId, "gid"},
    {column::kParentId, "pid"},
    {column::kCommentDate, "date"},
    {column::kPoster, "poster"},
    {column::kCommentText, "comment"},
    {column::kMail, "mail"},
    {column::kUrl, "url"},
    {column::kIp, "ip"},
    {column::kCommentHide, "hide"},
    {column::kCommentUid, "uid", "0"},
    {column::kCommentAgent, "agent", "''"},
};
static_assert(InRoleOrder(kComment, column::kCommentColumnCount));

// The creation time and the disabled state are the current generation's.
inline constexpr SourceColumn kUser[] = {
    {column::kUserId, "uid"},
    {column::kUserName, "username"},
    {column::kUserPassword, "password"},
    {column::kNickname, "nickname"},
    {column::kRole, "role"},
    {column::kUserMail, "email"},
    {column::kUserCreated, "create_time", "'0'"},
    {column::kUserState, "state", "0"},
};
static_assert(InRoleOrder(kUser, column::kUserColumnCount));

inline constexpr SourceColumn kOption[] = {
    {column::kOptionName, "option_name"},
    {column::kOptionValue, "option_value"},
};
static_assert(InRoleOrder(kOption, column::kOptionColumnCount));

// The classic generation links an attachment to its post and marks its thumbnails; the
// current one records who uploaded it.
inline constexpr SourceColumn kAttachment[] = {
    {column::kAttachmentId, "aid"},          {column::kAttachmentPostId, "blogid", "0"},
    {column::kFileName, "filename"},         {column::kFileSize, "filesize"},
    {column::kFilePath, "filepath"},         {column::kAddTime, "addtime"},
    {column::kMimeType, "mimetype"},         {column::kAttachmentAuthor, "author", "''"},
    {column::kThumbnailFor, "thumfor", "0"},
};
static_assert(InRoleOrder(kAttachment, column::kAttachmentColumnCount));

inline constexpr SourceColumn kPostAuthor[] = {
    {column::kAuthoredPostId, "gid"},
    {column::kAuthor, "author"},
};
static_assert(InRoleOrder(kPostAuthor, column::kPostAuthorColumnCount));

inline constexpr SourceColumn kPostAddress[] = {
    {column::kAddressPostId, "gid"},
    {column::kAddressPostAlias, "alias"},
    {column::kAddressPostCategory, "sortid"},
};
static_assert(InRoleOrder(kPostAddress, column::kPostAddressColumnCount));

inline constexpr SourceColumn kCategoryAddress[] = {
    {column::kAddressCategoryId, "sid"},
    {column::kAddressCategoryName, "sortname"},
    {column::kAddressCategoryAlias, "alias"},
    {column::kAddressCategoryParent, "pid"},
};
static_assert(InRoleOrder(kCategoryAddress, column::kCategoryAddressColumnCount));

inline constexpr SourceColumn kTagAddress[] = {
    {column::kAddressTagName, "tagname"},
};
static_assert(InRoleOrder(kTagAddress, column::kTagAddressColumnCount));

inline constexpr SourceColumn kUserAddress[] = {
    {column::kAddressUserId, "uid"},
    {column::kAddressUserName, "username"},
};
static_assert(InRoleOrder(kUserAddress, column::kUserAddressColumnCount));
} // namespace source_columns

namespace source_select {
inline constexpr SourceSelect kCategories = {"sort", source_columns::kCategory,
                                             std::size(source_columns::kCategory)};
inline constexpr SourceSelect kTags = {"tag", source_columns::kTag,
                                       std::size(source_columns::kTag)};
inline constexpr SourceSelect kPosts = {"blog", source_columns::kPost,
                                        std::size(source_columns::kPost)};
inline constexpr SourceSelect kComments = {"comment", source_columns::kComment,
                                           std::size(source_columns::kComment)};
inline constexpr SourceSelect kUsers = {"user", source_columns::kUser,
                                        std::size(source_columns::kUser), " ORDER BY `uid`"};
inline constexpr SourceSelect kOptions = {"options", source_columns::kOption,
                                          std::size(source_columns::kOption)};
inline constexpr SourceSelect kAttachments = {"attachment", source_columns::kAttachment,
                                              std::size(source_columns::kAttachment),
                                              " ORDER BY `aid`"};
// The founder's posts are the default, so only the others are read.
inline constexpr SourceSelect kPostAuthors = {"blog", source_columns::kPostAuthor,
                                              std::size(source_columns::kPostAuthor),
                                              " WHERE `author` <> 1"};
// The redirect rules read without the run's column survey: these columns every source has.
inline constexpr SourceSelect kPostAddresses = {"blog", source_columns::kPostAddress,
                                                std::size(source_columns::kPostAddress)};
inline constexpr SourceSelect kCategoryAddresses = {"sort", source_columns::kCategoryAddress,
                                                    std::size(source_columns::kCategoryAddress)};
inline constexpr SourceSelect kTagAddresses = {
    "tag", source_columns::kTagAddress, std::size(source_columns::kTagAddress), " ORDER BY `tid`"};
inline constexpr SourceSelect kUserAddresses = {"user", source_columns::kUserAddress,
                                                std::size(source_columns::kUserAddress)};
} // namespace source_select

/// The statement's text for a source with \a present columns behind \a prefix: each column
/// by name, or its stand-in where the source lacks it.
std::string SelectText(const SourceSelect& select, const SourceColumns& present,
                       const std::string& prefix);
/// The same for a select whose columns every source has.
std::string SelectText(const SourceSelect& select, const std::string& prefix);

} // namespace larchway
