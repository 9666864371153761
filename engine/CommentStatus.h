#pragma once

#include "engine/SourceSnapshot.h"

namespace larchway {

/// The target status of a comment: "waiting" when the source holds it back (awaiting
/// approval or hidden by the owner) or when its post is not public in the target, since the
/// target's recent-comments list and comment feed show approved comments of any post.
const char* CommentStatus(const CommentRow& comment, bool postIsPrivate);

inline constexpr char kCommentApproved[] = "approved";
inline constexpr char kCommentWaiting[] = "waiting";

} // namespace larchway
