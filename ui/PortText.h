#pragma once

#include <cstdint>
#include <string_view>

namespace larchway::ui {

/// Reads a port field the way the classic dialog function does with signed conversion:
/// blanks around an optional minus and decimal digits; anything else, an empty text or a
/// number out of the 32-bit range gives 0.
std::int32_t DialogFieldToInt(std::string_view text);

} // namespace larchway::ui
