/*
 * Works out a post's slug, type, status and password from its source row alone, without looking at
 * other posts.
 */
#include "engine/convert/PostStatus.h"

#include "engine/base/TextCodec.h"
#include "engine/source/NullAsEmpty.h"

namespace larchway {

std::string RequestedSlug(const PostRow& post)
{
    const std::string alias = TextOrEmpty(post[column::kPostAlias]);
    return alias.empty() ? ValueText(post[column::kGid]) : alias;
}

PostPlacement PlacePost(const PostRow& post)
{
    PostPlacement placement;
    // Any type other than "blog" becomes a page.
    placement.type = post[column::kType].compare("blog") == 0 ? "post" : "page";
    placement.status = post[column::kChecked].compare("n") == 0 ? "waiting" : "publish";
    placement.password = TextOrEmpty(post[column::kPassword]);
    bool draft = post[column::kHide].compare("y") == 0;
    // A password of 32 characters is kept. With 33, a page becomes "page_draft" with an empty
    // password, even if the source showed it.
    if (Utf8Length(placement.password) > kTargetPasswordLength) {
        placement.password.clear();
        placement.passwordTooLong = true;
        draft = true;
    }
    if (draft)
        placement.type += "_draft";
    return placement;
}

} // namespace larchway
