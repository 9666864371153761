#pragma once

#include "engine/insert/WritePhaseErrors.h"
#include "engine/model/WriteReport.h"
#include "engine/source/SourceSnapshot.h"

#include <mysql++/mysql++.h>
#include <string>

namespace larchway {

class ConversionLog;

/// Empties the emptied tables before any insert, in a transaction of their own unless
/// \a ownTransaction is false (the caller's transaction holds them). When a delete
/// fails (a user without DELETE, say) nothing is kept deleted where the tables allow it,
/// the failure goes into \a report and one line into \a log, and false comes back.
/// Throws WritePhaseStop on an error that ends the phase.
bool DeleteTargetRows(mysqlpp::Query& query, const std::string& prefix, WriteReport& report,
                      ConversionLog& log, bool ownTransaction = true);

/// The rows a whole write phase submits to each table, at most.
std::array<std::size_t, kTargetTableCount> ExpectedRows(const SourceSnapshot& snapshot);

/// Whether every table a run changes behind \a prefix keeps its rows in transactions, so that
/// a rollback undoes every row written.
bool TablesAreTransactional(mysqlpp::Query& query, const std::string& prefix);

/// After the phase stopped: rolls back what is open, counts every row of \a snapshot
/// that did not reach the target as unsent and writes the one line that says why. With
/// \a nothingKept (the new tables are dropped, or the one transaction undone) no row the
/// phase wrote stays, and the line says that the target did not change.
void RecordStop(const WritePhaseStop& stop, mysqlpp::Query& query, const SourceSnapshot& snapshot,
                WriteReport& report, ConversionLog& log, bool nothingKept = false);

} // namespace larchway
