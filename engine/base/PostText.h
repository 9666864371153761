#pragma once

#include <string>
#include <string_view>

namespace larchway {

/// How the source stores its post texts.
enum class TextGeneration
{
    Classic, ///< HTML from a visual editor, "[break]" marking the part that lists show
    Current, ///< Markdown
};

/// A post's text as the target renders it like the source did: a Markdown text gets the
/// mark that makes the target render Markdown. A classic HTML text gets the target's own
/// "read more" mark in place of the source's, and its line breaks outside pre, textarea,
/// script and style elements become spaces, since the target's paragraph filter would show
/// each of them as a break that the source's browser never showed.
std::string TargetPostText(std::string_view content, TextGeneration generation);

} // namespace larchway
