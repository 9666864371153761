#pragma once

#include "engine/source/SiteSnapshot.h"
#include "engine/source/SourceColumns.h"
#include "engine/source/SourceReadFailure.h"

#include <mysql++/mysql++.h>
#include <string>

namespace larchway {

/// Reads the source's accounts, settings and attachments and who wrote which post (who
/// wrote which comment comes with the comments, see SourceReader). These tables and columns are
/// missing from some generations and old backups: a table or column that does not exist reads as
/// empty or as its default, while a table that exists but cannot be read ends the reading: the
/// failure is returned (an empty table name when every read worked).
SourceReadFailure ReadSite(mysqlpp::Connection& connection, const std::string& tablePrefix,
                           const SourceColumns& columns, SiteSnapshot& site);

} // namespace larchway
