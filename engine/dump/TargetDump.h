#pragma once

#include "engine/base/Outcome.h"

#include <mysql++/mysql++.h>
#include <string>

namespace larchway {

/// The largest statement the file holds where a row allows: a common shared host's
/// max_allowed_packet is 1 MB.
inline constexpr std::size_t kTargetDumpStatementBytes = 1000 * 1000;

/// What a written file holds beyond the rows.
struct TargetDumpWritten
{
    std::size_t largeStatements = 0; ///< single rows above kTargetDumpStatementBytes
};

/// Writes what a run changed in the fresh Typecho blog that CreateTypechoSchema made on the
/// connected database (with \a prefix) as one SQL file for the host's freshly installed blog:
/// the rows of the four emptied tables, the accounts added, the administrator's screen name
/// when the run set it and the settings whose value differs from the installer's, never the
/// site URL nor the administrator's login, mail or password. The file first names every table
/// it needs, so that a database without them (another prefix) stops the import before any
/// change; then everything goes in one transaction. Written beside \a path and renamed into
/// place when complete. Fails with the server's or the file system's error.
Outcome<TargetDumpWritten> WriteTargetDump(mysqlpp::Connection& connection,
                                           const std::string& prefix, const std::string& path);

} // namespace larchway
