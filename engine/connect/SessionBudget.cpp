/*
 * Works out how many sessions may share one table and opens the further ones. The count starts
 * from the client's cores and is then only lowered, by the server's thread pool and by the room
 * under its connection limits, but never below 1. OpenSessions counts without the caller's own
 * session, so a budget of 4 means 3 wanted there.
 */
#include "engine/connect/SessionBudget.h"

#include "engine/base/Statements.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>

namespace larchway {

namespace {

/// A column of the answer as a number; \a otherwise when there is none.
unsigned long long Number(const mysqlpp::Row& row, int column, unsigned long long otherwise)
{
    if (row.size() <= static_cast<std::size_t>(column) || row[column].is_null())
        return otherwise;
    return std::strtoull(row[column].c_str(), nullptr, 10);
}

// Sessions left free for other clients (the blog itself, an administrator).
constexpr unsigned long long kSpareConnections = 4;

} // namespace

std::size_t SessionBudget(mysqlpp::Query& query)
{
    // hardware_concurrency() may return 0 when the number of cores is unknown.
    unsigned long long budget = std::max(1u, std::thread::hardware_concurrency());
    budget = std::min<unsigned long long>(budget, kMaxSessions);

    query.reset();
    query << sql::kSelectThreadPoolSize;
    mysqlpp::StoreQueryResult pool = query.store();
    if (pool && pool.num_rows() > 0)
        budget = std::min(budget, std::max(1ull, Number(pool[0], 0, budget)));

    query.reset();
    query << sql::kSelectConnectionRoom;
    mysqlpp::StoreQueryResult room = query.store();
    query.reset();
    if (!room || room.num_rows() == 0)
        return 1;
    const unsigned long long maximum = Number(room[0], 0, 0);
    const unsigned long long perUser = Number(room[0], 1, 0);
    // An unreadable count is taken as a full server, which leaves no further sessions.
    const unsigned long long connected = Number(room[0], 2, maximum);
    // The caller's own session is connected already: the room is for the others.
    const unsigned long long further =
        maximum > connected + kSpareConnections ? maximum - connected - kSpareConnections : 0;
    // With a maximum of 100 and 91 connected, 100 - 91 - 4 leaves 5 further, so at most 6
    // sessions.
    budget = std::min(budget, 1 + further);
    // A limit of 5 allows 4 sessions, a limit of 1 or 2 allows one, and 0 sets no cap.
    if (perUser > 0)
        budget = std::min(budget, perUser > 2 ? perUser - 1 : 1ull);
    return static_cast<std::size_t>(std::max(1ull, budget));
}

std::vector<std::unique_ptr<mysqlpp::Connection>> OpenSessions(const OpenSession& open,
                                                               std::size_t wanted)
{
    std::vector<std::unique_ptr<mysqlpp::Connection>> sessions;
    while (open && sessions.size() < wanted) {
        auto session = std::make_unique<mysqlpp::Connection>(false);
        if (!open(*session))
            break;
        sessions.push_back(std::move(session));
    }
    return sessions;
}

} // namespace larchway
