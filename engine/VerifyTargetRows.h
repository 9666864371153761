#pragma once

#include <mysql++/mysql++.h>
#include <string>
#include <vector>

namespace larchway {

/// A contents row as the verification reads it: posts, pages, drafts and attachments.
struct TargetContent
{
    std::string cid, title, slug, created, text, authorId, type, status, password, commentsNum,
        allowComment, parent;
    bool modifiedSet = false; ///< modified not NULL: set by the target blog's own editor
    std::string modified;
};

struct TargetMeta
{
    std::string mid, name, slug, type, description, count, order, parent;
};

struct TargetComment
{
    std::string coid, cid, created, author, authorId, mail, url, text, status, parent;
};

struct TargetUser
{
    std::string uid, name, screenName, group;
};

/// Everything the verification compares, read from the target in a few statements.
struct TargetRows
{
    std::vector<TargetContent> contents;
    std::vector<TargetMeta> metas;
    std::vector<std::pair<std::string, std::string>> relationships; ///< cid, mid
    std::vector<TargetComment> comments;
    std::vector<TargetUser> users;
    std::vector<std::pair<std::string, std::string>> options; ///< name, value (user 0)
};

/// Reads the target's tables through \a connection. Returns the server's error of the first
/// statement that failed (the rows are then incomplete), or an empty text.
std::string ReadTargetRows(mysqlpp::Connection& connection, const std::string& tablePrefix,
                           TargetRows& rows);

} // namespace larchway
