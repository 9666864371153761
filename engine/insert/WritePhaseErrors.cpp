/*
 * Sorts error numbers by what they mean for the statements that follow, and turns those that end
 * the write phase into a WritePhaseStop. RunInWritePhase executes a statement and passes the query
 * to StopIfPhaseEnds, which throws with the cause picked by CauseOf; any other error comes back as
 * false, with its details still on the query.
 */
#include "engine/insert/WritePhaseErrors.h"

#include "engine/model/LogMessages.h"

#include <errmsg.h>
#include <mysql++/mysql++.h>
#include <mysqld_error.h>

namespace larchway {

namespace {

StopCause CauseOf(unsigned int errnum)
{
    switch (errnum) {
    case ER_DISK_FULL:
    case ER_RECORD_FILE_FULL:
        return StopCause::DiskFull;
    case ER_NET_PACKET_TOO_LARGE:
    case CR_NET_PACKET_TOO_LARGE:
        return StopCause::PacketRefused;
    case ER_OUTOFMEMORY:
    case ER_OUT_OF_RESOURCES:
        return StopCause::ServerError;
    // Meant only for numbers already classified as EndsWritePhase: shutdown, a killed connection
    // and the remaining client errors land here. A new phase-ending error needs its own case
    // above, or it is reported as a lost connection.
    default:
        return StopCause::ConnectionLost;
    }
}

} // namespace

ErrorKind ClassifyServerError(unsigned int errnum)
{
    switch (errnum) {
    case ER_LOCK_DEADLOCK:
    case ER_LOCK_WAIT_TIMEOUT:
        return ErrorKind::TransactionRolledBack;
    case ER_DISK_FULL:
    case ER_RECORD_FILE_FULL:
    case ER_NET_PACKET_TOO_LARGE:
    case ER_OUTOFMEMORY:
    case ER_OUT_OF_RESOURCES:
    case ER_SERVER_SHUTDOWN:
    case ER_CONNECTION_KILLED:
        return ErrorKind::EndsWritePhase;
    // For example, 2013 lies in the client range and ends the phase, while 1062, a duplicate
    // entry, rejects just its row.
    default:
        // Every error of the client library itself (2000 and up) means that the connection
        // is gone or unusable: lost, timed out, out of sync, a packet it refused.
        return errnum >= CR_MIN_ERROR && errnum <= CR_MAX_ERROR ? ErrorKind::EndsWritePhase
                                                                : ErrorKind::RowRejected;
    }
}

void StopIfPhaseEnds(const mysqlpp::Query& query)
{
    const unsigned int errnum = static_cast<unsigned int>(query.errnum());
    if (errnum != 0 && ClassifyServerError(errnum) == ErrorKind::EndsWritePhase)
        throw WritePhaseStop(CauseOf(errnum), query.error());
}

bool RunInWritePhase(mysqlpp::Query& query, const std::string& statement)
{
    query.reset();
    query.execute(statement.data(), statement.size());
    StopIfPhaseEnds(query);
    return query.errnum() == 0;
}

const char* StopCauseText(StopCause cause)
{
    switch (cause) {
    case StopCause::ConnectionLost:
        return message::kStopConnectionLost;
    case StopCause::DiskFull:
        return message::kStopDiskFull;
    case StopCause::PacketRefused:
        return message::kStopPacketRefused;
    case StopCause::Interrupted:
        return message::kStopInterrupted;
    case StopCause::ServerError:
        return message::kStopServerError;
    }
    // Reached only by a value that is none of the enumerators.
    return "";
}

} // namespace larchway
