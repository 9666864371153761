#pragma once

#include <mysql++/mysql++.h>
#include <string>

namespace larchway {

/// Adds STRICT_ALL_TABLES to the session's SQL mode, so that a value that does not fit its
/// column is a refused row on every server and table engine, never a silent cut. Returns the
/// server's error text, empty on success.
std::string MakeSessionStrict(mysqlpp::Query& query);

} // namespace larchway
