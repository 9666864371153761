#include "engine/ClientThread.h"
#include "engine/InsertChannel.h"
#include "engine/TextFormat.h"
#include "engine/WritePhaseErrors.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <future>
#include <map>
#include <mysqld_error.h>
#include <vector>

namespace larchway {

namespace {

// About 1 MB or 1,000 rows per statement; never more than the server accepts.
constexpr std::size_t kTargetStatementBytes = 1024 * 1024;
constexpr std::size_t kMaxRowsPerStatement = 1000;
// Room for the statement head and the protocol's own bytes; at most a quarter of a small limit.
constexpr std::size_t kPacketReserve = 16 * 1024;
// How often one table is written again after the server undid its transaction.
constexpr int kTableAttempts = 3;

class BatchedChannel final : public InsertChannel
{
public:
    BatchedChannel(mysqlpp::Connection& connection, mysqlpp::Connection* quoting,
                   mysqlpp::Query& query, const std::string& prefix, InsertOutcomes& outcomes,
                   bool outerTransaction)
        : query_(query), render_(quoting ? quoting->query() : connection.query()),
          quoting_(quoting != nullptr), outcomes_(outcomes), packetLimit_(MaxAllowedPacket(query)),
          prefix_(prefix), outerTransaction_(outerTransaction)
    {
        // Whatever the server's limit, a statement of several rows stays below it; a row
        // that cannot fit alone is then a failure of its own (InsertText).
        const std::size_t reserve = std::min(kPacketReserve, packetLimit_ / 4);
        statementLimit_ = std::min(kTargetStatementBytes, packetLimit_ - reserve);
    }

    /// Keeps the row as its SQL text, one block instead of a library value per column, so
    /// that a whole table's pending rows cost about their bytes. A row whose values are made
    /// when it is sent waits without them.
    void Submit(InsertRequest request) override
    {
        if (request.skipLine.empty()) {
            if (request.lazyValues == nullptr) {
                request.renderedRow = Render(request);
                request.values = mysqlpp::SQLQueryParms();
            }
        }
        pending_.push_back(std::move(request));
    }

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
        std::vector<const sql::InsertTemplate*> done;
        const sql::InsertTemplate* writing = nullptr;
        try {
            for (const sql::InsertTemplate* statement : statements) {
                writing = statement;
                std::vector<std::size_t> rows;
                for (std::size_t i = 0; i < pending_.size(); ++i) {
                    if (pending_[i].statement == statement && pending_[i].skipLine.empty())
                        rows.push_back(i);
                }
                const auto start = std::chrono::steady_clock::now();
                WriteTable(rows);
                outcomes_.AddTime(
                    pending_[rows.front()].table,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                        .count());
                done.push_back(statement);
            }
        } catch (const WritePhaseStop&) {
            // The tables already committed stay; the open one went with its transaction,
            // unless it has none: then the rows it took stay too, and are reported.
            Report(done, writing != nullptr && !KnownTransactional(*writing) ? writing : nullptr);
            throw;
        }
        Report(statements);
    }

private:
    struct Outcome
    {
        bool inserted = false;
        std::string error;
    };

    /// Whether the table of the rows that use \a statement was found to have transactions;
    /// true when it was never asked.
    bool KnownTransactional(const sql::InsertTemplate& statement) const
    {
        for (const InsertRequest& request : pending_) {
            if (request.statement != &statement)
                continue;
            const auto known = transactional_.find(request.table);
            return known == transactional_.end() || known->second;
        }
        return true;
    }

    /// Reports the outcomes of the rows that use one of \a statements and of the skipped
    /// rows, in submission order, then forgets every pending row. Of the rows that use
    /// \a partial (a table without transactions the phase stopped in), those sent so far.
    void Report(const std::vector<const sql::InsertTemplate*>& statements,
                const sql::InsertTemplate* partial = nullptr)
    {
        for (std::size_t i = 0; i < pending_.size(); ++i) {
            const InsertRequest& request = pending_[i];
            if (!request.skipLine.empty())
                outcomes_.Skipped(request);
            else if (partial != nullptr && request.statement == partial) {
                if (events_[i].inserted)
                    outcomes_.Succeeded(request);
                else if (!events_[i].error.empty())
                    outcomes_.Failed(request, events_[i].error);
            } else if (std::find(statements.begin(), statements.end(), request.statement) ==
                       statements.end())
                continue;
            else if (events_[i].inserted)
                outcomes_.Succeeded(request);
            else
                outcomes_.Failed(request, events_[i].error);
        }
        pending_.clear();
        loaded_ = nullptr;
    }

    void Execute(const std::string& statement)
    {
        query_.reset();
        query_ << statement;
        query_.execute();
        loaded_ = nullptr;
        StopIfPhaseEnds(query_);
    }

    /// After a failed statement inside a table's transaction: true when the server undid
    /// the whole transaction (a deadlock, a lock wait timeout with rollback on timeout).
    bool TransactionRolledBack()
    {
        const unsigned int errnum = static_cast<unsigned int>(query_.errnum());
        StopIfPhaseEnds(query_);
        // A deadlock always undoes the transaction; a lock wait timeout only when the
        // server is set to roll back on timeout, which the open transaction tells.
        if (errnum == ER_LOCK_DEADLOCK)
            return true;
        query_.reset();
        query_ << sql::kSelectInTransaction;
        loaded_ = nullptr;
        const mysqlpp::StoreQueryResult open = query_.store();
        StopIfPhaseEnds(query_);
        return open.num_rows() > 0 && open[0][0].compare("0") == 0;
    }

    bool Transactional(const InsertRequest& request)
    {
        const auto known = transactional_.find(request.table);
        if (known != transactional_.end())
            return known->second;
        query_.reset();
        query_ << sql::kSelectTableTransactional;
        query_.parse();
        const std::string name = prefix_ + TargetTableName(request.table);
        mysqlpp::SQLQueryParms parameters;
        parameters << name;
        const mysqlpp::StoreQueryResult answer = query_.store(parameters);
        loaded_ = nullptr;
        StopIfPhaseEnds(query_);
        const bool transactional = answer.num_rows() > 0 && answer[0][0].compare("YES") == 0;
        transactional_[request.table] = transactional;
        return transactional;
    }

    /// The row part of the request's statement, filled with its values.
    std::string Render(InsertRequest& request)
    {
        if (rendering_ != request.statement) {
            render_.reset();
            render_ << request.statement->row;
            render_.parse();
            rendering_ = request.statement;
        }
        return render_.str(request.values);
    }

    /// The row part as SQL text; valid until the next call.
    const std::string& RowText(InsertRequest& request)
    {
        if (!request.renderedRow.empty())
            return request.renderedRow;
        FillValues(request);
        rowText_ = Render(request);
        DropValues(request);
        return rowText_;
    }

    /// Writes rows that all use one statement, and so go to one table.
    void WriteTable(const std::vector<std::size_t>& rows)
    {
        if (rows.empty())
            return;
        // A multi-row statement on a table without transactions keeps the rows before a
        // rejected one, which a retry could not tell apart: such tables go row by row.
        if (!Transactional(pending_[rows.front()])) {
            for (const std::size_t row : rows) {
                outcomes_.CheckPoint();
                InsertAlone(row);
            }
            return;
        }
        // When the server undoes the transaction, none of the table's rows so far are in the
        // target: start the table again, and after the last attempt fail every row.
        for (int attempt = 1;; ++attempt) {
            for (const std::size_t row : rows)
                events_[row] = Outcome{};
            std::string undone;
            if (WriteInTransaction(rows, undone))
                return;
            // Inside the whole phase's transaction, everything before this table went too.
            if (outerTransaction_)
                throw WholeTransactionUndone(undone);
            for (const std::size_t row : rows)
                events_[row] = Outcome{false, undone};
            if (attempt == kTableAttempts)
                return;
        }
    }

    /// One multi-row statement: its text and the rows it holds.
    struct Statement
    {
        std::string text;
        std::vector<std::size_t> rows;
    };

    /// The statement of the rows from \a rows[from] on that fit into one.
    Statement BuildStatement(const std::vector<std::size_t>& rows, std::size_t from,
                             const std::string& head)
    {
        Statement statement{head, {}};
        for (std::size_t i = from; i < rows.size(); ++i) {
            const std::string& values = RowText(pending_[rows[i]]);
            if (!statement.rows.empty() &&
                (statement.rows.size() >= kMaxRowsPerStatement ||
                 statement.text.size() + values.size() + 1 > statementLimit_))
                break;
            if (!statement.rows.empty())
                statement.text += ',';
            statement.text += values;
            statement.rows.push_back(rows[i]);
        }
        return statement;
    }

    /// One attempt at a transactional table's rows. Returns false, with the server's error
    /// in \a undone, when the server rolled the transaction back.
    bool WriteInTransaction(const std::vector<std::size_t>& rows, std::string& undone)
    {
        if (!outerTransaction_)
            Execute(sql::kStartTransaction);
        bool rolledBack = false;
        const std::string head = HeadFor(pending_[rows.front()]);
        // With a connection of its own for quoting, the next statement is built while the
        // server executes the current one. Only statement building runs there: it stops
        // before this thread sends a row alone or reports, which touch what it reads.
        std::future<Statement> next;
        auto waitForNext = [&next] {
            if (next.valid())
                next.wait();
        };

        // Sends one row alone; false when that undid the transaction.
        auto alone = [&](std::size_t row) {
            waitForNext();
            outcomes_.CheckPoint();
            if (InsertAlone(row) || !TransactionRolledBack())
                return true;
            undone = events_[row].error;
            rolledBack = true;
            return false;
        };
        auto send = [&](const Statement& statement) {
            if (statement.rows.size() == 1) {
                alone(statement.rows.front());
                return;
            }
            outcomes_.CheckPoint();
            query_.reset();
            loaded_ = nullptr;
            const mysqlpp::SimpleResult result =
                query_.execute(statement.text.data(), statement.text.size());
            if (result.rows() > 0) {
                for (const std::size_t row : statement.rows)
                    events_[row].inserted = true;
                return;
            }
            const std::string error = query_.error();
            if (TransactionRolledBack()) {
                undone = error;
                rolledBack = true;
                return;
            }
            // The failed statement was rolled back on its own; now find out which rows the
            // server rejects.
            for (const std::size_t row : statement.rows) {
                if (!alone(row))
                    break;
            }
        };

        Statement current = BuildStatement(rows, 0, head);
        std::size_t sent = 0;
        while (!current.rows.empty() && !rolledBack) {
            sent += current.rows.size();
            if (quoting_ && sent < rows.size())
                next = StartClientThread(
                    [this, &rows, sent, &head] { return BuildStatement(rows, sent, head); });
            send(current);
            if (next.valid())
                current = next.get();
            else if (sent < rows.size() && !rolledBack)
                current = BuildStatement(rows, sent, head);
            else
                current = Statement{};
        }
        if (rolledBack)
            return false;
        if (outerTransaction_)
            return true;

        Execute(sql::kCommit);
        // A commit that fails keeps none of the table's rows.
        undone = query_.error();
        return undone.empty();
    }

    std::string HeadFor(const InsertRequest& request) const
    {
        return HeadWithPrefix(*request.statement, prefix_);
    }

    bool InsertAlone(std::size_t row)
    {
        Outcome& outcome = events_[row];
        InsertRequest& request = pending_[row];
        if (request.renderedRow.empty())
            outcome.inserted =
                InsertSingleRow(query_, loaded_, request, prefix_, packetLimit_, outcome.error);
        else
            outcome.inserted = InsertText(HeadFor(request) + request.renderedRow, outcome.error);
        return outcome.inserted;
    }

    /// Sends one rendered single-row statement, as InsertSingleRow sends a row's values.
    bool InsertText(const std::string& text, std::string& error)
    {
        // The command byte goes into the same packet.
        if (text.size() + 1 > packetLimit_) {
            error = FormatText(sql::kRowAbovePacketLimit,
                               {std::to_string(text.size()), std::to_string(packetLimit_)});
            return false;
        }
        query_.reset();
        loaded_ = nullptr;
        if (query_.execute(text.data(), text.size()).rows() > 0)
            return true;
        StopIfPhaseEnds(query_);
        error = query_.error();
        return false;
    }

    mysqlpp::Query& query_;
    mysqlpp::Query render_;
    const bool quoting_; ///< render_ quotes on a connection of its own
    InsertOutcomes& outcomes_;
    std::size_t packetLimit_;
    const std::string prefix_;
    const bool outerTransaction_;
    std::size_t statementLimit_ = kTargetStatementBytes;
    const sql::InsertTemplate* rendering_ = nullptr; ///< the row template render_ holds
    std::string rowText_;
    /// A deque, since a table's rows can be many: it grows without moving them, so that no
    /// second copy of the whole list ever exists.
    std::deque<InsertRequest> pending_;
    std::vector<Outcome> events_;
    std::map<TargetTable, bool> transactional_;
    const sql::InsertTemplate* loaded_ = nullptr;
};

} // namespace

std::unique_ptr<InsertChannel> MakeBatchedChannel(mysqlpp::Connection& connection,
                                                  mysqlpp::Connection* quoting,
                                                  mysqlpp::Query& query, const std::string& prefix,
                                                  InsertOutcomes& outcomes, bool outerTransaction)
{
    return std::make_unique<BatchedChannel>(connection, quoting, query, prefix, outcomes,
                                            outerTransaction);
}

} // namespace larchway
