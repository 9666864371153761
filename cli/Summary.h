#pragma once

#include "engine/run/ConversionRun.h"

#include <string>

namespace larchway::cli {

/// The per-table summary of a run that reached the target: rows read, written, failed and
/// skipped and the time each took, then the totals.
std::string FormatSummary(const RunOutcome& outcome, const std::string& targetPrefix);

/// What a dry run found: the rows each table would get, the first tag id, missing tables.
std::string FormatPlan(const TargetPlan& plan, const std::string& targetPrefix);

/// The verification's table: per group the rows checked, matching, differing and changed by
/// the owner, then the first differences and changes named.
std::string FormatVerifyReport(const VerifyReport& report);

/// Columns of mixed Chinese and ASCII text line up when padded to this width: a character
/// of the wide East Asian ranges takes two terminal cells.
std::size_t DisplayWidth(const std::string& utf8);

} // namespace larchway::cli
