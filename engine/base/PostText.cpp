#include "engine/base/PostText.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace larchway {

namespace {

constexpr std::string_view kMarkdownMark = "<!--markdown-->";
constexpr std::string_view kSourceMoreMark = "[break]";
constexpr std::string_view kTargetMoreMark = "<!--more-->";

// Elements whose line breaks a browser keeps (or a script needs).
constexpr std::array<std::string_view, 4> kPreformatted = {"pre", "textarea", "script", "style"};

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    std::string result;
    result.reserve(text.size());
    std::size_t start = 0;
    for (std::size_t at = text.find(from); at != std::string_view::npos;
         at = text.find(from, start)) {
        result.append(text.substr(start, at - start));
        result.append(to);
        start = at + from.size();
    }
    result.append(text.substr(start));
    return result;
}

bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view word)
{
    if (text.size() - at < word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != word[i])
            return false;
    }
    return true;
}

/// The name of the preformatted element whose start tag begins at \a at, or empty.
std::string_view PreformattedTagAt(std::string_view text, std::size_t at)
{
    for (const std::string_view name : kPreformatted) {
        if (!StartsWithNoCase(text, at + 1, name))
            continue;
        const std::size_t after = at + 1 + name.size();
        if (after == text.size() || text[after] == '>' || text[after] == '/' ||
            std::isspace(static_cast<unsigned char>(text[after])))
            return name;
    }
    return {};
}

/// Where the end tag of \a name ends, from \a from on; npos when it is missing.
std::size_t EndOfElement(std::string_view text, std::size_t from, std::string_view name)
{
    for (std::size_t at = text.find("</", from); at != std::string_view::npos;
         at = text.find("</", at + 2)) {
        if (StartsWithNoCase(text, at + 2, name)) {
            const std::size_t close = text.find('>', at);
            return close == std::string_view::npos ? text.size() : close + 1;
        }
    }
    return std::string_view::npos;
}

void AppendJoiningLines(std::string& out, std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += ' ';
        } else {
            out += text[i];
        }
    }
}

/// A browser shows a line break in HTML as a space, but the target's paragraph filter turns
/// every line break into <br />: outside the elements that keep their breaks, each becomes
/// the space the browser showed.
std::string JoinHtmlLines(std::string_view html)
{
    std::string out;
    out.reserve(html.size());
    std::size_t start = 0;
    for (std::size_t at = html.find('<'); at != std::string_view::npos;
         at = html.find('<', at + 1)) {
        const std::string_view name = PreformattedTagAt(html, at);
        if (name.empty())
            continue;
        AppendJoiningLines(out, html.substr(start, at - start));
        const std::size_t end = EndOfElement(html, at, name);
        if (end == std::string_view::npos) {
            // An element left open keeps its breaks to the end, as the browser would.
            out.append(html.substr(at));
            return out;
        }
        out.append(html.substr(at, end - at));
        start = end;
        at = end - 1;
    }
    AppendJoiningLines(out, html.substr(start));
    return out;
}

} // namespace

std::string TargetPostText(std::string_view content, TextGeneration generation)
{
    if (generation == TextGeneration::Current)
        return std::string(kMarkdownMark) + std::string(content);
    return JoinHtmlLines(ReplaceAll(content, kSourceMoreMark, kTargetMoreMark));
}

} // namespace larchway
