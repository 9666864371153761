#include "engine/insert/WriteConnections.h"

#include "engine/connect/SessionBudget.h"
#include "engine/connect/StrictSession.h"

namespace larchway {

std::vector<std::unique_ptr<mysqlpp::Connection>> OpenWriteConnections(const OpenSession& open,
                                                                       std::size_t wanted)
{
    if (!open)
        return {};
    return OpenSessions(
        [&open](mysqlpp::Connection& connection) {
            if (!open(connection))
                return false;
            // Without strict mode a row could be cut here where the run's own session
            // refuses it.
            mysqlpp::Query query = connection.query();
            return MakeSessionStrict(query).Ok();
        },
        wanted);
}

} // namespace larchway
