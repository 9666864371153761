/*
 * Sends rows one at a time over a single query object, so a submitted row has reached the server
 * before Submit returns. A row with a skip line is reported as skipped and never sent; any other
 * is timed, inserted and reported as succeeded or failed. When one transaction spans the whole
 * phase, a failure that undid it leaves Submit as WholeTransactionUndone, and that row gets no
 * success or failure report.
 */
#include "engine/insert/InsertChannel.h"
#include "engine/insert/WritePhaseErrors.h"

#include <chrono>

namespace larchway {

namespace {

class RowByRowChannel final : public InsertChannel
{
public:
    RowByRowChannel(mysqlpp::Query& query, const std::string& prefix, InsertOutcomes& outcomes,
                    bool outerTransaction)
        : query_(query), prefix_(prefix), outcomes_(outcomes),
          packetLimit_(MaxAllowedPacket(query)), outerTransaction_(outerTransaction)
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
        const Outcome<> inserted = InsertSingleRow(query_, request, prefix_, packetLimit_);
        outcomes_.AddTime(
            request.table,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!inserted && outerTransaction_)
            StopIfTransactionUndone();
        if (inserted)
            outcomes_.Succeeded(request);
        else
            outcomes_.Failed(request, inserted.Error());
    }

    // Submit holds no row back, so nothing is left to send here.
    void Flush() override {}

private:
    /// Inside the whole phase's transaction, a row that undid it undid every row before.
    void StopIfTransactionUndone()
    {
        // A lock wait timeout may undo only the statement, so the error number alone does not
        // settle it; the server is asked below.
        if (ClassifyServerError(static_cast<unsigned int>(query_.errnum())) !=
            ErrorKind::TransactionRolledBack)
            return;
        // Copied first, because the check below uses the same query and may replace its error.
        const std::string error = query_.error();
        if (NoTransactionOpen(query_))
            throw WholeTransactionUndone(error);
    }

    mysqlpp::Query& query_;
    const std::string prefix_;
    InsertOutcomes& outcomes_;
    std::size_t packetLimit_;
    const bool outerTransaction_;
};

} // namespace

std::unique_ptr<InsertChannel> MakeRowByRowChannel(mysqlpp::Query& query, const std::string& prefix,
                                                   InsertOutcomes& outcomes, bool outerTransaction)
{
    return std::make_unique<RowByRowChannel>(query, prefix, outcomes, outerTransaction);
}

} // namespace larchway
