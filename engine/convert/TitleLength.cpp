/*
 * Escapes a post's title and cuts the escaped text to the target column's width. The limit counts
 * characters, not bytes, and an entity counts at its full escaped length.
 */
#include "engine/convert/TitleLength.h"

#include "engine/base/HtmlEscape.h"
#include "engine/base/TextFormat.h"
#include "engine/model/LogMessages.h"
#include "engine/source/CommentTree.h"
#include "engine/source/NullAsEmpty.h"

namespace larchway {

namespace {

bool StartsCharacter(char byte)
{
    // In UTF-8 every byte after a character's first has the form 10xxxxxx.
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

} // namespace

std::string CutEscapedText(std::string_view escaped, std::size_t maxCharacters)
{
    std::size_t characters = 0;
    std::size_t entityStart = std::string_view::npos;
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        if (!StartsCharacter(escaped[i]))
            continue;
        // With "a&lt;b" and a limit of 3, the limit is met at "t" while the entity opened at index
        // 1 is still open, so "a" comes back.
        if (characters == maxCharacters) {
            // The next character does not fit: cut before it, or before an entity that is
            // still open.
            return std::string(
                escaped.substr(0, entityStart == std::string_view::npos ? i : entityStart));
        }
        ++characters;
        if (escaped[i] == '&')
            entityStart = i;
        else if (escaped[i] == ';')
            entityStart = std::string_view::npos;
    }
    return std::string(escaped);
}

std::string WrittenTitle(const PostRow& post, RowFacts& facts)
{
    std::string title = EscapeHtml(TextOrEmpty(post[column::kTitle]));
    std::string cut = CutEscapedText(title, kTargetTitleLength);
    // Cutting only drops bytes from the end, so equal sizes mean an unchanged title.
    if (cut.size() != title.size())
        NoteOnWrite(facts, FormatText(message::kLogTitleCut, {ValueText(post[column::kGid]),
                                                              std::to_string(kTargetTitleLength)}));
    return cut;
}

} // namespace larchway
