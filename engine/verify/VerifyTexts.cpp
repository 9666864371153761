/*
 * Checks post and comment texts as they arrive from the target and keeps only the differing ones.
 * Takes leads each text to Post or Comment, which find the old row by id, work out the text it
 * should have and pass a mismatch to Differs. That method is the one place that writes the shared
 * maps, under the mutex, so texts may come on several threads.
 */
#include "engine/verify/VerifyTexts.h"

#include "engine/base/TextCodec.h"
#include "engine/source/SourceSelects.h"
#include "engine/verify/VerifyRules.h"

namespace larchway {

namespace {

/// The longest value a difference shows, in characters.
constexpr std::size_t kShownValueLength = 80;

} // namespace

std::string Shown(std::string_view value)
{
    std::string text(value);
    if (CutToCharacters(text, kShownValueLength))
        text += "…";
    return text;
}

TextCheck::TextCheck(const SourceSnapshot& source, const VerifyOptions& options)
    : source_(source), rewriter_(options.urlRewrites)
{
    postIds_.Build(source.postRows, column::kGid);
    commentIds_.Build(source.commentRows, column::kCommentId);
}

// The callbacks capture this object, which must outlive the reads that use them.
TextTakes TextCheck::Takes()
{
    TextTakes takes;
    takes.post = [this](std::string_view cid, std::string_view modified, std::string_view stored) {
        Post(cid, modified, stored);
    };
    takes.comment = [this](std::string_view coid, std::string_view stored) {
        Comment(coid, stored);
    };
    return takes;
}

void TextCheck::Post(std::string_view cid, std::string_view modified, std::string_view stored)
{
    const std::size_t row = postIds_.Find(cid);
    if (row == IdIndex::kNone || EditedInNewBlog(modified))
        return;
    const PostRow post = source_.postRows[row];
    const std::string_view content = TextOf(post[column::kContent]);
    // With no rewrites the old content is compared where it lies, without a copy.
    if (rewriter_.Empty()) {
        if (!PostTextMatches(content, stored, source_.layout.generation))
            Differs(postDifferences_, Key(post[column::kGid]), Shown(content), stored);
        return;
    }
    const std::string rewritten = rewriter_.RewriteText(content, false);
    if (!PostTextMatches(rewritten, stored, source_.layout.generation))
        Differs(postDifferences_, Key(post[column::kGid]), Shown(rewritten), stored);
}

void TextCheck::Comment(std::string_view coid, std::string_view stored)
{
    const std::size_t row = commentIds_.Find(coid);
    // A comment unknown to the old blog has no text to be compared with.
    if (row == IdIndex::kNone)
        return;
    const CommentRow comment = source_.commentRows[row];
    const std::string_view raw = TextOf(comment[column::kCommentText]);
    if (!StoredEscaped(raw, stored))
        Differs(commentDifferences_, Key(comment[column::kCommentId]),
                Shown(ExpectedCommentText(raw)), stored);
}

// The id is kept as a view, so it must point into the source's rows and not into the arriving row.
// The stored text is copied, as it may be gone after the take returns.
void TextCheck::Differs(Differences& into, std::string_view id, std::string expected,
                        std::string_view stored)
{
    const std::lock_guard<std::mutex> lock(differing_);
    into.emplace(id, std::make_pair(std::move(expected), Shown(stored)));
}

} // namespace larchway
