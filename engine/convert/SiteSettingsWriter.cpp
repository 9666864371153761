/*
 * Turns the source's options into the target's in two stages. PlanSiteSettings touches no
 * database: it checks and converts the options it finds and sorts the outcome into values,
 * failures and notes. WriteSiteSettings logs the failures and notes, then runs one query per value
 * and counts the results. An option that fails its check leaves a log line and no value, so the
 * target's own setting is not touched.
 */
#include "engine/convert/SiteSettingsWriter.h"

#include "engine/base/HtmlEscape.h"
#include "engine/base/Statements.h"
#include "engine/base/TextFormat.h"
#include "engine/base/TimezoneOffset.h"
#include "engine/insert/WritePhaseErrors.h"
#include "engine/model/ConversionLog.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace larchway {

namespace {

/// "8", "-5", "+5.5", "5.75": a plain decimal number of hours between -12 and 14.
std::optional<long> HoursAsSeconds(const std::string& text)
{
    // Steps over one leading sign. The digits are counted from behind it, so a sign alone is
    // refused below.
    std::size_t at = text.empty() || (text[0] != '-' && text[0] != '+') ? 0 : 1;
    const std::size_t digits = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9')
        ++at;
    // At least one digit must come before the point and at most two may, so ".5" and "100" are
    // refused.
    if (at == digits || at - digits > 2)
        return std::nullopt;
    if (at < text.size() && text[at] == '.') {
        const std::size_t fraction = ++at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9')
            ++at;
        // A point needs a digit after it: "5." is refused.
        if (at == fraction)
            return std::nullopt;
    }
    // Anything left over, such as a blank or a letter, makes the text no number of hours. This
    // check comes before strtod, which would ignore such a tail.
    if (at != text.size())
        return std::nullopt;
    const double hours = std::strtod(text.c_str(), nullptr);
    // The limits themselves pass: "14" is taken, "14.5" is not.
    if (hours < -12 || hours > 14)
        return std::nullopt;
    // Rounded rather than truncated, since many decimal fractions have no exact binary form.
    // "5.75" gives 20700 and "-5.5" gives -19800.
    return std::lround(hours * 3600);
}

std::string OffsetText(long seconds)
{
    // The sign is printed apart from the digits, so that division works on a positive number:
    // -19800 gives 5 hours and a rest of 1800 seconds, hence "-05:30".
    const long magnitude = std::labs(seconds);
    char text[48];
    std::snprintf(text, sizeof text, "%c%02ld:%02ld", seconds < 0 ? '-' : '+', magnitude / 3600,
                  magnitude % 3600 / 60);
    return text;
}

bool IsPositiveCount(const std::string& text)
{
    // The test of the first character refuses "0" and also padded numbers such as "010".
    return text.size() <= 6 && text[0] != '0' && IsDecimal(text);
}

/// Emlog's switches that Typecho has too: Emlog reads 'y' as on and anything else as off.
struct CommentSwitch
{
    const char* emlog;
    const char* typecho;
};
constexpr CommentSwitch kCommentSwitches[] = {
    {"ischkcomment", "commentsRequireModeration"},
    {"comment_paging", "commentsPageBreak"},
    {"isgravatar", "commentsAvatar"},
};

/// Emlog's counts that Typecho has too: comments per page, comments in the sidebar list.
struct CommentCount
{
    const char* emlog;
    const char* typecho;
};
constexpr CommentCount kCommentCounts[] = {
    {"comment_pnum", "commentsPageSize"},
    {"index_comnum", "commentsListSize"},
};

/// A plain decimal count of at most six digits, 0 included.
bool IsCount(const std::string& text)
{
    return !text.empty() && text.size() <= 6 && IsDecimal(text);
}

} // namespace

std::optional<long> TimezoneSeconds(const std::string& emlogValue, std::int64_t now)
{
    // Hours are tried first. A number outside their range is not rejected here but goes on to the
    // zone lookup as if it were a name.
    if (const auto hours = HoursAsSeconds(emlogValue))
        return hours;
    return ZoneOffsetAt(emlogValue, now);
}

SettingsPlan PlanSiteSettings(const SiteSnapshot& site, const std::string& tablePrefix,
                              std::int64_t now)
{
    SettingsPlan plan;
    // Null means that the source lacks the option, which differs from an option with an empty
    // value. The pointer leads into the snapshot, so nothing is copied.
    const auto option = [&site](const char* name) -> const std::string* {
        const auto found = site.options.find(name);
        return found == site.options.end() ? nullptr : &found->second;
    };
    auto fail = [&](const char* name, const std::string& reason) {
        plan.failures.push_back(FormatText(sql::kLogSettingFailed, {name, tablePrefix, reason}));
    };

    // Stored as Typecho's settings form stores them, one line for each value changed.
    const auto addText = [&plan](const char* name, const std::string& text) {
        // The note carries both the old and the new text, so the log shows what was changed.
        const std::string safe = FormSafeText(text);
        if (safe != text)
            plan.notes.push_back(FormatText(sql::kLogSettingMadeSafe, {name, text, safe}));
        plan.settings.push_back({name, safe});
    };
    // Typecho needs a title, so an empty one counts as missing.
    if (const std::string* title = option("blogname"); title && !title->empty())
        addText("title", *title);
    const std::string* description = option("bloginfo");
    // The fallback is taken only when it has text itself. If bloginfo is present but empty and
    // site_description offers nothing, the empty description is still written.
    if ((!description || description->empty()) && option("site_description") &&
        !option("site_description")->empty())
        description = option("site_description");
    if (description)
        addText("description", *description);
    if (const std::string* keywords = option("site_key"))
        addText("keywords", *keywords);

    if (const std::string* zone = option("timezone")) {
        if (const auto seconds = TimezoneSeconds(*zone, now)) {
            plan.settings.push_back({"timezone", std::to_string(*seconds)});
            // Only a zone name gets this note, because its offset may change with daylight saving
            // time while the target stores a fixed number. For a name whose offset at that moment
            // is 28800 seconds, the note shows "+08:00".
            if (!HoursAsSeconds(*zone))
                plan.notes.push_back(
                    FormatText(sql::kLogTimezoneAtRunTime,
                               {*zone, std::to_string(*seconds), OffsetText(*seconds)}));
        } else {
            fail("timezone", FormatText(sql::kSettingBadTimezone, {*zone}));
        }
    }
    if (const std::string* pageSize = option("index_lognum")) {
        if (IsPositiveCount(*pageSize))
            plan.settings.push_back({"pageSize", *pageSize});
        else
            fail("pageSize", FormatText(sql::kSettingBadPageSize, {*pageSize}));
    }

    for (const CommentSwitch& entry : kCommentSwitches) {
        // Only the exact value "y" turns a switch on. An absent option adds no row, so that it is
        // not mistaken for one that is off.
        if (const std::string* value = option(entry.emlog))
            plan.settings.push_back({entry.typecho, *value == "y" ? "1" : "0"});
    }
    // Emlog opens a post's comments at their first page, whatever their order.
    if (option("comment_paging"))
        plan.settings.push_back({"commentsPageDisplay", "first"});
    // Any order other than "newer" is written as ascending.
    if (const std::string* order = option("comment_order"))
        plan.settings.push_back({"commentsOrder", *order == "newer" ? "DESC" : "ASC"});
    for (const CommentCount& entry : kCommentCounts) {
        if (const std::string* count = option(entry.emlog)) {
            // A count of 0 is a failure here, unlike in comment_interval, where 0 has a meaning of
            // its own.
            if (IsPositiveCount(*count))
                plan.settings.push_back({entry.typecho, *count});
            else
                fail(entry.typecho, FormatText(sql::kSettingBadCount, {entry.emlog, *count}));
        }
    }
    // Emlog refuses a second comment from one address within this many seconds; Typecho
    // keeps the same wait in seconds, and 0 turns it off.
    if (const std::string* interval = option("comment_interval")) {
        if (IsCount(*interval)) {
            // "0" writes only the switch, as "0", and no interval. "60" writes the switch as "1"
            // and then the interval "60".
            plan.settings.push_back({"commentsPostIntervalEnable", *interval == "0" ? "0" : "1"});
            if (*interval != "0")
                plan.settings.push_back({"commentsPostInterval", *interval});
        } else {
            fail("commentsPostInterval",
                 FormatText(sql::kSettingBadCount, {"comment_interval", *interval}));
        }
    }
    return plan;
}

bool CommentsOpenOnSite(const SiteSnapshot& site)
{
    // A source without the option counts as open, so only a value that is present can close the
    // comments.
    const auto found = site.options.find("iscomment");
    return found == site.options.end() || found->second == "y";
}

TableReport WriteSiteSettings(mysqlpp::Connection& connection, const std::string& tablePrefix,
                              const SiteSnapshot& site, ConversionLog& log, std::int64_t now)
{
    // The steady clock measures the duration because it does not jump when the system time is set.
    // The time in now serves only the zone offset.
    const auto start = std::chrono::steady_clock::now();
    const SettingsPlan plan = PlanSiteSettings(site, tablePrefix, now);
    TableReport report;
    // Failures of the plan count as read and as failed. Each setting below adds to either written
    // or failed, so the two add up to read at the end.
    report.read = plan.settings.size() + plan.failures.size();
    report.failed = plan.failures.size();
    for (const std::string& line : plan.failures)
        log.Write(line);
    for (const std::string& line : plan.notes)
        log.Write(line);

    mysqlpp::Query query = connection.query();
    query << sql::kWriteOption;
    // parse() makes the numbered placeholders of the text into parameters. The loop can then run
    // the same query again with new values, which must follow the order prefix, name, value.
    query.parse();
    for (const SiteSetting& setting : plan.settings) {
        mysqlpp::SQLQueryParms values;
        values << mysqlpp::SQLTypeAdapter(tablePrefix) << mysqlpp::SQLTypeAdapter(setting.name)
               << mysqlpp::SQLTypeAdapter(setting.value);
        query.execute(values);
        StopIfPhaseEnds(query);
        // Reading the error number relies on MySQL++ exceptions being off for this connection.
        // Otherwise execute() would throw at the first failing setting, and the rest would not be
        // tried.
        if (query.errnum() == 0) {
            ++report.written;
            continue;
        }
        ++report.failed;
        log.Write(FormatText(sql::kLogSettingFailed, {setting.name, tablePrefix, query.error()}));
    }
    report.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return report;
}

} // namespace larchway
