#pragma once

#include <string>
#include <string_view>

namespace larchway {

/// Converts UTF-8 text to the program's narrow code page, which is UTF-8: valid text comes
/// back unchanged, and every malformed sequence becomes U+FFFD. Like the C string it stands
/// for, the text ends at its first NUL byte.
std::string Utf8ToAnsi(std::string_view text);

/// The length of the well-formed UTF-8 sequence of two to four bytes at \a at, or 0 (an
/// ASCII byte, a broken sequence, an overlong form, a surrogate, above U+10FFFF).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at);

/// The number of characters of UTF-8 text: its bytes that are not continuation bytes.
std::size_t Utf8Length(std::string_view text);

/// Cuts UTF-8 text after \a limit characters, never inside one; true when it cut.
bool CutToCharacters(std::string& text, std::size_t limit);

} // namespace larchway
