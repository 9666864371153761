#pragma once

#include "engine/source/SiteSnapshot.h"

#include <string>
#include <unordered_set>

namespace larchway {

/// The Emlog accounts that the target holds after the user step, and the authorship that
/// follows from them. Emlog's uid 1, the founder, is always there: the target's own uid 1.
class AuthorMap
{
public:
    static constexpr const char* kFounder = "1";

    explicit AuthorMap(const SiteSnapshot& site);

    void Add(const std::string& uid) { inTarget_.insert(uid); }
    bool Has(const std::string& uid) const { return inTarget_.count(uid) != 0; }

    /// The account \a uid where the target holds it, else the founder.
    std::string AccountOrFounder(const std::string& uid) const;
    /// The author of post \a postId in the target.
    std::string PostAuthor(const std::string& postId) const;
    /// The account that wrote comment \a commentId, or "0" for a visitor.
    std::string CommentAuthor(const std::string& commentId) const;

private:
    const SiteSnapshot& site_;
    std::unordered_set<std::string> inTarget_;
};

} // namespace larchway
