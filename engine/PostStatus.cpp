/*
 * Derives a post's target type, status and password from its source row; hidden posts become
 * drafts.
 */
#include "engine/PostStatus.h"

#include "engine/NullAsEmpty.h"

namespace larchway {

namespace {

std::size_t CharacterCount(const std::string& utf8)
{
    // UTF-8 continuation bytes (10xxxxxx) are skipped, so "é" is two bytes but counts as one
    // character.
    std::size_t count = 0;
    for (const char c : utf8) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

} // namespace

PostPlacement PlacePost(const PostRow& post)
{
    PostPlacement placement;
    placement.type = post[column::kType].compare("blog") == 0 ? "post" : "page";
    placement.status = post[column::kChecked].compare("n") == 0 ? "waiting" : "publish";
    placement.password = TextOrEmpty(post[column::kPassword]);
    bool draft = post[column::kHide].compare("y") == 0;
    // Clearing the password alone would open the post to readers, hence the forced draft.
    if (CharacterCount(placement.password) > kTargetPasswordLength) {
        placement.password.clear();
        placement.passwordTooLong = true;
        draft = true;
    }
    if (draft)
        placement.type += "_draft";
    return placement;
}

} // namespace larchway
