#pragma once

#include "engine/model/UrlRewrite.h"
#include "engine/source/SourceSnapshot.h"
#include "engine/verify/IdIndex.h"
#include "engine/verify/Verify.h"
#include "engine/verify/VerifyTargetRows.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace larchway {

/// A value as a difference shows it: cut to its first characters.
std::string Shown(std::string_view value);

/// A post whose `modified` the new blog's editor set (empty: NULL, as the run leaves it): the
/// owner edited it there, so the new blog decides what it is.
inline bool EditedInNewBlog(std::string_view modified)
{
    return !modified.empty() && modified != "0";
}

/// The checks made one row at a time as the target's rows arrive, so that what they read is
/// not held: each post's text against what its old row's text means in the new blog, and
/// each comment whole. Only the differences are kept. Rows may be taken on several threads at
/// once.
class StreamedCheck
{
public:
    /// Old id (viewing the source's rows) to the text it should have and the one it has.
    using Differences = std::unordered_map<std::string_view, std::pair<std::string, std::string>>;

    StreamedCheck(const SourceSnapshot& source, const VerifyOptions& options);

    /// The takes that hand the target's rows to this check.
    RowTakes Takes();

    const Differences& PostDifferences() const { return postDifferences_; }
    /// The old blog's posts by id, and whether visitors saw each (by its row).
    const IdIndex& PostIds() const { return postIds_; }
    const std::vector<bool>& PostsShown() const { return postShown_; }
    /// Approved comments the owner added in the new blog since, by the cid they are on.
    const std::unordered_map<std::string, std::size_t>& OwnerComments() const
    {
        return ownerComments_;
    }
    /// Once every row has arrived: the comments group, the old blog's comments in their order
    /// (a comment the new blog lacks is missing, unless the old blog never showed it), then
    /// those the owner added.
    void CommentsInto(VerifyGroup& group) const;

private:
    void Post(std::string_view cid, std::string_view modified, std::string_view stored);
    void Comment(const char* const* values, const unsigned long* lengths);

    const SourceSnapshot& source_;
    UrlRewriter rewriter_;
    IdIndex postIds_;
    std::vector<bool> postShown_;
    IdIndex commentIds_;
    std::mutex taking_; ///< guards what the takes record, on several threads at once
    Differences postDifferences_;
    std::vector<std::uint8_t> commentSeen_; ///< by old comment row; a byte each, for the threads
    std::map<std::size_t, std::vector<VerifyDifference>> commentDifferences_; ///< by old row
    /// Comments the owner added: their coids, in numeric order.
    std::set<std::pair<std::uint64_t, std::string>> ownerAdded_;
    std::unordered_map<std::string, std::size_t> ownerComments_;
};

} // namespace larchway
