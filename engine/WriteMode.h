#pragma once

namespace larchway {

/// How the write phase sends its rows; the target and the log are the same either way.
enum class WriteMode
{
    RowByRow, ///< one autocommitted statement per row
    Batched,  ///< multi-row statements in one transaction per table, same outcome
};

} // namespace larchway
