#pragma once

#include "engine/run/ConversionRun.h"

#include <string>

namespace larchway::cli {

/// What --summary-json writes for a run: how it ended and its exit status, the log and
/// backup paths and, per target table, the rows read, written, failed, skipped and renamed
/// with the seconds spent. Never a password. \a ending is one of EndingName's texts or
/// "declined" (the confirmation was declined, nothing ran). Bytes of a text that are not
/// UTF-8 become U+FFFD, so the document stays valid whatever a path holds.
std::string SummaryJson(const RunOutcome& outcome, const std::string& ending, int exitStatus,
                        bool dryRun, const std::string& targetPrefix);

/// The JSON name of how a run ended: "completed", "log-not-created", "prefix-rejected",
/// "source-refused", "target-refused", "target-incomplete" or "exception".
const char* EndingName(RunEnding ending);

} // namespace larchway::cli
