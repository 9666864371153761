/*
 * Only a hide flag of exactly "y" counts as hidden; any other value on a public post gives
 * approved.
 */
#include "engine/CommentStatus.h"

namespace larchway {

const char* CommentStatus(const CommentRow& comment, bool postIsPrivate)
{
    const bool hidden = comment[column::kCommentHide].compare("y") == 0;
    return hidden || postIsPrivate ? kCommentWaiting : kCommentApproved;
}

} // namespace larchway
