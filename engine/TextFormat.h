#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace larchway {

/// printf-style substitution of "%s" only: each %s takes the next argument verbatim.
/// Statement templates, log formats and messages are all built this way.
std::string FormatText(std::string_view format, std::initializer_list<std::string_view> arguments);

} // namespace larchway
