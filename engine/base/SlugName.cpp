/*
 * Builds slugs from names and keeps them distinct. SlugName decodes the UTF-8 text, joins its runs
 * of word characters with hyphens, trims the ends and limits the length. UniqueSlugs compares
 * slugs in the form AsciiLower gives them and adds a number when one is taken, so what Claim
 * returns depends on the claims before it.
 */
#include "engine/base/SlugName.h"

#include "engine/base/TextFormat.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

namespace larchway {

namespace {

constexpr std::size_t kMaxSlugBytes = 128;

struct Range
{
    std::uint32_t first;
    std::uint32_t last;
};

// The binary search below needs these sorted by first and without overlaps; both ends of a range
// belong to it.
constexpr Range kWordRanges[] = {
#include "engine/base/UnicodeWordRanges.inc"
};

bool IsAsciiWord(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

bool IsWordCodePoint(std::uint32_t codePoint)
{
    const Range* end = std::end(kWordRanges);
    // Finds the first range that starts after the code point, so only the one before it can
    // contain it. With ranges 10-20 and 30-40, 25 leads back to 10-20 and fails on its last.
    const Range* range = std::upper_bound(
        std::begin(kWordRanges), end, codePoint,
        [](std::uint32_t value, const Range& candidate) { return value < candidate.first; });
    return range != std::begin(kWordRanges) && codePoint <= (range - 1)->last;
}

/// The length of the UTF-8 sequence at \a at and its code point; a malformed byte counts
/// as one byte that is not a word character.
std::size_t Decode(std::string_view text, std::size_t at, std::uint32_t& codePoint)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (lead >= 0x80 && (length == 1 || at + length > text.size())) {
        codePoint = 0xFFFD;
        // Skipping a single byte lets decoding resume at the next one, so a valid character after
        // a broken lead byte is kept.
        return 1;
    }
    // The mask strips the length bits from the lead byte: for C3 A9 it leaves 3, and the loop
    // makes that 3 * 64 + 0x29 = 0xE9.
    codePoint = length == 1 ? lead : lead & (0xFFu >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80) {
            codePoint = 0xFFFD;
            return 1;
        }
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    return length;
}

} // namespace

std::string SlugName(std::string_view name)
{
    std::string joined;
    bool inRun = false;
    for (std::size_t at = 0; at < name.size();) {
        std::uint32_t codePoint = 0;
        const std::size_t length = Decode(name, at, codePoint);
        const bool word = length == 1 && codePoint < 0x80
                              ? IsAsciiWord(static_cast<unsigned char>(codePoint))
                              : IsWordCodePoint(codePoint);
        if (word) {
            // The hyphen is written only when a new run begins, so "a, b" gives "a-b" and
            // characters dropped at either end leave none.
            if (!inRun && !joined.empty())
                joined += '-';
            joined.append(name.data() + at, length);
        }
        inRun = word;
        at += length;
    }
    // Hyphens and underscores count as word characters and may stand at the ends. A name with
    // nothing else gives an empty slug.
    const std::size_t first = joined.find_first_not_of("-_");
    if (first == std::string::npos)
        return std::string();
    std::string slug = joined.substr(first, joined.find_last_not_of("-_") - first + 1);
    if (slug.size() > kMaxSlugBytes) {
        std::size_t cut = kMaxSlugBytes;
        // Steps back to the start of a character so that none is split: 43 three-byte characters
        // take 129 bytes and are cut to 126.
        while (cut > 0 && (static_cast<unsigned char>(slug[cut]) & 0xC0) == 0x80)
            --cut;
        slug.resize(cut);
    }
    return slug;
}

std::string NumberedSlug(std::string_view slug, unsigned number)
{
    return std::string(slug) + "-" + std::to_string(number);
}

bool UniqueSlugs::Taken(const std::string& slug) const
{
    return taken_.count(AsciiLower(slug)) != 0;
}

std::string UniqueSlugs::Claim(const std::string& slug)
{
    const std::string folded = AsciiLower(slug);
    auto found = taken_.find(folded);
    if (found == taken_.end()) {
        // The value is the last number given out for this slug, 0 for none yet.
        taken_.emplace(folded, 0);
        return slug;
    }
    // Numbers below the last one tried for this slug were taken then and still are.
    for (unsigned number = found->second + 1;; ++number) {
        std::string candidate = NumberedSlug(slug, number);
        // A candidate may already be claimed as a slug of its own. After "post" and "post-1",
        // another "post" fails on 1, gets "post-2" and stores 2, so the next search starts at 3.
        if (taken_.emplace(AsciiLower(candidate), 0).second) {
            taken_[folded] = number;
            return candidate;
        }
    }
}

} // namespace larchway
