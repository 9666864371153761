#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace larchway {

/// printf-style substitution of "%s" only: each %s takes the next argument verbatim.
/// Statement templates, log formats and messages are all built this way.
std::string FormatText(std::string_view format, std::initializer_list<std::string_view> arguments);

/// True when \a text is one or more ASCII digits and nothing else: a plain decimal number as
/// the source's id and count columns hold it.
bool IsDecimal(std::string_view text);

/// "SELECT a, b, c" for \a columns, SQL expressions as they stand.
std::string SelectOfColumns(const char* const* columns, std::size_t count);
template <std::size_t N> std::string SelectOfColumns(const char* const (&columns)[N])
{
    return SelectOfColumns(columns, N);
}

/// \a text with its ASCII capitals made small and every other byte as it is (UTF-8 stays
/// intact), whatever the locale.
std::string AsciiLower(std::string text);

} // namespace larchway
