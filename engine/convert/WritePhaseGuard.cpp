/*
 * Covers the two ends of a write phase: emptying the target's tables before the inserts, and
 * settling the counts when the phase stops early. RecordStop compares what each table reported
 * with what ExpectedRows derives from the snapshot, and the difference is what never reached the
 * server. Who owns the transaction decides how a failed delete is handled, and
 * TablesAreTransactional tells whether a rollback can undo the rows at all.
 */
#include "engine/convert/WritePhaseGuard.h"

#include "engine/base/Statements.h"
#include "engine/base/TextFormat.h"
#include "engine/convert/PostExcerpt.h"
#include "engine/insert/InsertChannel.h"
#include "engine/model/ConversionLog.h"
#include "engine/model/LogMessages.h"

namespace larchway {

std::array<std::size_t, kTargetTableCount> ExpectedRows(const SourceSnapshot& snapshot)
{
    std::array<std::size_t, kTargetTableCount> rows{};
    auto at = [&rows](TargetTable table) -> std::size_t& {
        return rows[static_cast<std::size_t>(table)];
    };
    at(TargetTable::Metas) = snapshot.categoryRows.num_rows() + snapshot.tagRecords.size();
    at(TargetTable::Contents) = snapshot.postRows.num_rows() + snapshot.site.attachments.size();
    // A post gives one row for its category, and each tag one row for every post it lists. Four
    // posts with a category and two tags listing 3 and 2 posts make 9 rows.
    for (const PostRow& post : snapshot.postRows) {
        if (HasCategory(post))
            ++at(TargetTable::Relationships);
    }
    for (const TagRecord& tag : snapshot.tagRecords)
        at(TargetTable::Relationships) += tag.postIds.size();
    at(TargetTable::Comments) = snapshot.commentRows.num_rows();
    at(TargetTable::Fields) = ExcerptFieldCount(snapshot);
    return rows;
}

bool DeleteTargetRows(mysqlpp::Query& query, const std::string& prefix, WriteReport& report,
                      ConversionLog& log, bool ownTransaction)
{
    if (ownTransaction)
        RunInWritePhase(query, sql::kStartTransaction);
    for (const TargetTable table : kEmptiedTables) {
        if (!RunInWritePhase(query,
                             FormatText(sql::kDeleteTable, {prefix + TargetTableName(table)}))) {
            // Inside the whole phase's transaction, the caller starts it again.
            if (!ownTransaction && ClassifyServerError(static_cast<unsigned int>(query.errnum())) ==
                                       ErrorKind::TransactionRolledBack)
                throw WholeTransactionUndone(query.error());
            // The error is copied before the rollback, because the next statement on this query
            // replaces it.
            report.deleteError = query.error();
            report.deleteTable = prefix + TargetTableName(table);
            log.Write(
                FormatText(message::kLogDeleteFailed, {report.deleteTable, report.deleteError}));
            // This is sent in the caller's transaction too, so that transaction is over when false
            // comes back.
            RunInWritePhase(query, sql::kRollback);
            return false;
        }
    }
    // A failed commit belongs to no single table, so the report names the metas table for it.
    if (ownTransaction && !RunInWritePhase(query, sql::kCommit)) {
        report.deleteError = query.error();
        report.deleteTable = prefix + TargetTableName(TargetTable::Metas);
        log.Write(FormatText(message::kLogDeleteFailed, {report.deleteTable, report.deleteError}));
        return false;
    }
    return true;
}

bool TablesAreTransactional(mysqlpp::Query& query, const std::string& prefix)
{
    for (const TargetTable table : kTargetTables) {
        if (!TableIsTransactional(query, prefix + TargetTableName(table)))
            return false;
    }
    return true;
}

void RecordStop(const WritePhaseStop& stop, mysqlpp::Query& query, const SourceSnapshot& snapshot,
                WriteReport& report, ConversionLog& log, bool nothingKept)
{
    // An interruption leaves a batched table's transaction open; a lost connection has
    // taken it already, and then this fails harmlessly.
    query.reset();
    query << sql::kRollback;
    query.execute();

    const std::array<std::size_t, kTargetTableCount> expected = ExpectedRows(snapshot);
    std::size_t unsent = 0;
    for (std::size_t i = 0; i < kTargetTableCount; ++i) {
        TableReport& table = report.tables[i];
        // A table the phase never reached, or only partly read, has a read count below the
        // snapshot's, so the larger number is taken.
        table.read = std::max(table.read, expected[i]);
        // This must come before the sum below, so that rows which were undone count as unsent.
        if (nothingKept)
            table.written = 0;
        const std::size_t reported = table.written + table.failed + table.skipped;
        // With 100 read, 60 written, 2 failed and 1 skipped, 37 are unsent, or 97 when nothing is
        // kept. The comparison keeps the unsigned subtraction from wrapping around.
        table.unsent = table.read > reported ? table.read - reported : 0;
        unsent += table.unsent;
    }
    report.stopped = true;
    report.stopCause = stop.cause;
    report.stopText = stop.serverText;
    report.nothingKept = nothingKept;
    if (stop.cause == StopCause::Interrupted)
        log.Write(
            FormatText(nothingKept ? message::kLogInterruptedNothingKept : message::kLogInterrupted,
                       {std::to_string(unsent)}));
    else
        log.Write(FormatText(nothingKept ? message::kLogWriteStoppedNothingKept
                                         : message::kLogWriteStopped,
                             {StopCauseText(stop.cause), stop.serverText, std::to_string(unsent)}));
}

} // namespace larchway
