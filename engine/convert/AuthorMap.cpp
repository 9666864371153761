/*
 * Settles who owns each post and comment in the target. An id from the snapshot counts only once
 * it has been added, so the accounts must be in before the first question.
 */
#include "engine/convert/AuthorMap.h"

namespace larchway {

// Keeps a reference to the snapshot, which must outlive the map.
AuthorMap::AuthorMap(const SiteSnapshot& site) : site_(site), inTarget_{kFounder} {}

std::string AuthorMap::AccountOrFounder(const std::string& uid) const
{
    return Has(uid) ? uid : kFounder;
}

std::string AuthorMap::PostAuthor(const std::string& postId) const
{
    const auto author = site_.postAuthors.find(postId);
    return author == site_.postAuthors.end() ? kFounder : AccountOrFounder(author->second);
}

std::string AuthorMap::CommentAuthor(const std::string& commentId) const
{
    const auto account = site_.commentUsers.find(commentId);
    return account != site_.commentUsers.end() && Has(account->second) ? account->second : "0";
}

} // namespace larchway
