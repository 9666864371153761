#include "InsertChannel.h"

#include <chrono>

namespace larchway {

bool InsertSingleRow(mysqlpp::Query& query, const sql::InsertTemplate*& loaded,
                     InsertRequest& request, std::string& error)
{
    if (loaded != request.statement) {
        query.reset();
        query << request.statement->head << request.statement->row;
        query.parse();
        loaded = request.statement;
    }
    mysqlpp::SimpleResult result = query.execute(request.values);
    while (result.rows() == 0 && request.retry != nullptr &&
           request.retry->Again(request, query.errnum(), query.error()))
        result = query.execute(request.values);
    if (result.rows() == 0) {
        error = query.error();
        return false;
    }
    return true;
}

namespace {

class RowByRowChannel final : public InsertChannel
{
public:
    RowByRowChannel(mysqlpp::Query& query, InsertOutcomes& outcomes)
        : query_(query), outcomes_(outcomes)
    {
    }

    void Submit(InsertRequest request) override
    {
        if (!request.skipLine.empty()) {
            outcomes_.Skipped(request);
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        std::string error;
        const bool inserted = InsertSingleRow(query_, loaded_, request, error);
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
    const sql::InsertTemplate* loaded_ = nullptr;
};

} // namespace

std::unique_ptr<InsertChannel> MakeRowByRowChannel(mysqlpp::Query& query, InsertOutcomes& outcomes)
{
    return std::make_unique<RowByRowChannel>(query, outcomes);
}

} // namespace larchway
