#pragma once

namespace larchway {

/// How the write phase sends its rows; the target and the log are the same either way.
enum class WriteMode
{
    RowByRow, ///< one autocommitted statement per row
    Batched,  ///< multi-row statements in one transaction per table, same outcome
};

/// Where the write phase puts its rows so that a stop leaves the target as it was.
enum class WriteRoad
{
    NewTables,      ///< new tables beside the live ones, swapped in at the end in one rename
    OneTransaction, ///< the live tables emptied and filled in one transaction
};

} // namespace larchway
