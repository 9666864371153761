#include "InsertChannel.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <vector>

namespace larchway {

namespace {

// About 1 MB or 1,000 rows per statement; never more than the server accepts.
constexpr std::size_t kTargetStatementBytes = 1024 * 1024;
constexpr std::size_t kMaxRowsPerStatement = 1000;
// Room for the statement head and the protocol's own bytes.
constexpr std::size_t kPacketReserve = 16 * 1024;

class BatchedChannel final : public InsertChannel
{
public:
    BatchedChannel(mysqlpp::Connection& connection, mysqlpp::Query& query, InsertOutcomes& outcomes)
        : query_(query), render_(connection.query()), outcomes_(outcomes)
    {
        statementLimit_ = kTargetStatementBytes;
        query_.reset();
        query_ << "select @@max_allowed_packet";
        const mysqlpp::StoreQueryResult packet = query_.store();
        if (packet.num_rows() > 0) {
            const unsigned long long allowed = std::strtoull(packet[0][0].c_str(), nullptr, 10);
            if (allowed > 2 * kPacketReserve)
                statementLimit_ = std::min<std::size_t>(statementLimit_, allowed - kPacketReserve);
        }
    }

    void Submit(InsertRequest request) override { pending_.push_back(std::move(request)); }

    void Flush() override
    {
        events_.clear();
        events_.resize(pending_.size());
        // Each statement's rows are sent on their own, in their order; the outcomes are then
        // reported in submission order, so the log reads as if the rows had gone one by one.
        std::vector<const sql::InsertTemplate*> statements;
        for (const InsertRequest& request : pending_) {
            if (request.skipLine.empty() && std::find(statements.begin(), statements.end(),
                                                      request.statement) == statements.end())
                statements.push_back(request.statement);
        }
        for (const sql::InsertTemplate* statement : statements) {
            std::vector<std::size_t> rows;
            for (std::size_t i = 0; i < pending_.size(); ++i) {
                if (pending_[i].statement == statement && pending_[i].skipLine.empty())
                    rows.push_back(i);
            }
            const auto start = std::chrono::steady_clock::now();
            WriteTable(rows);
            outcomes_.AddTime(
                pending_[rows.front()].table,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        for (std::size_t i = 0; i < pending_.size(); ++i) {
            const InsertRequest& request = pending_[i];
            if (!request.skipLine.empty())
                outcomes_.Skipped(request);
            else if (events_[i].inserted)
                outcomes_.Succeeded(request);
            else
                outcomes_.Failed(request, events_[i].error);
        }
        pending_.clear();
        loaded_ = nullptr;
    }

private:
    struct Outcome
    {
        bool inserted = false;
        std::string error;
    };

    void Execute(const std::string& statement)
    {
        query_.reset();
        query_ << statement;
        query_.execute();
        loaded_ = nullptr;
    }

    bool Transactional(const InsertRequest& request)
    {
        const auto known = transactional_.find(request.table);
        if (known != transactional_.end())
            return known->second;
        query_.reset();
        query_ << "select e.TRANSACTIONS from information_schema.TABLES t join "
                  "information_schema.ENGINES e on e.ENGINE = t.ENGINE where t.TABLE_SCHEMA = "
                  "database() and t.TABLE_NAME = %0q";
        query_.parse();
        const std::string name = PrefixOf(request) + TargetTableName(request.table);
        mysqlpp::SQLQueryParms parameters;
        parameters << name;
        const mysqlpp::StoreQueryResult answer = query_.store(parameters);
        loaded_ = nullptr;
        const bool transactional = answer.num_rows() > 0 && answer[0][0].compare("YES") == 0;
        transactional_[request.table] = transactional;
        return transactional;
    }

    static std::string PrefixOf(const InsertRequest& request)
    {
        const mysqlpp::SQLTypeAdapter& prefix =
            request.values[mysqlpp::SQLQueryParms::size_type(0)];
        return std::string(prefix.data(), prefix.length());
    }

    /// Writes rows that all use one statement, and so go to one table.
    void WriteTable(const std::vector<std::size_t>& rows)
    {
        if (rows.empty())
            return;
        // A multi-row statement on a table without transactions keeps the rows before a
        // rejected one, which a retry could not tell apart: such tables go row by row.
        if (!Transactional(pending_[rows.front()])) {
            for (const std::size_t row : rows)
                InsertAlone(row);
            return;
        }
        Execute("START TRANSACTION");
        std::vector<std::size_t> inserted;
        const sql::InsertTemplate& statement = *pending_[rows.front()].statement;
        const std::string head = HeadFor(pending_[rows.front()]);
        render_.reset();
        render_ << statement.row;
        render_.parse();

        std::string text = head;
        std::vector<std::size_t> batch;
        auto sendBatch = [&] {
            if (batch.empty())
                return;
            if (batch.size() == 1) {
                InsertAlone(batch.front());
            } else {
                query_.reset();
                query_ << text;
                loaded_ = nullptr;
                const mysqlpp::SimpleResult result = query_.execute();
                if (result.rows() > 0) {
                    for (const std::size_t row : batch)
                        events_[row].inserted = true;
                } else {
                    // The failed statement was rolled back on its own; now find out which
                    // rows the server rejects.
                    for (const std::size_t row : batch)
                        InsertAlone(row);
                }
            }
            batch.clear();
            text = head;
        };
        for (const std::size_t row : rows) {
            const std::string values = render_.str(pending_[row].values);
            if (!batch.empty() && (batch.size() >= kMaxRowsPerStatement ||
                                   text.size() + values.size() + 1 > statementLimit_))
                sendBatch();
            if (!batch.empty())
                text += ',';
            text += values;
            batch.push_back(row);
        }
        sendBatch();

        query_.reset();
        query_ << "COMMIT";
        loaded_ = nullptr;
        query_.execute();
        const std::string commitError = query_.error();
        if (!commitError.empty()) {
            // The rows of this table did not stay: say so for each of them.
            for (const std::size_t row : rows) {
                if (events_[row].inserted) {
                    events_[row].inserted = false;
                    events_[row].error = commitError;
                }
            }
        }
    }

    std::string HeadFor(const InsertRequest& request) const
    {
        std::string head = request.statement->head;
        const std::string prefix = PrefixOf(request);
        const std::size_t at = head.find("%0");
        if (at != std::string::npos)
            head.replace(at, 2, prefix);
        return head;
    }

    void InsertAlone(std::size_t row)
    {
        Outcome& outcome = events_[row];
        outcome.inserted = InsertSingleRow(query_, loaded_, pending_[row], outcome.error);
    }

    mysqlpp::Query& query_;
    mysqlpp::Query render_;
    InsertOutcomes& outcomes_;
    std::size_t statementLimit_ = kTargetStatementBytes;
    std::vector<InsertRequest> pending_;
    std::vector<Outcome> events_;
    std::map<TargetTable, bool> transactional_;
    const sql::InsertTemplate* loaded_ = nullptr;
};

} // namespace

std::unique_ptr<InsertChannel> MakeBatchedChannel(mysqlpp::Connection& connection,
                                                  mysqlpp::Query& query, InsertOutcomes& outcomes)
{
    return std::make_unique<BatchedChannel>(connection, query, outcomes);
}

} // namespace larchway
