/*
 * Loads the source's table and column names with one query and then answers from memory whether
 * one exists. Read has to succeed first: until then the set is empty and both lookups say no.
 */
#include "engine/source/SourceColumns.h"

#include "engine/base/Statements.h"
#include "engine/source/SourceSnapshot.h"

namespace larchway {

namespace {

// The tables the statement asks about, in its parameters' order.
constexpr const char* kTables[] = {"blog", "comment", "sort", "user", "options", "attachment"};

} // namespace

bool SourceColumns::Read(mysqlpp::Query& query, const std::string& tablePrefix, std::string& error)
{
    query.reset();
    query << sql::kSelectSourceColumns;
    // parse() makes the statement a template, whose placeholders the names below fill in order.
    query.parse();
    mysqlpp::SQLQueryParms names;
    for (const char* table : kTables)
        names << mysqlpp::SQLTypeAdapter(tablePrefix + table);
    const mysqlpp::StoreQueryResult rows = query.store(names);
    query.reset();
    if (!rows) {
        error = query.error();
        return false;
    }
    // Cuts the prefix off by length: with "emlog_", the name "emlog_blog" is kept as "blog".
    for (const mysqlpp::Row& row : rows)
        columns_.emplace(ValueText(row[0]).substr(tablePrefix.size()), ValueText(row[1]));
    return true;
}

bool SourceColumns::HasTable(const std::string& table) const
{
    // An empty column name sorts before all others, so this finds the table's first pair if it has
    // one, and otherwise a later table's or the end.
    const auto first = columns_.lower_bound({table, std::string()});
    return first != columns_.end() && first->first == table;
}

bool SourceColumns::Has(const std::string& table, const std::string& column) const
{
    return columns_.count({table, column}) != 0;
}

} // namespace larchway
