#pragma once

#include "engine/source/SourceSnapshot.h"

namespace larchway {

inline constexpr char kCommentApproved[] = "approved";
inline constexpr char kCommentWaiting[] = "waiting";

/// Whether a comment is written "waiting" rather than "approved": when the source holds it
/// back (awaiting approval or hidden by the owner) or when its post is not public in the
/// target, since the target's recent-comments list and comment feed show approved comments
/// of any post.
bool CommentIsHeld(const CommentRow& comment, bool postIsPrivate);

/// The target status of a comment held or not.
inline const char* CommentStatusText(bool held)
{
    return held ? kCommentWaiting : kCommentApproved;
}

} // namespace larchway
