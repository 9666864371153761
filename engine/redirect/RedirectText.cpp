/*
 * Encodes, decodes and checks the text of redirect addresses, and sorts out which rules can be
 * used at all. CarriableRules passes on a rule only when its old address is printable and rooted
 * and its new one is plain; the others become escaped report lines. PagedParts and FillAddress
 * apply the same plain-address test to templates with placeholders. The functions share no state
 * and work byte by byte, so a UTF-8 character is escaped as several bytes.
 */
#include "engine/base/TextFormat.h"
#include "engine/redirect/RedirectMessages.h"
#include "engine/redirect/RedirectRules.h"

namespace larchway {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool IsAsciiAlnum(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The high four bits come first: byte 0x2E with prefix '%' gives %2E.
void AppendEscape(std::string& out, char prefix, unsigned char byte)
{
    out += prefix;
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string PercentEncode(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (IsAsciiAlnum(byte) || c == '-' || c == '.' || c == '_' || c == '~')
            out += c;
        else
            AppendEscape(out, '%', byte);
    }
    return out;
}

// Unlike PercentEncode, a space becomes '+' and '~' is escaped, as %7E.
std::string FormEncode(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (IsAsciiAlnum(byte) || c == '-' || c == '.' || c == '_')
            out += c;
        else if (c == ' ')
            out += '+';
        else
            AppendEscape(out, '%', byte);
    }
    return out;
}

// Decodes once only: "%2541" gives "%41". A '%' without two hex digits after it stays as it is,
// and so does '+'.
std::string PercentDecode(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                // Skips the two digits; the loop's own step passes the '%'.
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

bool IsPrintable(std::string_view text)
{
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // The unsigned byte matters here: with a signed char, UTF-8 bytes from 0x80 up would be
        // negative and count as control characters.
        if (byte < 0x20 || byte == 0x7F)
            return false;
    }
    return true;
}

// Braces are not in the accepted set, so an address with an unfilled placeholder fails, as does
// one with a '?' or a space.
bool IsPlainAddress(std::string_view address)
{
    if (address.empty() || address[0] != '/')
        return false;
    for (const char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        if (!IsAsciiAlnum(byte) && c != '/' && c != '-' && c != '.' && c != '_' && c != '~' &&
            c != '%' && c != '#')
            return false;
    }
    return true;
}

namespace {

std::string Filled(std::string_view address,
                   std::initializer_list<std::pair<std::string_view, std::string_view>> values,
                   bool withValues)
{
    std::string out(address);
    for (const auto& [name, value] : values) {
        const std::string placeholder = "{" + std::string(name) + "}";
        const std::string_view by = withValues ? value : std::string_view("0");
        // The search resumes behind the inserted value, so a value containing its own placeholder
        // cannot loop forever.
        for (std::size_t at = out.find(placeholder); at != std::string::npos;
             at = out.find(placeholder, at + by.size()))
            out.replace(at, placeholder.size(), by);
    }
    return out;
}

} // namespace

// The template is judged with "0" in each named place, so the values themselves go in unchecked.
// An empty result means the template was refused.
std::string FillAddress(std::string_view address,
                        std::initializer_list<std::pair<std::string_view, std::string_view>> values)
{
    if (!IsPlainAddress(Filled(address, values, false)))
        return {};
    return Filled(address, values, true);
}

// Splits around a single {page}: "/blog/page/{page}/" gives "/blog/page/" and "/". With none,
// several or a part that is not plain, the page number goes behind newPath, which CarriableRules
// checks, not this function.
std::pair<std::string, std::string> PagedParts(const RedirectRule& rule)
{
    const std::string& paged = rule.pagedPath;
    const std::size_t at = paged.find("{page}");
    if (at != std::string::npos && paged.find("{page}", at + 1) == std::string::npos) {
        std::string before = paged.substr(0, at);
        std::string after = paged.substr(at + 6);
        // The tail gets a slash for the test only, because IsPlainAddress demands one in front.
        if (IsPlainAddress(before) && (after.empty() || IsPlainAddress("/" + after)))
            return {std::move(before), std::move(after)};
    }
    return {rule.newPath, "/"};
}

// Escaping everything but letters and digits leaves no character with a regex meaning: "a.b" gives
// "a\x2Eb".
std::string RegexLiteral(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (IsAsciiAlnum(byte))
            out += c;
        else {
            out += '\\';
            AppendEscape(out, 'x', byte);
        }
    }
    return out;
}

namespace {

/// The text with every control character shown as \xHH, safe to print on a terminal.
std::string Shown(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        if (IsPrintable(std::string_view(&c, 1))) {
            out += c;
        } else {
            out += '\\';
            AppendEscape(out, 'x', static_cast<unsigned char>(c));
        }
    }
    return out;
}

} // namespace

// The returned pointers point into map.rules, so the map must outlive them and its rules must not
// be moved. Order is kept, and text.leftOut is added to, not cleared.
std::vector<const RedirectRule*> CarriableRules(const RedirectMap& map, RulesText& text)
{
    for (const std::string& line : map.leftOut)
        text.leftOut.push_back(Shown(line));
    std::vector<const RedirectRule*> carried;
    for (const RedirectRule& rule : map.rules) {
        const std::string old =
            rule.oldQuery.empty() ? rule.oldPath : rule.oldPath + "?" + rule.oldQuery;
        // A rule failing both tests is reported once, for its old address.
        if (!IsPrintable(old) || rule.oldPath.empty() || rule.oldPath[0] != '/')
            text.leftOut.push_back(
                FormatText(message::kRedirectControlCharacter, {Shown(rule.what), Shown(old)}));
        else if (!IsPlainAddress(rule.newPath))
            text.leftOut.push_back(
                FormatText(message::kRedirectBadAddress, {Shown(rule.what), Shown(rule.newPath)}));
        else
            carried.push_back(&rule);
    }
    return carried;
}

} // namespace larchway
