/*
 * Checks the target's post texts and comments row by row and keeps only what differs. The
 * constructor indexes the old blog's posts and comments by id; Takes gives out callbacks that lead
 * each arriving row to Post or Comment, which find the old row and record differences under one
 * mutex. CommentsInto then walks the old comments in their order and turns those records into the
 * report's group. It takes no lock, so it must wait until the last row has been taken.
 */
#include "engine/verify/VerifyStreamed.h"

#include "engine/base/TextCodec.h"
#include "engine/source/PartedRead.h"
#include "engine/source/SourceSelects.h"
#include "engine/verify/RowCheck.h"
#include "engine/verify/VerifyRules.h"

namespace larchway {

namespace {

/// The longest value a difference shows, in characters.
constexpr std::size_t kShownValueLength = 80;

} // namespace

std::string Shown(std::string_view value)
{
    std::string text(value);
    // The ellipsis comes on top of the limit: a cut value shows as up to 80 characters and the
    // mark.
    if (CutToCharacters(text, kShownValueLength))
        text += "…";
    return text;
}

StreamedCheck::StreamedCheck(const SourceSnapshot& source, const VerifyOptions& options)
    : source_(source), rewriter_(options.urlRewrites)
{
    postIds_.Build(source.postRows, column::kGid);
    // Filled in the order of source.postRows, so a row number from postIds_ is also the index
    // here.
    postShown_.reserve(source.postRows.size());
    for (const PostRow& post : source.postRows)
        postShown_.push_back(PostShown(post));
    commentIds_.Build(source.commentRows, column::kCommentId);
    commentSeen_.assign(source.commentRows.size(), 0);
}

// The callbacks hold this object's address, so it must stay in place and outlive the reads that
// use them.
RowTakes StreamedCheck::Takes()
{
    RowTakes takes;
    takes.post = [this](std::string_view cid, std::string_view modified, std::string_view stored) {
        Post(cid, modified, stored);
    };
    takes.comment = [this](const char* const* values, const unsigned long* lengths) {
        Comment(values, lengths);
    };
    return takes;
}

void StreamedCheck::Post(std::string_view cid, std::string_view modified, std::string_view stored)
{
    const std::size_t row = postIds_.Find(cid);
    // A post the old blog does not have, or one edited since the run, has no old text to be held
    // against and is no difference.
    if (row == IdIndex::kNone || EditedInNewBlog(modified))
        return;
    const PostRow post = source_.postRows[row];
    const std::string_view content = TextOf(post[column::kContent]);
    const std::string expected =
        rewriter_.Empty() ? std::string() : rewriter_.RewriteText(content, false);
    // Views either the source's content or `expected`, which lives to the end of the method.
    // Without rewrites the content is not copied.
    const std::string_view wanted = rewriter_.Empty() ? content : std::string_view(expected);
    if (PostTextMatches(wanted, stored, source_.layout.generation))
        return;
    // The comparison is done before locking, so threads wait for one another only to record a
    // difference.
    const std::lock_guard<std::mutex> lock(taking_);
    postDifferences_.emplace(Key(post[column::kGid]), std::make_pair(Shown(wanted), Shown(stored)));
}

void StreamedCheck::Comment(const char* const* values, const unsigned long* lengths)
{
    const auto stored = [values, lengths](target::Comment column) {
        return ValueOf(values[column], lengths[column]);
    };
    const std::string_view coid = stored(target::kCoid);
    const std::string_view status = stored(target::kCommentStatus);
    const std::size_t row = commentIds_.Find(coid);
    if (row == IdIndex::kNone) {
        const std::lock_guard<std::mutex> lock(taking_);
        // The number leads the pair, so coid 10 comes after 9; as plain text it would come before.
        ownerAdded_.emplace(IdIndex::Number(coid), std::string(coid));
        if (status == "approved")
            ++ownerComments_[std::string(stored(target::kCommentCid))];
        return;
    }
    // Rows have a byte each, so threads marking different comments need no lock here.
    commentSeen_[row] = 1;
    const CommentRow comment = source_.commentRows[row];
    const std::size_t post = postIds_.Find(Key(comment[column::kCommentPostId]));
    RowCheck check(Key(comment[column::kCommentId]));
    if (post == IdIndex::kNone) {
        // The old blog never showed a comment on a post it does not have.
        if (status == "approved")
            check.Differ("status", message::kVerifyRowMissing, status);
    } else {
        // Approved is expected only when neither the comment nor its post was hidden: a comment
        // with hide `n` on a post visitors could not see must be waiting.
        const bool shown = comment[column::kCommentHide].compare("y") != 0 && postShown_[post];
        check.Field("status", shown ? "approved" : "waiting", status);
        check.Field("cid", Key(source_.postRows[post][column::kGid]), stored(target::kCommentCid));
        check.Field("parent", TextOf(comment[column::kParentId]), stored(target::kCommentParent));
        check.Field("created", TextOf(comment[column::kCommentDate]),
                    stored(target::kCommentCreated));
        check.Field("author", ExpectedCommentAuthor(TextOf(comment[column::kPoster])),
                    stored(target::kAuthor));
        const std::string_view raw = TextOf(comment[column::kCommentText]);
        // The stored text is compared with the raw one directly; the expected text is built only
        // when there is a difference to show.
        if (!StoredEscaped(raw, stored(target::kCommentText)))
            check.Differ("text", ExpectedCommentText(raw), stored(target::kCommentText));
        check.Field("mail", TextOf(comment[column::kMail]), stored(target::kMail));
        const std::string_view url = TextOf(comment[column::kUrl]);
        check.Field("url", rewriter_.Empty() ? std::string(url) : rewriter_.RewriteUrl(url, false),
                    stored(target::kUrl));
        check.Field("ip", TextOf(comment[column::kIp]), stored(target::kIp));
        const std::string_view agent = TextOf(comment[column::kCommentAgent]);
        if (!CommentAgentMatches(agent, stored(target::kAgent)))
            check.Differ("agent", ExpectedCommentAgent(agent), stored(target::kAgent));
    }
    if (!check.Differs())
        return;
    const std::lock_guard<std::mutex> lock(taking_);
    commentDifferences_.emplace(row, check.TakeDifferences());
}

void StreamedCheck::CommentsInto(VerifyGroup& group) const
{
    for (std::size_t row = 0; row < source_.commentRows.size(); ++row) {
        const CommentRow comment = source_.commentRows[row];
        // A recorded difference also means the row arrived, so such a row is counted here and
        // needs no check for being missing.
        if (const auto found = commentDifferences_.find(row); found != commentDifferences_.end()) {
            RowCheck::CountRow(group, found->second);
            continue;
        }
        RowCheck check(Key(comment[column::kCommentId]));
        // A comment on a post the old blog lacks was never shown: the new blog need not have it.
        if (!commentSeen_[row] &&
            postIds_.Find(Key(comment[column::kCommentPostId])) != IdIndex::kNone)
            check.Missing();
        check.Into(group);
    }
    for (const auto& [number, coid] : ownerAdded_)
        Changed(group, coid, kVerifyAdded);
}

} // namespace larchway
