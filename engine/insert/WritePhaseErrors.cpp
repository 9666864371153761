#include "engine/insert/WritePhaseErrors.h"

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

const char* StopCauseText(StopCause cause)
{
    switch (cause) {
    case StopCause::ConnectionLost:
        return "与目标数据库的连接已断开";
    case StopCause::DiskFull:
        return "目标服务器的磁盘或表已满";
    case StopCause::PacketRefused:
        return "目标服务器拒绝了过大的数据包（max_allowed_packet）";
    case StopCause::Interrupted:
        return "转换被中断";
    case StopCause::ServerError:
        return "目标服务器无法继续执行语句";
    }
    return "";
}

} // namespace larchway
