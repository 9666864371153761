#pragma once

#include "engine/dump/PrivateServer.h"

#include <atomic>
#include <string>
#include <vector>

namespace larchway {

/// The line after which a dump ends too early, or 0: a file whose exporter writes a closing
/// line (Emlog's "#the end of backup", mysqldump's and mariadb-dump's "-- Dump completed",
/// the COMMIT of phpMyAdmin's export in a transaction) but lacks it was cut short. Other files are
/// judged by the server while they load.
std::size_t TruncatedAfterLine(const std::string& text);

/// \a text with MySQL 8's utf8mb4_0900 collations, which MariaDB does not know, named as
/// utf8mb4_unicode_ci, in every line but those of row values (a line that starts with INSERT
/// or "("), so that a post that mentions a collation keeps its text.
std::string WithMariaDbCollations(const std::string& text);

struct DumpLoad
{
    bool ok = false;
    bool interrupted = false;
    std::size_t failedLine = 0; ///< where loading stopped, when the client said so
    std::string error;          ///< the client's own text, or the reason it could not run
};

/// Feeds \a text to the server's client program, in database \a database (made first). The
/// client stops at the first failing statement and names its line. \a cancel, when set,
/// stops it between blocks.
DumpLoad LoadDump(const PrivateServer& server, const std::string& database, const std::string& text,
                  const std::atomic<bool>* cancel);

/// One Emlog table set that a loaded dump holds: its database and table prefix.
struct EmlogTableSet
{
    std::string database;
    std::string prefix;
};

struct TableSurvey
{
    std::vector<EmlogTableSet> sets;
    std::vector<std::string> tables; ///< every table found, "database.table"
    std::string error;               ///< a query failed
};

/// The Emlog table sets (blog, comment, sort and tag under one prefix) in every database of the
/// server but its own system ones, a dump that made or chose its database included.
TableSurvey SurveyEmlogTables(const PrivateServer& server);

} // namespace larchway
