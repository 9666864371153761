#pragma once

#include "engine/source/SourceSnapshot.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace larchway {

/// A value's bytes, viewing what the rows hold.
inline std::string_view Key(const SourceValue& value)
{
    return ValueView(value);
}

/// Rows of a large table by their numeric id: sorted once, found by binary search, with no
/// allocation per row.
class IdIndex
{
public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    template <typename Rows, typename Column> void Build(const Rows& rows, Column column)
    {
        ids_.reserve(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
            ids_.emplace_back(Number(Key(rows[i][column])), i);
        std::sort(ids_.begin(), ids_.end());
    }

    /// The row whose id is \a id, or kNone.
    std::size_t Find(std::string_view id) const
    {
        const std::uint64_t number = Number(id);
        const auto found =
            std::lower_bound(ids_.begin(), ids_.end(), std::make_pair(number, std::size_t{0}));
        return found == ids_.end() || found->first != number || number == kNotANumber
                   ? kNone
                   : found->second;
    }

    /// Ids are the decimal text of an int column; anything else is kNotANumber, never found.
    static constexpr std::uint64_t kNotANumber = static_cast<std::uint64_t>(-1);
    static std::uint64_t Number(std::string_view text)
    {
        if (text.empty() || text.size() > 19)
            return kNotANumber;
        std::uint64_t number = 0;
        for (const char c : text) {
            if (c < '0' || c > '9')
                return kNotANumber;
            number = number * 10 + static_cast<std::uint64_t>(c - '0');
        }
        return number;
    }

private:
    std::vector<std::pair<std::uint64_t, std::size_t>> ids_;
};

} // namespace larchway
