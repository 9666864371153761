/*
 * Rewrites text for storage in the target in two ways: EscapeHtml turns markup characters into
 * entities, while FormSafeText swaps refused characters for lookalikes, and TargetTagName trims
 * what FormSafeText returns. Each works byte by byte in one pass, and UTF-8 sequences come through
 * intact because all their bytes are 0x80 or above.
 */
#include "engine/base/HtmlEscape.h"

namespace larchway {

namespace {

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

/// Whether the & at \a at starts what a browser reads as a character: "&#" or "&name;".
bool StartsCharacterReference(std::string_view text, std::size_t at)
{
    std::size_t next = at + 1;
    if (next < text.size() && text[next] == '#')
        return true;
    if (next >= text.size() || !IsAsciiLetter(text[next]))
        return false;
    // In "&lt;" the scan stops at the semicolon, which makes it a reference; in "AT&T rocks" it
    // stops at the space, and in "&copy" at the end of the text, so neither counts.
    while (next < text.size() && (IsAsciiLetter(text[next]) || IsAsciiDigit(text[next])))
        ++next;
    return next < text.size() && text[next] == ';';
}

} // namespace

std::string EscapeHtml(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        // Only input bytes are examined, so the & of an entity just added is not escaped again.
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#039;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string FormSafeText(std::string_view text)
{
    std::string safe;
    safe.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        switch (c) {
        case '<':
            safe += "＜";
            break;
        case '>':
            safe += "＞";
            break;
        case '"':
            safe += "＂";
            break;
        case '(':
            safe += "（";
            break;
        case ')':
            safe += "）";
            break;
        case '\\':
            safe += "＼";
            break;
        case '&':
            // The look-ahead reads the original text, not the result: "R&D" stays as it is, "&lt;"
            // becomes "＆lt;".
            safe += StartsCharacterReference(text, at) ? "＆" : "&";
            break;
        // The cast matters where char is signed: UTF-8 bytes would be negative there and turn into
        // spaces.
        default:
            // The target refuses every control character up to 0x19 (its own range).
            safe += static_cast<unsigned char>(c) <= 0x19 ? ' ' : c;
        }
    }
    return safe;
}

std::string TargetTagName(std::string_view text)
{
    // Replacing comes before trimming, so a tab or line break at an end becomes a space and is cut
    // too: "\tnews\n" gives "news". A name of spaces alone ends up empty.
    std::string name = FormSafeText(text);
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
}

} // namespace larchway
