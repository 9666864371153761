/*
 * Holds back a comment for its post's sake or for its own flag.
 */
#include "engine/convert/CommentStatus.h"

namespace larchway {

bool CommentIsHeld(const CommentRow& comment, bool postIsPrivate)
{
    return postIsPrivate || comment[column::kCommentHide].compare("y") == 0;
}

} // namespace larchway
