#pragma once

#include <mysql++/mysql++.h>
#include <string>
#include <vector>

namespace larchway {

class ConversionLog;

/// The prefix of the tables a run fills beside the live ones: "typecho_" gives
/// "typecho_lwnew_contents". Every writer's statement runs unchanged against them.
std::string NewTablePrefix(const std::string& livePrefix);
/// The prefix under which the tables a run replaced wait for `--undo` until the next run.
std::string ReplacedTablePrefix(const std::string& livePrefix);
/// True when every name the new and the replaced tables need fits the server's 64 characters.
bool NewTableNamesFit(const std::string& livePrefix);

/// Whether the connected account may create, drop and rename tables in the connected
/// database, as its global and database grants say.
bool MayReplaceTables(mysqlpp::Query& query);

/// Drops the new tables that a run which was killed left behind; one log line names them.
/// Returns the server's error, empty when it worked.
std::string DropLeftoverNewTables(mysqlpp::Query& query, const std::string& livePrefix,
                                  ConversionLog& log);

/// Creates an empty copy of every target table beside the live one, and copies into it the
/// rows a run keeps (accounts and settings). Returns the server's error, with the table it
/// was about in \a table, empty when every table is ready.
std::string CreateNewTables(mysqlpp::Query& query, const std::string& livePrefix,
                            std::string& table);

/// Drops the new tables again, leaving the live blog as it was. Errors are ignored: the
/// next run removes what is left.
void DropNewTables(mysqlpp::Query& query, const std::string& livePrefix);

/// One CHECKSUM TABLE result per target table, in the order of kTargetTables.
std::vector<std::string> LiveChecksums(mysqlpp::Query& query, const std::string& livePrefix);
/// The first table whose checksum differs, full name; empty when none does.
std::string ChangedTable(const std::vector<std::string>& before,
                         const std::vector<std::string>& after, const std::string& livePrefix);

/// Drops the tables an earlier run replaced, then puts the new tables in place of the live
/// ones and the live ones under ReplacedTablePrefix in one RENAME TABLE. Returns the
/// server's error, empty when the new tables are live.
std::string SwapInNewTables(mysqlpp::Query& query, const std::string& livePrefix);

/// Whether every table the last run replaced is still there to be swapped back.
bool ReplacedTablesPresent(mysqlpp::Query& query, const std::string& livePrefix);
/// Exchanges the live tables and those the last run replaced in one RENAME TABLE. Returns
/// the server's error, empty when it worked.
std::string SwapBackReplacedTables(mysqlpp::Query& query, const std::string& livePrefix);

} // namespace larchway
