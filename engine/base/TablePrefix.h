#pragma once

#include <string_view>

namespace larchway {

/// A table prefix goes into statements as part of a table name, unquoted, so only names
/// the server reads as plain identifiers are accepted: empty, or ASCII letters, digits,
/// '_' and '$'.
bool IsValidTablePrefix(std::string_view prefix);

} // namespace larchway
