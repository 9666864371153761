#pragma once

#include "engine/model/ConnectionSettings.h"
#include "engine/source/SourceSnapshot.h"
#include "engine/verify/Verify.h"

#include <mysql++/mysql++.h>
#include <string>

namespace larchway {

class ConversionLog;

/// The verification at the end of a run: the run's own snapshot of the old blog against the
/// new blog read through \a connection (to \a target; its large tables in parts over further
/// connections beside it, as many as the server allows). The result goes to \a log as
/// VerifyMove writes it.
VerifyReport VerifyAfterRun(mysqlpp::Connection& connection, const ConnectionSettings& target,
                            const SourceSnapshot& source, ConversionLog& log,
                            const VerifyOptions& options);

/// The report's lines in the log: each group's counts, its first differences and changes.
void LogVerifyReport(ConversionLog& log, const VerifyReport& report);

} // namespace larchway
