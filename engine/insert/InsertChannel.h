#pragma once

#include "engine/base/Outcome.h"
#include "engine/base/Statements.h"
#include "engine/insert/InsertValues.h"
#include "engine/insert/WriteConnections.h"
#include "engine/model/RowFacts.h"
#include "engine/model/WriteReport.h"

#include <memory>
#include <mysql++/mysql++.h>
#include <string>

namespace larchway {

/// One row for the target, with everything needed to send it and to log its failure.
struct InsertRequest
{
    const sql::InsertTemplate* statement = nullptr;
    TargetTable table = TargetTable::Metas;
    const char* failureFormat = nullptr;
    InsertValues values;  ///< by the statement's slots; see lazyValues
    std::string postId;   ///< content and comment rows: the post that this insert writes or is on
    std::string skipLine; ///< when set, the row is not sent and this line is logged
    RowFacts facts;
    RowRetry* retry = nullptr; ///< asked after each rejected single-row try; needs lazyValues
    /// With a retry: known not to need it whatever order its table's rows are sent in, so that
    /// it may go on any session; the other rows with a retry go first, in their order.
    bool anyOrder = false;
    /// When set, the values exist only while the row is being sent.
    RowValues* lazyValues = nullptr;
    std::size_t sourceRow = 0; ///< with lazyValues: the source row the values come from
    bool filledBefore = false; ///< with lazyValues: the values were made at least once
    bool valuesFilled = false; ///< with lazyValues: the values are there now
    /// The batched channel's copy of the row part as SQL text, made when a row without
    /// lazyValues is submitted; its values are then dropped.
    std::string renderedRow;
};

/// Makes a lazily built request's values, unless it holds them already.
void FillValues(InsertRequest& request);
/// Drops a lazily built request's values again.
void DropValues(InsertRequest& request);
/// Hands over a lazily built request's values, which it then no longer holds.
InsertValues TakeValues(InsertRequest& request);
/// Gives back values that TakeValues handed over and were not sent, so that FillValues need
/// not make them again.
void KeepValues(InsertRequest& request, InsertValues values);

/// Told about every request, in the order the requests were submitted.
class InsertOutcomes
{
public:
    virtual ~InsertOutcomes() = default;
    virtual void Succeeded(const InsertRequest& request) = 0;
    virtual void Failed(const InsertRequest& request, const std::string& error) = 0;
    virtual void Skipped(const InsertRequest& request) = 0;
    virtual void AddTime(TargetTable table, double seconds) = 0;
    /// Called before each statement; throws WritePhaseStop when the run was interrupted.
    virtual void CheckPoint() {}
};

/// How rows travel to the server. Whatever the channel, every request's outcome reaches
/// InsertOutcomes in submission order by the end of Flush(). An error that ends the write
/// phase (see WritePhaseErrors.h) leaves Submit or Flush as WritePhaseStop; the requests whose
/// outcome was not reported by then are not in the target.
class InsertChannel
{
public:
    virtual ~InsertChannel() = default;
    virtual void Submit(InsertRequest request) = 0;
    /// Sends what is pending and reports its outcomes; afterwards the query object may be
    /// used for other statements.
    virtual void Flush() = 0;
    /// Whether a table of \a rows rows may go over several sessions, so that knowing which
    /// rows may go in any order (InsertRequest::anyOrder) pays.
    virtual bool MayUseSeveralSessions(std::size_t rows) const
    {
        (void)rows;
        return false;
    }
};

/// One statement per row, in autocommit, as each row is submitted, into the tables behind
/// \a prefix (the request's own %0 value names the tables only in log lines). Inside
/// \a outerTransaction, a row that made the server undo it leaves as WholeTransactionUndone.
std::unique_ptr<InsertChannel> MakeRowByRowChannel(mysqlpp::Query& query, const std::string& prefix,
                                                   InsertOutcomes& outcomes,
                                                   bool outerTransaction = false);

/// Multi-row statements, one transaction per table on transactional tables; a statement
/// that fails is retried row by row so that exactly the rejected rows fail, and a table
/// whose transaction the server undid (a deadlock) is written again from its start. Each
/// session has one builder thread for the channel's life, which makes the values of the next
/// statement's rows while the server executes the current one; the session's own connection
/// escapes them into the statement. \a quoting, a second connection to the same server with
/// the same character set that runs no statement, escapes the rows rendered as they are
/// submitted. Rows go into the tables behind \a prefix. Inside \a outerTransaction (the whole write
/// phase as one) no table gets a transaction of its own, and a transaction the server undid
/// leaves as WholeTransactionUndone. Given \a openSession, outside an outer transaction, a
/// large table whose rows do not depend on each other (comments, relationships) is written in
/// key ranges over several sessions at once, each in a transaction of its own; the outcomes
/// still come in submission order.
std::unique_ptr<InsertChannel>
MakeBatchedChannel(mysqlpp::Connection& connection, mysqlpp::Connection* quoting,
                   mysqlpp::Query& query, const std::string& prefix, InsertOutcomes& outcomes,
                   bool outerTransaction = false, OpenSession openSession = {});

/// Sends one row as a single-row statement, and again as long as the request's retry asks
/// for it, its values escaped by \a query's connection. Fails with the server's text when the
/// row was not inserted, or says that the statement is above \a packetLimit bytes (then it is
/// not sent: the server would drop the connection). Throws WritePhaseStop on an error that ends
/// the write phase. The row goes into the tables behind \a prefix.
Outcome<> InsertSingleRow(mysqlpp::Query& query, InsertRequest& request, const std::string& prefix,
                          std::size_t packetLimit);

/// The statement head with its %0 replaced by \a prefix, a checked identifier part.
std::string HeadWithPrefix(const sql::InsertTemplate& statement, const std::string& prefix);

/// The target's max_allowed_packet in bytes, or the server's default (16 MB) when it
/// cannot be read.
std::size_t MaxAllowedPacket(mysqlpp::Query& query);

/// Whether \a table (its full name) keeps its rows in transactions. Throws WritePhaseStop on an
/// error that ends the write phase.
bool TableIsTransactional(mysqlpp::Query& query, const std::string& table);

/// Whether the session has no transaction open: after an error, that the server undid it.
/// Throws WritePhaseStop on an error that ends the write phase.
bool NoTransactionOpen(mysqlpp::Query& query);

} // namespace larchway
