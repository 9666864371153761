#pragma once

#include "engine/model/UrlRewrite.h"
#include "engine/source/SourceSnapshot.h"
#include "engine/verify/IdIndex.h"
#include "engine/verify/Verify.h"
#include "engine/verify/VerifyTargetRows.h"

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace larchway {

/// A value as a difference shows it: cut to its first characters.
std::string Shown(std::string_view value);

/// A post whose `modified` the new blog's editor set (empty: NULL, as the run leaves it): the
/// owner edited it there, so the new blog decides what it is.
inline bool EditedInNewBlog(std::string_view modified)
{
    return !modified.empty() && modified != "0";
}

/// The posts' and comments' texts, checked one at a time as the target's rows arrive, each
/// against what its old row's text means in the new blog; only the differences are kept.
/// Texts may be taken on several threads at once.
class TextCheck
{
public:
    /// Old id (viewing the source's rows) to the text it should have and the one it has.
    using Differences = std::unordered_map<std::string_view, std::pair<std::string, std::string>>;

    TextCheck(const SourceSnapshot& source, const VerifyOptions& options);

    /// The takes that hand the target's texts to this check.
    TextTakes Takes();

    const Differences& PostDifferences() const { return postDifferences_; }
    const Differences& CommentDifferences() const { return commentDifferences_; }
    /// The old blog's posts and comments by id, for the rest of the comparison.
    const IdIndex& PostIds() const { return postIds_; }
    const IdIndex& CommentIds() const { return commentIds_; }

private:
    void Post(std::string_view cid, std::string_view modified, std::string_view stored);
    void Comment(std::string_view coid, std::string_view stored);
    void Differs(Differences& into, std::string_view id, std::string expected,
                 std::string_view stored);

    const SourceSnapshot& source_;
    UrlRewriter rewriter_;
    IdIndex postIds_;
    IdIndex commentIds_;
    std::mutex differing_; ///< guards the differences while texts are taken
    Differences postDifferences_;
    Differences commentDifferences_;
};

} // namespace larchway
