#pragma once

#include "engine/model/ConnectionSettings.h"
#include "engine/source/SourceSnapshot.h"
#include "engine/verify/Verify.h"

#include <mysql++/mysql++.h>
#include <string>

namespace larchway {

class ConversionLog;

/// The verification at the end of a run: the run's own snapshot of the old blog against the
/// new blog read through \a connection (to \a target; a second connection reads the
/// comments meanwhile when the server allows one). The result goes to \a log as VerifyMove
/// writes it.
VerifyReport VerifyAfterRun(mysqlpp::Connection& connection, const ConnectionSettings& target,
                            const SourceSnapshot& source, ConversionLog& log,
                            const VerifyOptions& options);

/// The report's lines in the log: each group's counts, its first differences and changes.
void LogVerifyReport(ConversionLog& log, const VerifyReport& report);

} // namespace larchway
