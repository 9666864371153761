#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace larchway {

/// An Emlog account. Values are the column texts; a missing column reads as its default.
struct SiteUser
{
    std::string uid;
    std::string name;         ///< username
    std::string passwordHash; ///< portable hash, handed on as it is
    std::string nickname;
    std::string role;
    std::string mail;
    std::string created = "0"; ///< create_time where the source has it
    bool disabled = false;     ///< the current line's state = 1
};

/// An Emlog attachment row that names a file of its own (thumbnail rows are left out).
struct SiteAttachment
{
    std::string aid;
    std::string postId = "0"; ///< blogid; 0 = not linked to a post
    std::string fileName;
    std::string fileSize = "0";
    std::string filePath; ///< as Emlog stores it, e.g. ../content/uploadfile/202401/ab.jpg
    std::string addTime = "0";
    std::string mimeType;
    std::string author; ///< empty where the source has no author column
};

/// What the source says about the site beyond posts and comments: its accounts, its
/// settings, its uploaded files, and who wrote which post and comment.
struct SiteSnapshot
{
    std::vector<SiteUser> users;
    std::map<std::string, std::string> options; ///< option_name to option_value
    bool hasOptions = false;                    ///< the options table exists
    std::vector<SiteAttachment> attachments;
    /// Post id to its author's uid, for posts whose author is not the founder (uid 1).
    std::unordered_map<std::string, std::string> postAuthors;
    /// Comment id to the commenting account's uid, where the source records one (not 0).
    std::unordered_map<std::string, std::string> commentUsers;
};

} // namespace larchway
