/*
 * Replaces the five HTML special characters with entities in one pass over the bytes, and hands a
 * name without them back as a plain copy.
 */
#include "engine/HtmlEscape.h"

namespace larchway {

namespace {

// Has to list the same characters as the switch in EscapeHtml: a name whose special character is
// missing here would go through unescaped.
constexpr std::string_view kSpecial = "&<>\"'";

} // namespace

std::string EscapeHtml(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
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

bool HasHtmlSpecial(std::string_view text)
{
    return text.find_first_of(kSpecial) != std::string_view::npos;
}

std::string EscapeNameIfNeeded(std::string_view name)
{
    return HasHtmlSpecial(name) ? EscapeHtml(name) : std::string(name);
}

} // namespace larchway
