#pragma once

#include "engine/model/TargetPlan.h"
#include "engine/source/SourceSnapshot.h"

#include <string>

namespace larchway {

/// Checks that the target tables exist, have every column the run writes, wide enough, and
/// can hold 4-byte characters, and counts what the
/// snapshot would put there.
TargetPlan InspectTarget(mysqlpp::Connection& connection, const std::string& tablePrefix,
                         const SourceSnapshot& snapshot);

} // namespace larchway
