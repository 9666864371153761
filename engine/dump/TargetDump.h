#pragma once

#include <mysql++/mysql++.h>
#include <string>

namespace larchway {

/// The largest statement the file holds where a row allows: a common shared host's
/// max_allowed_packet is 1 MB.
inline constexpr std::size_t kTargetDumpStatementBytes = 1000 * 1000;

struct TargetDumpResult
{
    bool written = false;
    std::string error;
    std::size_t largeStatements = 0; ///< single rows above kTargetDumpStatementBytes
};

/// Writes what a run changed in the fresh Typecho blog that CreateTypechoSchema made on the
/// connected database (with \a prefix) as one SQL file for the host's freshly installed blog:
/// the rows of the four emptied tables, the accounts added, the administrator's screen name
/// when the run set it and the settings whose value differs from the installer's, never the
/// site URL nor the administrator's login, mail or password. The file first names every table
/// it needs, so that a database without them (another prefix) stops the import before any
/// change; then everything goes in one transaction. Written beside \a path and renamed into
/// place when complete.
TargetDumpResult WriteTargetDump(mysqlpp::Connection& connection, const std::string& prefix,
                                 const std::string& path);

} // namespace larchway
