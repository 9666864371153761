#include "engine/InsertChannel.h"
#include "engine/TextFormat.h"
#include "engine/WritePhaseErrors.h"

#include <chrono>
#include <cstdlib>

namespace larchway {

std::size_t MaxAllowedPacket(mysqlpp::Query& query)
{
    query.reset();
    query << sql::kSelectMaxAllowedPacket;
    const mysqlpp::StoreQueryResult packet = query.store();
    StopIfPhaseEnds(query);
    if (packet.num_rows() == 0)
        return 16 * 1024 * 1024;
    return static_cast<std::size_t>(std::strtoull(packet[0][0].c_str(), nullptr, 10));
}

bool InsertSingleRow(mysqlpp::Query& query, const sql::InsertTemplate*& loaded,
                     InsertRequest& request, std::size_t packetLimit, std::string& error)
{
    if (loaded != request.statement) {
        query.reset();
        query << request.statement->head << request.statement->row;
        query.parse();
        loaded = request.statement;
    }
    for (;;) {
        const std::string text = query.str(request.values);
        // The command byte goes into the same packet.
        if (text.size() + 1 > packetLimit) {
            error = FormatText(sql::kRowAbovePacketLimit,
                               {std::to_string(text.size()), std::to_string(packetLimit)});
            return false;
        }
        if (query.execute(text.data(), text.size()).rows() > 0)
            return true;
        StopIfPhaseEnds(query);
        // The request may change a value (a taken slug) and ask to be sent again.
        if (request.retry == nullptr ||
            !request.retry->Again(request, static_cast<unsigned int>(query.errnum()),
                                  query.error())) {
            error = query.error();
            return false;
        }
    }
}

namespace {

class RowByRowChannel final : public InsertChannel
{
public:
    RowByRowChannel(mysqlpp::Query& query, InsertOutcomes& outcomes)
        : query_(query), outcomes_(outcomes), packetLimit_(MaxAllowedPacket(query))
    {
    }

    void Submit(InsertRequest request) override
    {
        if (!request.skipLine.empty()) {
            outcomes_.Skipped(request);
            return;
        }
        outcomes_.CheckPoint();
        const auto start = std::chrono::steady_clock::now();
        std::string error;
        const bool inserted = InsertSingleRow(query_, loaded_, request, packetLimit_, error);
        outcomes_.AddTime(
            request.table,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (inserted)
            outcomes_.Succeeded(request);
        else
            outcomes_.Failed(request, error);
    }

    void Flush() override { loaded_ = nullptr; }

private:
    mysqlpp::Query& query_;
    InsertOutcomes& outcomes_;
    std::size_t packetLimit_;
    const sql::InsertTemplate* loaded_ = nullptr;
};

} // namespace

std::unique_ptr<InsertChannel> MakeRowByRowChannel(mysqlpp::Query& query, InsertOutcomes& outcomes)
{
    return std::make_unique<RowByRowChannel>(query, outcomes);
}

} // namespace larchway
