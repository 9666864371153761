/*
 * An exact match ignoring case is needed, so "utf8mb3" passes through unchanged.
 */
#include "engine/connect/ConnectionCharset.h"

#include <strings.h>

namespace larchway {

std::string ConnectionCharset(const std::string& setting)
{
    if (::strcasecmp(setting.c_str(), "utf8") == 0)
        return "utf8mb4";
    return setting;
}

} // namespace larchway
