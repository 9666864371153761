#pragma once

#include "SiteSnapshot.h"
#include "SourceColumns.h"

#include <mysql++/mysql++.h>
#include <string>

namespace larchway {

/// Reads the source's accounts, settings and attachments and who wrote which post and
/// comment. These tables and columns are missing from some generations and old backups: a
/// table or column that does not exist reads as empty or as its default, while a table that
/// exists but cannot be read adds a line to \a site's readFailures.
void ReadSite(mysqlpp::Connection& connection, const std::string& tablePrefix,
              const SourceColumns& columns, SiteSnapshot& site);

} // namespace larchway
