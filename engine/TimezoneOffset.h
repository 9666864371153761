#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace larchway {

/// The folder of the system's zone database: $TZDIR, else /usr/share/zoneinfo.
std::string ZoneDirectory();

/// Whether \a name can only name a file inside the zone folder: parts of letters, digits,
/// '_', '-' and '+', joined by '/', none starting with '.' ("Asia/Shanghai", "UTC").
bool IsZoneName(std::string_view name);

/// The offset from UTC in seconds (east positive) that zone \a name has at \a when (Unix
/// time), read from its TZif file in \a directory. Empty when the name is not a zone name,
/// the file is missing or it cannot be read as TZif.
std::optional<long> ZoneOffsetAt(const std::string& name, std::int64_t when,
                                 const std::string& directory = ZoneDirectory());

/// The same for the bytes of a TZif file (versions 1 to 4).
std::optional<long> TzifOffsetAt(std::string_view bytes, std::int64_t when);

/// The same for a POSIX TZ rule such as "CET-1CEST,M3.5.0,M10.5.0/3", the form a TZif
/// file's footer uses for the times after its last transition.
std::optional<long> PosixTzOffsetAt(std::string_view rule, std::int64_t when);

} // namespace larchway
