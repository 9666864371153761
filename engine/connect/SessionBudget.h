#pragma once

#include <cstddef>
#include <mysql++/mysql++.h>

namespace larchway {

/// How many sessions, the caller's own included, may work side by side on one table (writing
/// it in key ranges, or reading it back): no more than the client's cores, the server's thread
/// groups and the room its connection limits leave, and at most kMaxSessions.
std::size_t SessionBudget(mysqlpp::Query& query);

/// More sessions than this gained nothing measurable on a 15-core server.
inline constexpr std::size_t kMaxSessions = 8;

} // namespace larchway
