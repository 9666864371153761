#pragma once

#include <string>

namespace larchway {

/// \a name as a MariaDB identifier in backticks, a backtick inside it doubled, so that a
/// name can never end the quoting early.
inline std::string QuotedIdentifier(const std::string& name)
{
    std::string quoted = "`";
    for (const char c : name) {
        quoted += c;
        if (c == '`')
            quoted += '`';
    }
    return quoted + "`";
}

} // namespace larchway
