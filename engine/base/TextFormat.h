#pragma once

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

} // namespace larchway
