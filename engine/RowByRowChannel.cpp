/*
 * Sends each insert as a statement of its own and reports its outcome before Submit returns, so
 * rows are written in the order they are submitted and nothing is ever queued.
 */
#include "engine/InsertChannel.h"

#include <chrono>

namespace larchway {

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
        // Runs before the clock starts, so the time charged to the table covers the insert alone.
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

    // No rows wait here; only the remembered template is dropped, so the next insert starts with
    // none loaded.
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
