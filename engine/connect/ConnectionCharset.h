#pragma once

#include <string>

namespace larchway {

/// The character-set name handed to the connection for a side's setting. "UTF8" (any case)
/// means the server's 3-byte utf8mb3, which turns emoji into '?', so it becomes utf8mb4;
/// every other name is passed on unchanged.
std::string ConnectionCharset(const std::string& setting);

} // namespace larchway
