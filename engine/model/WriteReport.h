#pragma once

#include "engine/insert/WritePhaseErrors.h"

#include <array>
#include <cstddef>
#include <string>

namespace larchway {

enum class TargetTable
{
    Metas,
    Contents,
    Relationships,
    Comments,
    Users,   ///< added to, never emptied
    Options, ///< the site's settings, changed in place
    Fields,  ///< the posts' custom fields: emptied with the posts, their excerpts written
};
inline constexpr std::size_t kTargetTableCount = 7;

/// The table's name without the target prefix, e.g. "metas".
constexpr const char* TargetTableName(TargetTable table)
{
    constexpr const char* names[kTargetTableCount] = {
        "metas", "contents", "relationships", "comments", "users", "options", "fields"};
    return names[static_cast<std::size_t>(table)];
}

inline constexpr TargetTable kTargetTables[kTargetTableCount] = {
    TargetTable::Metas, TargetTable::Contents, TargetTable::Relationships, TargetTable::Comments,
    TargetTable::Users, TargetTable::Options,  TargetTable::Fields};

/// The tables a run empties before it writes; users and options only get rows added or set.
inline constexpr TargetTable kEmptiedTables[] = {TargetTable::Metas, TargetTable::Contents,
                                                 TargetTable::Relationships, TargetTable::Comments,
                                                 TargetTable::Fields};

/// What happened to one target table's rows during a write phase.
struct TableReport
{
    std::size_t read = 0;    ///< rows the source gave for it
    std::size_t written = 0; ///< inserts that affected a row
    std::size_t failed = 0;  ///< inserts the server rejected (one log line each)
    std::size_t skipped = 0; ///< rows left out on purpose (one log line each)
    double seconds = 0;      ///< time spent on its statements
    std::size_t unsent = 0;  ///< rows never written because the phase stopped (no line each)
};

/// Rows written differently from the source so that the new blog shows what the old one
/// showed; none of them is a row lost.
struct ContentAdjustments
{
    std::size_t slugsRenamed = 0;         ///< posts written as SLUG-N (one log line each)
    std::size_t postsKeptAsDrafts = 0;    ///< password too long for the target (one line each)
    std::size_t commentsHeld = 0;         ///< comments written as waiting for approval
    std::size_t categoryLinksDropped = 0; ///< category not in the target (one line each)
    std::size_t tagLinksDropped = 0;      ///< post not in the target (no line each)
    std::size_t tagsMerged = 0;           ///< joined a tag named alike (one line each)
};

struct WriteReport
{
    std::array<TableReport, kTargetTableCount> tables{};
    long long firstTagMid = 0;
    bool maxMidFailed = false;
    ContentAdjustments adjustments;
    /// Set when a delete failed: nothing was inserted, and this is the server's error.
    std::string deleteError;
    std::string deleteTable; ///< full name of the table whose delete failed
    /// Set when the phase stopped before its end (lost connection, full disk, interruption).
    bool stopped = false;
    StopCause stopCause = StopCause::ConnectionLost;
    std::string stopText; ///< the server's error that stopped it
    /// Set with stopped when no row of the phase stayed in the target: it is as it was.
    bool nothingKept = false;

    TableReport& operator[](TargetTable table) { return tables[static_cast<std::size_t>(table)]; }
    const TableReport& operator[](TargetTable table) const
    {
        return tables[static_cast<std::size_t>(table)];
    }
    /// The target holds none of the phase's rows (its new tables were dropped, or the
    /// backup put the old rows back): every row counted as written is unsent after all.
    void KeepNothing()
    {
        nothingKept = true;
        for (TableReport& table : tables) {
            table.unsent += table.written;
            table.written = 0;
        }
    }
    /// Rows that did not reach the target: failed, skipped and unsent rows together.
    std::size_t RowsNotWritten() const
    {
        std::size_t total = 0;
        for (const TableReport& table : tables)
            total += table.failed + table.skipped + table.unsent;
        return total;
    }
};

} // namespace larchway
