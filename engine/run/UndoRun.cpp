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

Outcome<std::string> Undo(const ConnectionSettings& target, const ConnectionTimeouts& timeouts)
{
    if (!IsValidTablePrefix(target.tablePrefix))
        return Fail(FormatText(message::kBadPrefix, {message::kTargetSide, target.tablePrefix}));
    if (!IsValidPort(target.port))
        return Fail(
            FormatText(message::kBadPort, {message::kTargetSide, std::to_string(target.port)}));
    mysqlpp::Connection connection(false);
    if (const auto connected = ConnectToServer(connection, target, message::kTargetSide, timeouts);
        !connected) {
        // An option file that overrode the settings is told as a failed undo, as a client
        // library error is.
        const ConnectRefusal& refusal = connected.Error();
        return Fail(refusal.optionFileOverrode ? FormatText(message::kUndoFailed, {refusal.message})
                                               : refusal.message);
    }
    // A run swaps under this lock, so neither ever sees the other's half.
    if (!TakeTargetLock(connection, target))
        return Fail(FormatText(message::kUndoLocked, {target.database, target.tablePrefix}));
    mysqlpp::Query query = connection.query();
    Outcome<std::string> outcome = Fail(FormatText(
        message::kNothingToUndo, {target.database, ReplacedTablePrefix(target.tablePrefix)}));
    if (ReplacedTablesPresent(query, target.tablePrefix)) {
        const Outcome<> swapped = SwapBackReplacedTables(query, target.tablePrefix);
        if (swapped)
            outcome = FormatText(message::kUndone, {target.database, target.tablePrefix,
                                                    ReplacedTablePrefix(target.tablePrefix)});
        else
            outcome = Fail(FormatText(message::kUndoFailed, {swapped.Error()}));
    }
    ReleaseTargetLock(connection, target);
    return outcome;
}

} // namespace

Outcome<std::string> UndoLastRun(const ConnectionSettings& target,
                                 const ConnectionTimeouts& timeouts)
{
    try {
        return Undo(target, timeouts);
    } catch (const std::exception& error) {
        // Running out of memory, say.
        return Fail(FormatText(message::kUndoFailed, {error.what()}));
    }
}

} // namespace larchway
