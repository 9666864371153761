#pragma once

#include "engine/model/WriteReport.h"
#include "engine/source/SiteSnapshot.h"

#include <cstdint>
#include <mysql++/mysql++.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace larchway {

class ConversionLog;

/// A Typecho option (user 0) and the value the run gives it.
struct SiteSetting
{
    std::string name;
    std::string value;
};

/// What the source's settings become: the values to write, one log line for each setting
/// that cannot be written, and the notes that go to the log without being a failure.
struct SettingsPlan
{
    std::vector<SiteSetting> settings;
    std::vector<std::string> failures;
    std::vector<std::string> notes;
};

/// Emlog's blogname, bloginfo (else site_description), site_key, timezone and index_lognum
/// as Typecho's title, description, keywords (as its settings form stores them, see
/// FormSafeText), timezone (seconds, at \a now for a zone name) and pageSize; and Emlog's
/// comment settings as Typecho's: ischkcomment, comment_paging, isgravatar (y or not) as
/// commentsRequireModeration, commentsPageBreak (with commentsPageDisplay first),
/// commentsAvatar (1 or 0); comment_order (newer or not) as commentsOrder (DESC or ASC);
/// comment_pnum, index_comnum as commentsPageSize, commentsListSize; comment_interval
/// (seconds) as commentsPostInterval and commentsPostIntervalEnable. An option the source
/// does not have is left out; the site URL never goes.
SettingsPlan PlanSiteSettings(const SiteSnapshot& site, const std::string& tablePrefix,
                              std::int64_t now);

/// Whether the source lets visitors comment at all: Emlog's iscomment, when it is there and
/// not y, closes the comments of every post whatever the post says (Typecho has no such
/// switch, so each post's allowComment carries it).
bool CommentsOpenOnSite(const SiteSnapshot& site);

/// Writes the plan's settings into the target's options table, one log line for each
/// setting that is not written.
TableReport WriteSiteSettings(mysqlpp::Connection& connection, const std::string& tablePrefix,
                              const SiteSnapshot& site, ConversionLog& log, std::int64_t now);

/// Emlog's timezone as seconds east of UTC: hours ("8", "-5", "5.5") or a zone name, whose
/// offset at \a now is taken. Empty when it is neither.
std::optional<long> TimezoneSeconds(const std::string& emlogValue, std::int64_t now);

} // namespace larchway
