#include "engine/base/TimezoneOffset.h"

#include <charconv>
#include <chrono>
#include <date/ptz.h>
#include <date/tz.h>
#include <fstream>

namespace larchway {

namespace {

// Where Debian's tzdata keeps the zone files, and where date/tz built with USE_OS_TZDB reads
// them.
constexpr const char* kZoneDirectory = "/usr/share/zoneinfo";
constexpr std::streamoff kLargestZoneFile = std::streamoff{1024} * 1024;

date::sys_seconds SysSeconds(std::int64_t when)
{
    return date::sys_seconds{std::chrono::seconds{when}};
}

/// The POSIX TZ rule at the end of a zone file of version 2 or later
/// ("\nEST5EDT,M3.2.0,M11.1.0\n"), which holds after the file's last transition; empty when there
/// is none.
std::string ClosingRule(const std::string& zone)
{
    std::ifstream file(std::string(kZoneDirectory) + "/" + zone, std::ios::binary | std::ios::ate);
    if (!file)
        return {};
    const std::streamoff size = file.tellg();
    if (size < 6 || size > kLargestZoneFile)
        return {};
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!file.seekg(0) || !file.read(bytes.data(), size))
        return {};
    if (bytes.compare(0, 4, "TZif") != 0 || bytes[4] < '2' || bytes.back() != '\n')
        return {};
    const std::size_t start = bytes.rfind('\n', bytes.size() - 2);
    if (start == std::string::npos)
        return {};
    return bytes.substr(start + 1, bytes.size() - start - 2);
}

/// Whether the number at \a at in \a text lies in [low, high]; \a at moves past it.
bool NumberIn(std::string_view text, std::size_t& at, unsigned low, unsigned high)
{
    unsigned value = 0;
    const char* end = text.data() + text.size();
    const auto [next, error] = std::from_chars(text.data() + at, end, value);
    if (error != std::errc())
        return false;
    at = static_cast<std::size_t>(next - text.data());
    return value >= low && value <= high;
}

/// Whether each date rule after a ',' has its numbers in POSIX's ranges (Jn: 1-365, n: 0-365,
/// Mm.w.d: month 1-12, week 1-5, day 0-6). ptz.h reads the numbers without checking them.
bool DateRulesInRange(std::string_view rule)
{
    for (std::size_t comma = rule.find(','); comma != std::string_view::npos;
         comma = rule.find(',', comma + 1)) {
        std::size_t at = comma + 1;
        if (at < rule.size() && rule[at] == 'J') {
            if (!NumberIn(rule, ++at, 1, 365))
                return false;
        } else if (at < rule.size() && rule[at] == 'M') {
            if (!NumberIn(rule, ++at, 1, 12) || at >= rule.size() || !NumberIn(rule, ++at, 1, 5) ||
                at >= rule.size() || !NumberIn(rule, ++at, 0, 6))
                return false;
        } else if (!NumberIn(rule, at, 0, 365)) {
            return false;
        }
    }
    return true;
}

} // namespace

bool IsZoneName(std::string_view name)
{
    if (name.empty() || name.size() > 255)
        return false;
    bool partStart = true;
    for (const char c : name) {
        if (c == '/') {
            if (partStart)
                return false;
            partStart = true;
            continue;
        }
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                             (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '+';
        if (!allowed)
            return false;
        partStart = false;
    }
    return !partStart;
}

std::optional<long> PosixTzOffsetAt(std::string_view rule, std::int64_t when)
{
    if (!DateRulesInRange(rule))
        return std::nullopt;
    try {
        const Posix::time_zone zone{std::string(rule)};
        return static_cast<long>(zone.get_info(SysSeconds(when)).offset.count());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<long> ZoneOffsetAt(const std::string& name, std::int64_t when)
{
    if (!IsZoneName(name))
        return std::nullopt;
    try {
        const date::time_zone* zone = date::locate_zone(name);
        const date::sys_info info = zone->get_info(SysSeconds(when));
        // date/tz reads a zone file's transitions, not the rule at its end: past the last
        // transition it keeps the last offset, where the rule still knows the seasons.
        const date::sys_info last =
            zone->get_info(date::sys_seconds{date::sys_days{date::year{9999} / 1 / 1}});
        if (info.begin == last.begin) {
            if (const auto offset = PosixTzOffsetAt(ClosingRule(name), when))
                return offset;
        }
        return static_cast<long>(info.offset.count());
    } catch (const std::exception&) {
        // Not in the system's zone database, or its file cannot be read.
        return std::nullopt;
    }
}

} // namespace larchway
