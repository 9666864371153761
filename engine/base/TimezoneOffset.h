#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace larchway {

/// Whether \a name can only name a file inside the zone folder: parts of letters, digits,
/// '_', '-' and '+', joined by '/', none starting with '.' ("Asia/Shanghai", "UTC").
bool IsZoneName(std::string_view name);

/// The offset from UTC in seconds (east positive) that zone \a name has at \a when (Unix
/// time), from the system's zone database (Howard Hinnant's date/tz over tzdata). Empty when
/// the name is not a zone name or the database has no such zone.
std::optional<long> ZoneOffsetAt(const std::string& name, std::int64_t when);

/// The same for a POSIX TZ rule such as "CET-1CEST,M3.5.0,M10.5.0/3", the form a zone
/// file's end uses for the times after its last transition.
std::optional<long> PosixTzOffsetAt(std::string_view rule, std::int64_t when);

} // namespace larchway
