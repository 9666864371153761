/*
 * Builds both sides' starting settings through one helper, so they differ only in database name
 * and table prefix.
 */
#include "engine/model/DefaultSettings.h"

namespace larchway {

namespace {

ConnectionSettings DefaultSide(const char* database, const char* tablePrefix)
{
    // passwordGiven keeps its default of true, so the empty password counts as given.
    ConnectionSettings settings;
    settings.host = "127.0.0.1";
    settings.port = 3306;
    settings.user = "root";
    settings.database = database;
    settings.tablePrefix = tablePrefix;
    settings.charset = "UTF8";
    return settings;
}

} // namespace

ConnectionSettings DefaultSourceSettings()
{
    return DefaultSide("emlog", "emlog_");
}

ConnectionSettings DefaultTargetSettings()
{
    return DefaultSide("typecho", "typecho_");
}

} // namespace larchway
