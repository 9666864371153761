/*
 * Turns the text of a port field into a number, giving 0 for text that is not one.
 */
#include "PortText.h"

#include <cstdint>

namespace larchway::ui {

std::int32_t DialogFieldToInt(std::string_view text)
{
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    bool negative = false;
    if (begin < end && text[begin] == '-') {
        negative = true;
        ++begin;
    }
    if (begin == end)
        return 0;
    std::int64_t value = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + (c - '0');
        // 2147483648 passes here because -2147483648 fits in 32 bits; the range test after the
        // sign is applied turns +2147483648 into 0. Leaving on anything larger keeps a long digit
        // string from overflowing the 64-bit value.
        if (value > INT64_C(2147483648))
            return 0;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX || value < INT32_MIN)
        return 0;
    return static_cast<std::int32_t>(value);
}

} // namespace larchway::ui
