/*
 * Prepares a post's body for the target, either by putting the Markdown mark in front or by
 * swapping the source's "more" marks for the target's.
 */
#include "PostText.h"

namespace larchway {

namespace {

constexpr std::string_view kMarkdownMark = "<!--markdown-->";
constexpr std::string_view kSourceMoreMark = "[break]";
constexpr std::string_view kTargetMoreMark = "<!--more-->";

} // namespace

std::string TargetPostText(std::string_view content, TextGeneration generation)
{
    if (generation == TextGeneration::Current)
        return std::string(kMarkdownMark) + std::string(content);
    std::string text;
    text.reserve(content.size());
    std::size_t start = 0;
    // Copies the text before each mark; what follows the last one, or the whole content if there
    // is none, is appended after the loop.
    for (std::size_t at = content.find(kSourceMoreMark); at != std::string_view::npos;
         at = content.find(kSourceMoreMark, start)) {
        text.append(content.substr(start, at - start));
        text.append(kTargetMoreMark);
        start = at + kSourceMoreMark.size();
    }
    text.append(content.substr(start));
    return text;
}

} // namespace larchway
