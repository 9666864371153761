#pragma once

#include <string>
#include <string_view>

namespace larchway {

/// Converts UTF-8 text to the program's narrow code page, which is UTF-8: valid text comes
/// back unchanged, and every malformed sequence becomes U+FFFD. Like the C string it stands
/// for, the text ends at its first NUL byte.
std::string Utf8ToAnsi(std::string_view text);

} // namespace larchway
