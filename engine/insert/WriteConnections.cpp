#include "engine/insert/WriteConnections.h"

#include "engine/connect/StrictSession.h"

namespace larchway {

std::vector<std::unique_ptr<mysqlpp::Connection>>
OpenWriteConnections(const OpenWriteConnection& open, std::size_t wanted)
{
    std::vector<std::unique_ptr<mysqlpp::Connection>> connections;
    while (open && connections.size() < wanted) {
        auto connection = std::make_unique<mysqlpp::Connection>(false);
        if (!open(*connection))
            break;
        mysqlpp::Query query = connection->query();
        // Without strict mode a row could be cut here where the run's own session refuses it.
        if (!MakeSessionStrict(query))
            break;
        connections.push_back(std::move(connection));
    }
    return connections;
}

} // namespace larchway
