#pragma once

#include <cstddef>
#include <mysql++/mysql++.h>
#include <string>
#include <vector>

namespace larchway {

/// A target column that the run's statements write.
struct WrittenColumn
{
    std::string table;  ///< without the prefix, e.g. "contents"
    std::string column; ///< as the statement names it
};

/// Every column the run's insert statements name, read from the statements themselves
/// (engine/base/Statements.h), so that the list never goes apart from what is written.
std::vector<WrittenColumn> ColumnsWritten();

/// The column list of one insert statement: "insert into `%0contents` (`cid`, ...)".
std::vector<WrittenColumn> ColumnsOf(const char* insertStatement);

/// Each column the run writes that the target table behind \a tablePrefix lacks, or whose
/// text is too short for what the run writes into it, in words ("表x缺少列y"). Tables that
/// are missing altogether are not looked at. Empty when every column fits.
std::vector<std::string> UnfitColumns(mysqlpp::Connection& connection,
                                      const std::string& tablePrefix,
                                      const std::vector<std::string>& missingTables);

} // namespace larchway
