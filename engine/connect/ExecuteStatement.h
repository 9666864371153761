#pragma once

#include "engine/base/Outcome.h"

#include <mysql++/mysql++.h>
#include <string>

namespace larchway {

/// Runs one statement that returns no rows, leaving \a query reset; fails with the server's
/// error text.
Outcome<> ExecuteStatement(mysqlpp::Query& query, const std::string& statement);

} // namespace larchway
