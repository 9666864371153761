#pragma once

#include "engine/SourceSnapshot.h"
#include "engine/Verify.h"

#include <mysql++/mysql++.h>
#include <string>

namespace larchway {

class ConversionLog;

/// The verification at the end of a run: the run's own snapshot of the old blog against the
/// new blog read through \a target. The result goes to \a log as VerifyMove writes it.
VerifyReport VerifyAfterRun(mysqlpp::Connection& target, const std::string& tablePrefix,
                            const SourceSnapshot& source, ConversionLog& log,
                            const VerifyOptions& options);

/// The report's lines in the log: each group's counts, its first differences and changes.
void LogVerifyReport(ConversionLog& log, const VerifyReport& report);

} // namespace larchway
