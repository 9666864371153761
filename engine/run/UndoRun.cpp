/*
 * Swaps a target's live tables with the replaced ones kept beside them and tells the operator the
 * result in one message. The public call only wraps the worker, so that an exception also comes
 * back as an outcome. The worker checks the settings before it connects, then takes the target
 * lock before it looks for replaced tables and gives it up once the swap has ended.
 */
#include "engine/run/UndoRun.h"

#include "engine/base/TablePrefix.h"
#include "engine/base/TextFormat.h"
#include "engine/connect/ServerConnection.h"
#include "engine/model/Messages.h"
#include "engine/target/ShadowTables.h"
#include "engine/target/TargetLock.h"

#include <exception>
#include <mysql++/mysql++.h>

namespace larchway {

namespace {

UndoOutcome Undo(const ConnectionSettings& target, const ConnectionTimeouts& timeouts)
{
    if (!IsValidTablePrefix(target.tablePrefix))
        return {false, FormatText(message::kBadPrefix, {message::kTargetSide, target.tablePrefix})};
    if (!IsValidPort(target.port))
        return {false,
                FormatText(message::kBadPort, {message::kTargetSide, std::to_string(target.port)})};
    // False turns MySQL++ exceptions off for this connection and the queries made from it, so a
    // failed statement shows in return values and error texts.
    mysqlpp::Connection connection(false);
    std::string refusal;
    if (!ConnectToServer(connection, target, message::kTargetSide, timeouts, refusal))
        return {false, refusal};
    // A run swaps under this lock, so neither ever sees the other's half.
    if (!TakeTargetLock(connection, target))
        return {false, FormatText(message::kUndoLocked, {target.database, target.tablePrefix})};
    mysqlpp::Query query = connection.query();
    UndoOutcome outcome;
    // Looked up only under the lock, so that a run cannot change the answer between this check and
    // the swap.
    if (!ReplacedTablesPresent(query, target.tablePrefix)) {
        outcome.message = FormatText(message::kNothingToUndo,
                                     {target.database, ReplacedTablePrefix(target.tablePrefix)});
    } else {
        const std::string error = SwapBackReplacedTables(query, target.tablePrefix);
        // The swap reports by text: an empty one means success, any other is passed on to the
        // operator.
        outcome.undone = error.empty();
        outcome.message =
            error.empty() ? FormatText(message::kUndone, {target.database, target.tablePrefix,
                                                          ReplacedTablePrefix(target.tablePrefix)})
                          : FormatText(message::kUndoFailed, {error});
    }
    ReleaseTargetLock(connection, target);
    return outcome;
}

} // namespace

UndoOutcome UndoLastRun(const ConnectionSettings& target, const ConnectionTimeouts& timeouts)
{
    // Exceptions from elsewhere, such as a failed allocation, end here as an outcome whose undone
    // is false.
    try {
        return Undo(target, timeouts);
    } catch (const std::exception& error) {
        return {false, FormatText(message::kUndoFailed, {error.what()})};
    }
}

} // namespace larchway
