#pragma once

#include "engine/SourceSnapshot.h"
#include "engine/WritePhaseErrors.h"
#include "engine/WriteReport.h"

#include <mysql++/mysql++.h>
#include <string>

namespace larchway {

class ConversionLog;

/// Empties the four target tables in one transaction, before any insert. When a delete
/// fails (a user without DELETE, say) nothing is kept deleted where the tables allow it,
/// the failure goes into \a report and one line into \a log, and false comes back.
/// Throws WritePhaseStop on an error that ends the phase.
bool DeleteTargetRows(mysqlpp::Query& query, const std::string& prefix, WriteReport& report,
                      ConversionLog& log);

/// After the phase stopped: rolls back what is open, counts every row of \a snapshot
/// that did not reach the target as unsent and writes the one line that says why.
void RecordStop(const WritePhaseStop& stop, mysqlpp::Query& query, const SourceSnapshot& snapshot,
                WriteReport& report, ConversionLog& log);

} // namespace larchway
