#pragma once

#include "engine/source/SourceSnapshot.h"

#include <functional>
#include <mysql++/mysql++.h>
#include <string>
#include <string_view>

namespace larchway {

/// Everything the verification compares, read from the target in a few statements and held
/// as compactly as the source's rows.
struct TargetRows
{
    SourceRows contents; ///< posts, pages, drafts and attachments
    SourceRows metas;
    SourceRows relationships;
    SourceRows comments;
    SourceRows users;
    SourceRows options; ///< user 0 only
    SourceRows fields;  ///< the posts' custom fields
};

/// Column positions of the rows above, in the order the verification's statements read them.
namespace target {
enum Content : unsigned
{
    kCid,
    kTitle,
    kSlug,
    kCreated,
    kModified, ///< NULL as the run writes it; the target's editor sets it
    kText,     ///< attachments only: the posts' texts come through StreamTargetTexts
    kAuthorId,
    kType,
    kStatus,
    kPassword,
    kCommentsNum,
    kAllowComment,
    kParent,
};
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
enum Relationship : unsigned
{
    kLinkCid,
    kLinkMid,
};
enum Comment : unsigned
{
    kCoid,
    kCommentCid,
    kCommentCreated,
    kAuthor,
    kCommentAuthorId,
    kMail,
    kUrl,
    kCommentText, ///< NULL: the texts come through StreamTargetTexts
    kCommentStatus,
    kCommentParent,
    kIp,
    kAgent,
};
enum User : unsigned
{
    kUid,
    kUserName,
    kScreenName,
    kGroup,
    kUserMail,
    kUserPassword, ///< compared only, never shown
};
enum Option : unsigned
{
    kOptionName,
    kOptionValue,
};
enum Field : unsigned
{
    kFieldCid,
    kFieldName,
    kFieldValue,
};
} // namespace target

/// A value's bytes; empty for NULL (which the rows hold as the text "NULL").
inline std::string_view TextOf(const SourceValue& value)
{
    return value.is_null() ? std::string_view() : std::string_view(value.data(), value.length());
}

/// The texts that TargetRows leaves out.
enum class TargetTexts
{
    Posts,    ///< posts' and pages' texts, by cid
    Comments, ///< comments' texts, by coid
};

/// Hands each row's id and text to \a take, one row at a time as the server sends them,
/// holding none. Returns the server's error, or an empty text.
using TextTake = std::function<void(std::string_view id, std::string_view text)>;
std::string StreamTargetTexts(mysqlpp::Connection& connection, const std::string& tablePrefix,
                              TargetTexts which, const TextTake& take);

/// Reads the target's tables through \a connection; given \a commentsConnection, a second
/// connection to the same target, the comments are read through it on a second thread
/// meanwhile. Returns the server's error of the first statement that failed (the rows are
/// then incomplete), or an empty text.
std::string ReadTargetRows(mysqlpp::Connection& connection, const std::string& tablePrefix,
                           TargetRows& rows, mysqlpp::Connection* commentsConnection = nullptr);

} // namespace larchway
