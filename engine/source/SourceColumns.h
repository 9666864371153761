#pragma once

#include <mysql++/mysql++.h>
#include <set>
#include <string>
#include <utility>

namespace larchway {

/// The columns that the source has in the tables whose columns differ between the two
/// generations, or that old backups lack altogether. Read once per run from
/// information_schema; names are kept without the table prefix.
class SourceColumns
{
public:
    /// Returns false, with the server's text in \a error, when the query failed.
    bool Read(mysqlpp::Query& query, const std::string& tablePrefix, std::string& error);

    bool HasTable(const std::string& table) const;
    bool Has(const std::string& table, const std::string& column) const;

private:
    std::set<std::pair<std::string, std::string>> columns_;
};

} // namespace larchway
