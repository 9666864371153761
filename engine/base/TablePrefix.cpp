/*
 * Rejects the prefix at its first byte outside the set, so the bytes of any non-ASCII letter fail
 * too.
 */
#include "engine/base/TablePrefix.h"

namespace larchway {

bool IsValidTablePrefix(std::string_view prefix)
{
    for (const char c : prefix) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '_' && c != '$')
            return false;
    }
    return true;
}

} // namespace larchway
