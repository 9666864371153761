/*
 * Finds a zone's offset from UTC at a given instant. ZoneOffsetAt checks the name, reads the zone
 * file whole and passes the bytes to TzifOffsetAt, which bisects the transition table. For
 * instants from the last transition on, the rule in the file's footer goes to PosixTzOffsetAt,
 * which works out when daylight time starts and ends in that year. Each of these returns an empty
 * result for input it cannot read. Results are seconds with east positive, whereas the POSIX text
 * has the opposite sign.
 */
#include "engine/TimezoneOffset.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace larchway {

namespace {

constexpr std::int64_t kDay = 86400;
// Files above 1 MiB are turned down before a buffer is made for them.
constexpr std::uintmax_t kLargestZoneFile = 1024 * 1024;

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's algorithm).
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day)
{
    // Years are counted from 1 March, which puts the leap day at the end. January and February
    // therefore belong to the year before: January 1970 is month 10 of 1969.
    year -= month <= 2;
    // Division truncates toward zero, so negative years are shifted first to round down. Year -1
    // gives era -1 and year 399 within it.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    // The fraction yields the days before a month counted from March: 0 for March, 155 / 5 = 31
    // for April, 308 / 5 = 61 for May.
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era of 400 years has 146097 days, and 719468 days lie between 1 March of year 0 and 1
    // January 1970, which thus comes out as 0.
    return era * 146097 + dayOfEra - 719468;
}

// The inverse of DaysFromCivil, reduced to the year. Day 0 becomes day 135080 of era 4, which is
// year 369 and day 306 within it; that is month index 10, January, so the result is 1600 + 369 + 1
// = 1970.
std::int64_t YearOfDays(std::int64_t days)
{
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    // The leap days passed so far are taken out before dividing by 365, which keeps the result
    // between 0 and 399 even on the era's last day.
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    return yearOfEra + era * 400 + (monthIndex >= 10 ? 1 : 0);
}

bool IsLeap(std::int64_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1 to 12, as it indexes the table unchecked.
unsigned DaysInMonth(std::int64_t year, unsigned month)
{
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

/// One date rule of a POSIX TZ text: Jn, n or Mm.w.d, with the time of day it takes effect.
struct DateRule
{
    char kind = 'M'; ///< 'J', 'n' or 'M'
    int day = 0;     ///< Jn / n: the day; Mm.w.d: d (0 = Sunday)
    int month = 0;
    int week = 0;
    // Stays at 02:00 when the rule has no "/time". A given time may be negative or exceed 24
    // hours, which moves the change to a neighbouring day.
    long time = 2 * 3600;

    /// Seconds since the epoch, in the local time that the rule is written in.
    std::int64_t LocalTime(std::int64_t year) const
    {
        std::int64_t days = 0;
        if (kind == 'J') {
            // The J form leaves 29 February out of its count, so J60 is 1 March in any year; in a
            // leap year one day is added from there on.
            days = DaysFromCivil(year, 1, 1) + day - 1 + (IsLeap(year) && day >= 60 ? 1 : 0);
        } else if (kind == 'n') {
            // This form starts at 0 and does count the leap day: 59 is 29 February in a leap year
            // and 1 March otherwise.
            days = DaysFromCivil(year, 1, 1) + day;
        } else {
            const std::int64_t first = DaysFromCivil(year, static_cast<unsigned>(month), 1);
            // Day 0 was a Thursday, hence the 4. The second modulo keeps the result from 0 to 6
            // for dates before 1970.
            const int firstWeekday = static_cast<int>(((first + 4) % 7 + 7) % 7);
            // Week 5 means the last such weekday. For M10.5.0 in 2024, October starts on a
            // Tuesday: 1 + 5 + 28 = 34 is past the 31st, so the loop steps back to the 27th.
            int dayOfMonth = 1 + (day - firstWeekday + 7) % 7 + (week - 1) * 7;
            while (dayOfMonth > static_cast<int>(DaysInMonth(year, static_cast<unsigned>(month))))
                dayOfMonth -= 7;
            days = first + dayOfMonth - 1;
        }
        return days * kDay + time;
    }
};

// A cursor over the text, which it does not own. A failed Name, Time or Rule may have consumed
// part of the input, so the caller has to give up at the first failure; a failed Take moves
// nothing.
class PosixTzParser
{
public:
    explicit PosixTzParser(std::string_view text) : text_(text) {}

    bool AtEnd() const { return at_ == text_.size(); }
    bool Take(char c)
    {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    // A name in angle brackets may hold other characters, as in "<+03>-3". A bare name needs at
    // least three letters.
    bool Name()
    {
        if (Take('<')) {
            const std::size_t end = text_.find('>', at_);
            if (end == std::string_view::npos)
                return false;
            at_ = end + 1;
            return true;
        }
        const std::size_t start = at_;
        while (at_ < text_.size() && ((text_[at_] >= 'A' && text_[at_] <= 'Z') ||
                                      (text_[at_] >= 'a' && text_[at_] <= 'z')))
            ++at_;
        return at_ - start >= 3;
    }

    // Looks ahead without consuming, to tell an explicit daylight offset from the comma that opens
    // the rules.
    bool NextIsOffset() const
    {
        return at_ < text_.size() &&
               (text_[at_] == '+' || text_[at_] == '-' || (text_[at_] >= '0' && text_[at_] <= '9'));
    }

    /// [+-]hh[:mm[:ss]] as seconds, the sign as written.
    bool Time(long& seconds)
    {
        // The sign is kept apart and applied to the whole sum, so "-3:30" is -12600 and "-0:30"
        // does not lose its minus.
        long sign = 1;
        if (Take('-'))
            sign = -1;
        else
            Take('+');
        long parts[3] = {0, 0, 0};
        for (int part = 0; part < 3; ++part) {
            if (part > 0 && !Take(':'))
                break;
            if (!Number(parts[part], part == 0 ? 167 : 59))
                return false;
        }
        seconds = sign * (parts[0] * 3600 + parts[1] * 60 + parts[2]);
        return true;
    }

    // Expects a fresh DateRule: the M branch leaves kind at its default, and time keeps its
    // default unless a "/" follows.
    bool Rule(DateRule& rule)
    {
        long value = 0;
        if (Take('J')) {
            rule.kind = 'J';
            if (!Number(value, 365) || value < 1)
                return false;
            rule.day = static_cast<int>(value);
        } else if (Take('M')) {
            long month = 0, week = 0, weekday = 0;
            if (!Number(month, 12) || month < 1 || !Take('.') || !Number(week, 5) || week < 1 ||
                !Take('.') || !Number(weekday, 6))
                return false;
            rule.month = static_cast<int>(month);
            rule.week = static_cast<int>(week);
            rule.day = static_cast<int>(weekday);
        } else {
            rule.kind = 'n';
            if (!Number(value, 365))
                return false;
            rule.day = static_cast<int>(value);
        }
        if (Take('/'))
            return Time(rule.time);
        return true;
    }

private:
    // Reads at most four digits, which rules out overflow. A fifth digit stays unread, for the
    // next step to stumble over. No digits at all is a failure.
    bool Number(long& value, long maximum)
    {
        const std::size_t start = at_;
        value = 0;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9' && at_ - start < 4)
            value = value * 10 + (text_[at_++] - '0');
        return at_ > start && value <= maximum;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

// Reads 4 or 8 bytes, which the caller must know to be there. The 4-byte case passes through a
// 32-bit type to extend the sign: FF FF FF FF is -1, not 4294967295.
std::int64_t BigEndian(const unsigned char* bytes, int size)
{
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | bytes[i];
    if (size == 4)
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    return static_cast<std::int64_t>(value);
}

} // namespace

std::string ZoneDirectory()
{
    const char* directory = std::getenv("TZDIR");
    // An empty TZDIR counts as unset.
    return directory && *directory ? directory : "/usr/share/zoneinfo";
}

bool IsZoneName(std::string_view name)
{
    if (name.empty() || name.size() > 255)
        return false;
    // True until the current part has a character. This refuses "/UTC", "Asia//Shanghai" and
    // "Asia/", and as dots are not allowed, ".." cannot occur either.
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
    PosixTzParser parser(rule);
    long standard = 0;
    if (!parser.Name() || !parser.Time(standard))
        return std::nullopt;
    // POSIX writes the offset to add to local time to get UTC: west is positive.
    const long standardOffset = -standard;
    // A rule without daylight time, such as "UTC0", ends here with one fixed offset.
    if (parser.AtEnd())
        return standardOffset;
    if (!parser.Name())
        return std::nullopt;
    // Without an offset of its own, daylight time is one hour ahead of standard time.
    long daylightOffset = standardOffset + 3600;
    if (parser.NextIsOffset()) {
        long daylight = 0;
        if (!parser.Time(daylight))
            return std::nullopt;
        daylightOffset = -daylight;
    }
    DateRule start, end;
    // Once a daylight name is present both dates are required, and text left over after them makes
    // the rule invalid.
    if (!parser.Take(',') || !parser.Rule(start) || !parser.Take(',') || !parser.Rule(end) ||
        !parser.AtEnd())
        return std::nullopt;

    // The year is that of the local standard time. The correction rounds the division down: one
    // second before 1970 in UTC gives 0 with a negative remainder, so day -1 and 1969.
    const std::int64_t year =
        YearOfDays((when + standardOffset) / kDay - ((when + standardOffset) % kDay < 0 ? 1 : 0));
    // The start is written in standard time, the end in daylight time.
    const std::int64_t startUtc = start.LocalTime(year) - standardOffset;
    // For "CET-1CEST,M3.5.0,M10.5.0/3" in 2024, 31 March 02:00 less one hour and 27 October 03:00
    // less two hours both come to 01:00 UTC.
    const std::int64_t endUtc = end.LocalTime(year) - daylightOffset;
    // Where the start falls after the end, as in the southern hemisphere, daylight time spans the
    // new year and the test becomes an "or". The start instant is included, the end instant is
    // not.
    const bool daylight = startUtc < endUtc ? (when >= startUtc && when < endUtc)
                                            : (when >= startUtc || when < endUtc);
    return daylight ? daylightOffset : standardOffset;
}

std::optional<long> TzifOffsetAt(std::string_view bytes, std::int64_t when)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    constexpr std::size_t kHeader = 44;
    auto header = [&](std::size_t at, std::int64_t counts[6]) {
        if (at + kHeader > size || bytes.substr(at, 4) != "TZif")
            return false;
        for (int i = 0; i < 6; ++i)
            counts[i] = BigEndian(data + at + 20 + 4 * i, 4);
        // The limit on the counts also keeps the sizes computed from them small enough not to
        // overflow.
        for (int i = 0; i < 6; ++i) {
            if (counts[i] < 0 || counts[i] > 100000)
                return false;
        }
        return true;
    };
    // isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt
    std::int64_t counts[6];
    if (!header(0, counts))
        return std::nullopt;
    int timeSize = 4;
    std::size_t at = 0;
    // Adds up the times, one index byte per transition, 6 bytes per type, the abbreviations, the
    // leap second records and the two indicator lists. With 2 transitions, 2 types and 8
    // characters, 4-byte times take 8 + 2 + 12 + 8 = 30 bytes.
    auto blockSize = [&](const std::int64_t c[6], int seconds) {
        return static_cast<std::size_t>(c[3] * seconds + c[3] + c[4] * 6 + c[5] +
                                        c[2] * (seconds + 4) + c[1] + c[0]);
    };
    const char version = static_cast<char>(data[4]);
    // From version 2 on, a second header and block with 8-byte times follow the first. The old
    // block is skipped and the counts are replaced by those of the second.
    if (version >= '2') {
        at = kHeader + blockSize(counts, 4);
        if (!header(at, counts))
            return std::nullopt;
        timeSize = 8;
    }
    const std::size_t body = at + kHeader;
    const std::size_t timeCount = static_cast<std::size_t>(counts[3]);
    const std::size_t typeCount = static_cast<std::size_t>(counts[4]);
    // Past this check, the tables addressed below lie inside the bytes. At least one type is
    // needed, as type 0 serves where no transition applies.
    if (typeCount == 0 || body + blockSize(counts, timeSize) > size)
        return std::nullopt;
    const unsigned char* times = data + body;
    const unsigned char* indices = times + timeCount * static_cast<std::size_t>(timeSize);
    const unsigned char* types = indices + timeCount;
    // The type number comes from the file, so it is checked before use. The offset is the first 4
    // of a record's 6 bytes.
    auto typeOffset = [&](std::size_t type) -> std::optional<long> {
        if (type >= typeCount)
            return std::nullopt;
        return static_cast<long>(BigEndian(types + 6 * type, 4));
    };

    std::string_view footer;
    // The footer exists with 8-byte times alone and stands between two newlines. It stays empty
    // when either is missing.
    if (timeSize == 8) {
        const std::size_t footerStart = body + blockSize(counts, timeSize);
        if (footerStart < size && data[footerStart] == '\n') {
            const std::size_t footerEnd = bytes.find('\n', footerStart + 1);
            if (footerEnd != std::string_view::npos)
                footer = bytes.substr(footerStart + 1, footerEnd - footerStart - 1);
        }
    }
    auto transition = [&](std::size_t i) {
        return BigEndian(times + i * static_cast<std::size_t>(timeSize), timeSize);
    };
    // After the last transition (or without any) the footer's rule holds, where there is one.
    if ((timeCount == 0 || when >= transition(timeCount - 1)) && !footer.empty()) {
        // A footer that cannot be parsed is passed over, and the transition table decides instead.
        if (const auto offset = PosixTzOffsetAt(footer, when))
            return offset;
    }
    if (timeCount == 0 || when < transition(0))
        return typeOffset(0);
    std::size_t low = 0, high = timeCount; // the last transition at or before when
    // At each step transition(low) is at or before when, and high is either the end or a later
    // transition. The check against transition(0) above makes this true at the start.
    while (high - low > 1) {
        const std::size_t middle = (low + high) / 2;
        (transition(middle) <= when ? low : high) = middle;
    }
    return typeOffset(indices[low]);
}

std::optional<long> ZoneOffsetAt(const std::string& name, std::int64_t when,
                                 const std::string& directory)
{
    // Must come before the path is built, since it keeps the name from leading out of the folder.
    if (!IsZoneName(name))
        return std::nullopt;
    // A folder such as "Asia" is no zone, and reading one would raise; zone files are small.
    const std::string path = directory + "/" + name;
    // With an error code, a missing file gives an empty result and no exception.
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error || !std::filesystem::is_regular_file(path, error) || size > kLargestZoneFile)
        return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    // A file that has become shorter since it was measured fails here.
    if (!file.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
        return std::nullopt;
    return TzifOffsetAt(bytes, when);
}

} // namespace larchway
