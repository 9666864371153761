#include "engine/base/TextFormat.h"
#include "engine/connect/ClientThread.h"
#include "engine/connect/SessionBudget.h"
#include "engine/insert/BuilderThread.h"
#include "engine/insert/InsertChannel.h"
#include "engine/insert/WriteConnections.h"
#include "engine/insert/WritePhaseErrors.h"
#include "engine/model/LogMessages.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <exception>
#include <future>
#include <map>
#include <mysqld_error.h>
#include <vector>

namespace larchway {

namespace {

// About 256 KB or 1,000 rows per statement; never more than the server accepts. Larger ones
// were no faster, and every session holds one, its next one and the library's buffer for it.
constexpr std::size_t kTargetStatementBytes = 256 * 1024;
constexpr std::size_t kMaxRowsPerStatement = 1000;
// Room for the statement head and the protocol's own bytes; at most a quarter of a small limit.
constexpr std::size_t kPacketReserve = 16 * 1024;
// How often one table is written again after the server undid its transaction.
constexpr int kTableAttempts = 3;
// A session writes a large table's rows in ranges of at least this many rows; a smaller table
// goes over one session, where the connections would cost more than they gain.
constexpr std::size_t kRowsPerSession = 1000;

/// A session that writes rows: the statements go to \a query, which escapes their values
/// too. While a table is written over several sessions, each has its own thread.
struct Lane
{
    explicit Lane(mysqlpp::Query& sending) : query(sending) {}
    mysqlpp::Query& query;
    /// Set while the lane is one of several: another lane or the run wants them all to stop.
    const std::atomic<bool>* stop = nullptr;
    /// Makes the values of the next statement's rows while the session sends the current one.
    BuilderThread builder;
};

/// Another lane stopped the phase: this one undoes its open transaction and leaves quietly.
struct LaneStopped : std::exception
{
};

/// A further session of the write phase, with its own query objects.
struct Session
{
    explicit Session(std::unique_ptr<mysqlpp::Connection> opened)
        : connection(std::move(opened)), query(connection->query()), lane(query)
    {
    }
    std::unique_ptr<mysqlpp::Connection> connection;
    mysqlpp::Query query;
    Lane lane;
};

class BatchedChannel final : public InsertChannel
{
public:
    BatchedChannel(mysqlpp::Connection& connection, mysqlpp::Connection* quoting,
                   mysqlpp::Query& query, const std::string& prefix, InsertOutcomes& outcomes,
                   bool outerTransaction, OpenSession openSession)
        : query_(query), render_(quoting ? quoting->query() : connection.query()), main_(query_),
          outcomes_(outcomes), packetLimit_(MaxAllowedPacket(query)), prefix_(prefix),
          outerTransaction_(outerTransaction), openSession_(std::move(openSession))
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
                request.values = InsertValues();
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
    struct RowEvent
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
    }

    /// Before each statement: the run may have been interrupted, or, with several lanes,
    /// another lane may have stopped.
    void CheckPoint(const Lane& lane)
    {
        if (lane.stop == nullptr)
            outcomes_.CheckPoint();
        else if (lane.stop->load())
            throw LaneStopped{};
    }

    /// After a failed statement inside a table's transaction: true when the server undid
    /// the whole transaction (a deadlock, a lock wait timeout with rollback on timeout).
    bool TransactionRolledBack(Lane& lane)
    {
        mysqlpp::Query& query = lane.query;
        const unsigned int errnum = static_cast<unsigned int>(query.errnum());
        StopIfPhaseEnds(query);
        // A deadlock always undoes the transaction; a lock wait timeout only when the
        // server is set to roll back on timeout, which the open transaction tells.
        if (errnum == ER_LOCK_DEADLOCK)
            return true;
        return NoTransactionOpen(query);
    }

    bool Transactional(const InsertRequest& request)
    {
        const auto known = transactional_.find(request.table);
        if (known != transactional_.end())
            return known->second;
        const bool transactional =
            TableIsTransactional(query_, prefix_ + TargetTableName(request.table));
        transactional_[request.table] = transactional;
        return transactional;
    }

    /// The row part of the request's statement, filled with its values.
    std::string Render(InsertRequest& request)
    {
        std::string text;
        request.values.AppendRow(text, *request.statement, render_);
        return text;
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
                InsertAlone(main_, row);
            }
            return;
        }
        std::vector<std::size_t> free = rows;
        const std::vector<std::size_t> ordered = TakeOrderedRows(free);
        const std::size_t sessions = SessionsFor(free);
        if (sessions <= 1) {
            WriteWithAttempts(main_, rows);
            return;
        }
        // The rows whose slug may be taken settle it in their order, as on one session, before
        // any other row of the table is there; those cannot meet them.
        if (!ordered.empty()) {
            WriteWithAttempts(main_, ordered);
            outcomes_.CheckPoint();
        }
        if (!WriteOnSeveralSessions(free, sessions))
            WriteWithAttempts(main_, free);
    }

    bool MayUseSeveralSessions(std::size_t rows) const override
    {
        return !outerTransaction_ && openSession_ && rows >= 2 * kRowsPerSession;
    }

    /// How many sessions \a rows should be written over: several only for a large table in
    /// the new tables, where nobody else writes, and whose rows do not depend on the order in
    /// which the server takes them (no retry that looks at the rows already there).
    std::size_t SessionsFor(const std::vector<std::size_t>& rows)
    {
        if (!MayUseSeveralSessions(rows.size()))
            return 1;
        const TargetTable table = pending_[rows.front()].table;
        if (table != TargetTable::Comments && table != TargetTable::Relationships &&
            table != TargetTable::Contents)
            return 1;
        if (sessionBudget_ == 0)
            sessionBudget_ = SessionBudget(query_);
        return std::min(sessionBudget_, rows.size() / kRowsPerSession);
    }

    /// The rows whose retry may be needed, which go first on the run's own session in their
    /// order; the others are left in \a rows.
    std::vector<std::size_t> TakeOrderedRows(std::vector<std::size_t>& rows) const
    {
        std::vector<std::size_t> ordered;
        std::vector<std::size_t> free;
        for (const std::size_t row : rows) {
            const InsertRequest& request = pending_[row];
            (request.retry != nullptr && !request.anyOrder ? ordered : free).push_back(row);
        }
        rows = std::move(free);
        return ordered;
    }

    /// Writes the rows in \a sessions key ranges at once, each in a transaction of its own on
    /// its own session, the run's own one among them. False, with nothing sent, when the
    /// server allowed no further session.
    bool WriteOnSeveralSessions(const std::vector<std::size_t>& rows, std::size_t sessions)
    {
        // The sessions stay open for the next large table, until the server refused one.
        if (further_.size() + 1 < sessions && !sessionRefused_) {
            const std::size_t wanted = sessions - 1 - further_.size();
            std::vector<std::unique_ptr<mysqlpp::Connection>> opened =
                OpenWriteConnections(openSession_, wanted);
            sessionRefused_ = opened.size() < wanted;
            for (std::unique_ptr<mysqlpp::Connection>& connection : opened)
                further_.push_back(std::make_unique<Session>(std::move(connection)));
        }
        if (further_.empty())
            return false;
        std::vector<Lane*> lanes{&main_};
        for (std::size_t i = 0; i + 1 < sessions && i < further_.size(); ++i)
            lanes.push_back(&further_[i]->lane);

        std::atomic<bool> stop{false};
        for (Lane* lane : lanes)
            lane->stop = &stop;
        // Contiguous ranges of the submission order, which is the source's key order.
        std::vector<std::future<void>> running;
        const std::size_t count = lanes.size();
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t from = rows.size() * i / count;
            const std::size_t to = rows.size() * (i + 1) / count;
            std::vector<std::size_t> range(rows.begin() + static_cast<std::ptrdiff_t>(from),
                                           rows.begin() + static_cast<std::ptrdiff_t>(to));
            Lane* lane = lanes[i];
            running.push_back(StartClientThread([this, lane, &stop, range = std::move(range)] {
                try {
                    WriteWithAttempts(*lane, range);
                } catch (const LaneStopped&) {
                    RollBackQuietly(*lane);
                } catch (...) {
                    stop = true;
                    RollBackQuietly(*lane);
                    throw;
                }
            }));
        }
        // This thread only watches for an interruption of the run until every lane is done.
        std::exception_ptr failure;
        for (std::future<void>& lane : running) {
            while (lane.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
                if (failure)
                    continue;
                try {
                    outcomes_.CheckPoint();
                } catch (...) {
                    failure = std::current_exception();
                    stop = true;
                }
            }
        }
        for (std::future<void>& lane : running) {
            try {
                lane.get();
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
        }
        // The further sessions stay open for the next table: none may point at this stop.
        for (Lane* lane : lanes)
            lane->stop = nullptr;
        if (failure)
            std::rethrow_exception(failure);
        return true;
    }

    /// Ends the lane's open transaction, if any, so that no lock of it outlives the lane:
    /// the new tables may have to be dropped next.
    static void RollBackQuietly(Lane& lane)
    {
        lane.query.reset();
        lane.query << sql::kRollback;
        lane.query.execute();
        lane.query.reset();
    }

    /// Writes rows of one table on one lane, in one transaction.
    void WriteWithAttempts(Lane& lane, const std::vector<std::size_t>& rows)
    {
        // When the server undoes the transaction, none of the rows so far are in the target:
        // start again, and after the last attempt fail every row.
        for (int attempt = 1;; ++attempt) {
            for (const std::size_t row : rows)
                events_[row] = RowEvent{};
            std::string undone;
            if (WriteInTransaction(lane, rows, undone))
                return;
            // Inside the whole phase's transaction, everything before this table went too.
            if (outerTransaction_)
                throw WholeTransactionUndone(undone);
            for (const std::size_t row : rows)
                events_[row] = RowEvent{false, undone};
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

    /// The rows of the next statement, with the values of those not rendered yet.
    struct Batch
    {
        std::vector<std::size_t> rows;
        std::vector<InsertValues> values; ///< one per row; empty for a rendered row
    };

    /// The rows from \a rows[from] on that fit into one statement after \a head, with their
    /// values made. Runs on the lane's builder: what it reads is the snapshot's, the URL
    /// rewrites count with atomics, and it touches only the requests it takes.
    Batch PrepareBatch(const std::vector<std::size_t>& rows, std::size_t from,
                       std::size_t headBytes)
    {
        Batch batch;
        std::size_t bytes = headBytes;
        for (std::size_t i = from; i < rows.size(); ++i) {
            InsertRequest& request = pending_[rows[i]];
            InsertValues values;
            std::size_t size = request.renderedRow.size();
            if (request.renderedRow.empty()) {
                FillValues(request);
                values = TakeValues(request);
                size = values.RowBound(*request.statement);
            }
            // A row that does not fit keeps its values for the next statement.
            if (!batch.rows.empty() &&
                (batch.rows.size() >= kMaxRowsPerStatement || bytes + size + 1 > statementLimit_)) {
                if (request.renderedRow.empty())
                    KeepValues(request, std::move(values));
                break;
            }
            bytes += size + 1;
            batch.rows.push_back(rows[i]);
            batch.values.push_back(std::move(values));
        }
        return batch;
    }

    /// The statement of \a batch, its values escaped by the lane's own connection.
    Statement Assemble(Lane& lane, Batch& batch, const std::string& head)
    {
        Statement statement{head, std::move(batch.rows)};
        for (std::size_t k = 0; k < statement.rows.size(); ++k) {
            if (k > 0)
                statement.text += ',';
            const InsertRequest& request = pending_[statement.rows[k]];
            if (!request.renderedRow.empty())
                statement.text += request.renderedRow;
            else
                batch.values[k].AppendRow(statement.text, *request.statement, lane.query);
        }
        batch.values.clear();
        return statement;
    }

    /// One attempt at a transactional table's rows. Returns false, with the server's error
    /// in \a undone, when the server rolled the transaction back.
    bool WriteInTransaction(Lane& lane, const std::vector<std::size_t>& rows, std::string& undone)
    {
        if (!outerTransaction_)
            RunInWritePhase(lane.query, sql::kStartTransaction);
        bool rolledBack = false;
        const std::string head = HeadFor(pending_[rows.front()]);
        // The lane's builder makes the next statement's values while the server executes the
        // current one. It stops before this thread sends a row alone or reports, which touch
        // what it reads.
        std::future<void> next;
        Batch nextBatch;
        auto waitForNext = [&next] {
            if (next.valid())
                next.wait();
        };
        auto startNext = [&](std::size_t from) {
            next = lane.builder.Run([this, &rows, from, &nextBatch, &head] {
                nextBatch = PrepareBatch(rows, from, head.size());
            });
        };
        auto takeNext = [&] {
            std::future<void> done = std::move(next);
            done.get();
            return std::move(nextBatch);
        };

        // Sends one row alone; false when that undid the transaction.
        auto alone = [&](std::size_t row) {
            waitForNext();
            CheckPoint(lane);
            if (InsertAlone(lane, row) || !TransactionRolledBack(lane))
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
            CheckPoint(lane);
            lane.query.reset();
            const mysqlpp::SimpleResult result =
                lane.query.execute(statement.text.data(), statement.text.size());
            if (result.rows() > 0) {
                for (const std::size_t row : statement.rows)
                    events_[row].inserted = true;
                return;
            }
            const std::string error = lane.query.error();
            if (TransactionRolledBack(lane)) {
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

        startNext(0);
        Batch current = takeNext();
        std::size_t sent = 0;
        while (!current.rows.empty() && !rolledBack) {
            sent += current.rows.size();
            const Statement statement = Assemble(lane, current, head);
            if (sent < rows.size())
                startNext(sent);
            try {
                send(statement);
            } catch (...) {
                // The builder reads the rows that a stop goes on to report.
                waitForNext();
                throw;
            }
            current = next.valid() ? takeNext() : Batch{};
        }
        if (rolledBack)
            return false;
        if (outerTransaction_)
            return true;

        RunInWritePhase(lane.query, sql::kCommit);
        // A commit that fails keeps none of the table's rows.
        undone = lane.query.error();
        return undone.empty();
    }

    std::string HeadFor(const InsertRequest& request) const
    {
        return HeadWithPrefix(*request.statement, prefix_);
    }

    bool InsertAlone(Lane& lane, std::size_t row)
    {
        RowEvent& outcome = events_[row];
        InsertRequest& request = pending_[row];
        if (request.renderedRow.empty()) {
            // Made on the lane's own thread: what it reads is the snapshot's, and the URL
            // rewrites count with atomics.
            FillValues(request);
            Record(outcome, InsertSingleRow(lane.query, request, prefix_, packetLimit_));
        } else {
            Record(outcome, InsertText(lane, HeadFor(request) + request.renderedRow));
        }
        return outcome.inserted;
    }

    static void Record(RowEvent& outcome, const Outcome<>& sent)
    {
        outcome.inserted = sent.Ok();
        if (!sent)
            outcome.error = sent.Error();
    }

    /// Sends one rendered single-row statement, as InsertSingleRow sends a row's values.
    Outcome<> InsertText(Lane& lane, const std::string& text)
    {
        // The command byte goes into the same packet.
        if (text.size() + 1 > packetLimit_)
            return Fail(FormatText(message::kRowAbovePacketLimit,
                                   {std::to_string(text.size()), std::to_string(packetLimit_)}));
        lane.query.reset();
        if (lane.query.execute(text.data(), text.size()).rows() > 0)
            return {};
        StopIfPhaseEnds(lane.query);
        return Fail(std::string(lane.query.error()));
    }

    mysqlpp::Query& query_;
    mysqlpp::Query render_;
    Lane main_; ///< the run's own session
    InsertOutcomes& outcomes_;
    std::size_t packetLimit_;
    const std::string prefix_;
    const bool outerTransaction_;
    const OpenSession openSession_;
    std::size_t sessionBudget_ = 0; ///< asked of the server when first needed
    /// Further sessions, opened for the first large table and kept for the others.
    std::vector<std::unique_ptr<Session>> further_;
    bool sessionRefused_ = false; ///< the server refused a further session: no more are asked
    std::size_t statementLimit_ = kTargetStatementBytes;
    /// A deque, since a table's rows can be many: it grows without moving them, so that no
    /// second copy of the whole list ever exists.
    std::deque<InsertRequest> pending_;
    std::vector<RowEvent> events_;
    std::map<TargetTable, bool> transactional_;
};

} // namespace

std::unique_ptr<InsertChannel> MakeBatchedChannel(mysqlpp::Connection& connection,
                                                  mysqlpp::Connection* quoting,
                                                  mysqlpp::Query& query, const std::string& prefix,
                                                  InsertOutcomes& outcomes, bool outerTransaction,
                                                  OpenSession openSession)
{
    return std::make_unique<BatchedChannel>(connection, quoting, query, prefix, outcomes,
                                            outerTransaction, std::move(openSession));
}

} // namespace larchway
