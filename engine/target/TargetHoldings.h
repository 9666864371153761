#pragma once

#include "engine/model/TargetPlan.h"

#include <mysql++/mysql++.h>
#include <string>

namespace larchway {

/// Counts what the target's tables behind \a prefix hold now; a count that cannot be read
/// stays 0.
TargetHoldings ReadTargetHoldings(mysqlpp::Query& query, const std::string& prefix);

} // namespace larchway
