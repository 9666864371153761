#pragma once

#include "engine/source/SourceSnapshot.h"

#include <string>

namespace larchway {

/// The width of the target's contents.password column, in characters.
inline constexpr std::size_t kTargetPasswordLength = 32;

/// Where a post goes in the target: its type and status, and its password if it keeps one.
struct PostPlacement
{
    std::string type;             ///< post, page, post_draft or page_draft
    std::string status;           ///< publish or waiting
    std::string password;         ///< empty: no password
    bool passwordTooLong = false; ///< kept as a draft without its password
    /// Only published posts and pages are shown to visitors; comments on the others are held.
    bool IsPrivate() const
    {
        return status != "publish" || type.find("_draft") != std::string::npos;
    }
};

/// Drafts, posts awaiting review and protected posts keep their privacy. A password that the
/// target cannot hold is neither cut nor dropped from a public post: the post becomes a
/// draft of its type without it.
PostPlacement PlacePost(const PostRow& post);

/// The slug a post asks for: its alias, or its id when it has none.
std::string RequestedSlug(const PostRow& post);

} // namespace larchway
