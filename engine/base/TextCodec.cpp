/*
 * Walks UTF-8 by lead and continuation bytes, with no state kept between calls. Utf8ToAnsi
 * replaces what is malformed, judging by byte ranges, while Utf8SequenceLength decodes a single
 * sequence and judges its value; both accept the same multi-byte sequences. Utf8Length and
 * CutToCharacters do not validate: a character starts at each byte that is not a continuation
 * byte, so stray continuation bytes add nothing to the count.
 */
#include "engine/base/TextCodec.h"

#include <cstdint>

namespace larchway {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

} // namespace

std::string Utf8ToAnsi(std::string_view text)
{
    const std::size_t end = text.find('\0');
    if (end != std::string_view::npos)
        text = text.substr(0, end);

    std::string result;
    result.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            result += static_cast<char>(lead);
            ++i;
            continue;
        }
        // Allowed range of the second byte per lead byte, which rules out overlong forms,
        // surrogates and code points above U+10FFFF (Unicode table 3-7).
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0;
            if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            if (lead == 0xF4)
                high = 0x8F;
        }
        // No sequence starts with a continuation byte, C0, C1 or F5 to FF, so each such byte gets
        // a replacement of its own.
        if (length == 0) {
            result += kReplacement;
            ++i;
            continue;
        }
        // A maximal valid prefix of a sequence becomes one replacement character.
        std::size_t taken = 1;
        bool complete = true;
        for (; taken < length; ++taken) {
            if (i + taken >= text.size()) {
                complete = false;
                break;
            }
            const auto byte = static_cast<unsigned char>(text[i + taken]);
            const bool fits = taken == 1 ? (byte >= low && byte <= high) : IsContinuation(byte);
            if (!fits) {
                complete = false;
                break;
            }
        }
        if (complete)
            result.append(text.substr(i, length));
        else
            result += kReplacement;
        // Only the bytes that fitted are skipped; the one that broke the sequence is read again as
        // a possible lead. E4 B8 41 thus gives one U+FFFD and then "A".
        i += taken;
    }
    return result;
}

/// The length of the well-formed UTF-8 sequence at \a at, or 0.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at)
{
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // This read is unchecked, so \a at must lie inside the text; only the bytes after it are
    // checked against the end.
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    unsigned codePoint = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(at + k) & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (byte(at + k) & 0x3F);
    }
    // Overlong forms, surrogates and values above U+10FFFF are not UTF-8.
    const unsigned smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // The table is indexed by length: E0 9F BF decodes to 0x7FF, below the 0x800 that three bytes
    // must reach, and is refused.
    if (codePoint < smallest[length] || (codePoint >= 0xD800 && codePoint <= 0xDFFF) ||
        codePoint > 0x10FFFF)
        return 0;
    return length;
}

std::size_t Utf8Length(std::string_view text)
{
    std::size_t count = 0;
    for (const char c : text) {
        if (!IsContinuation(static_cast<unsigned char>(c)))
            ++count;
    }
    return count;
}

bool CutToCharacters(std::string& text, std::size_t limit)
{
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (IsContinuation(static_cast<unsigned char>(text[at])))
            continue;
        // The count is compared before it grows, so the cut falls on the lead byte of the first
        // character too many: with limit 2, "aéb" keeps its first 3 bytes. Text of exactly \a
        // limit characters is left alone.
        if (characters++ == limit) {
            text.resize(at);
            return true;
        }
    }
    return false;
}

} // namespace larchway
