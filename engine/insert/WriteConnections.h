#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mysql++/mysql++.h>
#include <vector>

namespace larchway {

/// Connects a further session to the target, to the same database with the same character
/// set as the run's own; false when the server refuses it.
using OpenWriteConnection = std::function<bool(mysqlpp::Connection&)>;

/// How many sessions, the run's own included, may write one table at once: no more than the
/// client's cores, the server's thread groups and the room its connection limits leave, and
/// at most kMaxWriteSessions.
std::size_t WriteSessionBudget(mysqlpp::Query& query);

/// Up to \a wanted further sessions in strict mode; fewer, or none, when the server refuses
/// one (an account allowed fewer connections).
std::vector<std::unique_ptr<mysqlpp::Connection>>
OpenWriteConnections(const OpenWriteConnection& open, std::size_t wanted);

/// More sessions than this gained nothing measurable on a 15-core server.
inline constexpr std::size_t kMaxWriteSessions = 8;

} // namespace larchway
