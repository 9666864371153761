#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mysql++/mysql++.h>
#include <vector>

namespace larchway {

/// How many sessions, the caller's own included, may work side by side on one table (writing
/// it in key ranges, or reading it back): no more than the client's cores, the server's thread
/// groups and the room its connection limits leave, and at most kMaxSessions.
std::size_t SessionBudget(mysqlpp::Query& query);

/// Connects one further session; false when the server refuses it.
using OpenSession = std::function<bool(mysqlpp::Connection&)>;

/// Up to \a wanted further sessions made by \a open (none without it); fewer when the server
/// refuses one, as an account allowed few connections makes it do.
std::vector<std::unique_ptr<mysqlpp::Connection>> OpenSessions(const OpenSession& open,
                                                               std::size_t wanted);

/// More sessions than this gained nothing measurable on a 15-core server.
inline constexpr std::size_t kMaxSessions = 8;

} // namespace larchway
