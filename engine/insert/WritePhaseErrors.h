#pragma once

#include "engine/model/WriteReport.h"

#include <exception>
#include <string>
#include <utility>

namespace mysqlpp {
class Query;
}

namespace larchway {

/// What a failed target statement means for the rest of the write phase.
enum class ErrorKind
{
    RowRejected,           ///< this row or statement only; the next one may work
    TransactionRolledBack, ///< the server undid the whole open transaction (deadlock, lock wait)
    EndsWritePhase,        ///< no later statement can work: connection lost, disk full, ...
};

ErrorKind ClassifyServerError(unsigned int errnum);

/// Thrown inside the write phase when it cannot go on; caught by the writer, which logs
/// one line and reports the rows that were not written.
struct WritePhaseStop : std::exception
{
    WritePhaseStop(StopCause why, std::string text) : cause(why), serverText(std::move(text)) {}
    const char* what() const noexcept override { return serverText.c_str(); }

    StopCause cause;
    std::string serverText; ///< empty for an interruption
};

/// Thrown when the server undid the transaction that holds the whole write phase (a deadlock,
/// a lock wait timeout): nothing of the phase is in the target, and it may start again.
struct WholeTransactionUndone : std::exception
{
    explicit WholeTransactionUndone(std::string text) : serverText(std::move(text)) {}
    const char* what() const noexcept override { return serverText.c_str(); }

    std::string serverText;
};

/// Throws WritePhaseStop when the query's last error is one that ends the write phase.
void StopIfPhaseEnds(const mysqlpp::Query& query);

/// Runs one statement inside the write phase: throws WritePhaseStop when its error ends the
/// phase, else tells whether the server took it (its error stays on \a query).
bool RunInWritePhase(mysqlpp::Query& query, const std::string& statement);

/// What happened, for the log line and the message: "与目标数据库的连接已断开" and so on.
const char* StopCauseText(StopCause cause);

} // namespace larchway
