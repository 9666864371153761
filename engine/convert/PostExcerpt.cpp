/*
 * Picks the excerpts worth keeping as a custom field. The count uses the same test as the field,
 * so the two cannot disagree.
 */
#include "engine/convert/PostExcerpt.h"

namespace larchway {

std::string_view ExcerptField(const PostRow& post, TextGeneration generation)
{
    if (generation != TextGeneration::Current)
        return {};
    const SourceValue excerpt = post[column::kExcerpt];
    if (excerpt.is_null())
        return {};
    // The view copies nothing, so it must not outlive the row's data. Blanks around a real excerpt
    // stay in it.
    const std::string_view text(excerpt.data(), excerpt.length());
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos ? std::string_view() : text;
}

std::size_t ExcerptFieldCount(const SourceSnapshot& snapshot)
{
    std::size_t count = 0;
    for (const PostRow& post : snapshot.postRows) {
        if (!ExcerptField(post, snapshot.layout.generation).empty())
            ++count;
    }
    return count;
}

} // namespace larchway
