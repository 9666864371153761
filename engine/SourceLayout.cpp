/*
 * Fetches the column names of three source tables in one query, then answers every layout question
 * from that set without asking the server again.
 */
#include "SourceLayout.h"

#include "Statements.h"

#include <set>
#include <utility>

namespace larchway {

SourceLayout ReadSourceLayout(mysqlpp::Query& query, const std::string& tablePrefix)
{
    query.reset();
    query << sql::kSelectSourceColumns;
    // Readies the %N placeholders; the reset after the store clears this template from the
    // caller's query object.
    query.parse();
    mysqlpp::SQLQueryParms parameters;
    parameters << (tablePrefix + "blog") << (tablePrefix + "comment") << (tablePrefix + "sort");
    const mysqlpp::StoreQueryResult columns = query.store(parameters);
    query.reset();

    std::set<std::pair<std::string, std::string>> present;
    for (const mysqlpp::Row& row : columns)
        present.emplace(std::string(row[0].data(), row[0].length()),
                        std::string(row[1].data(), row[1].length()));
    // Matches the full prefixed table name and the column byte for byte, so case counts.
    const auto has = [&](const char* table, const char* column) {
        return present.count({tablePrefix + table, column}) != 0;
    };

    SourceLayout layout;
    // One of these columns is enough; otherwise the generation keeps its Classic default.
    if (has("comment", "top") || has("comment", "uid") || has("blog", "cover"))
        layout.generation = TextGeneration::Current;
    layout.categoryHasParent = has("sort", "pid");
    layout.categoryHasOrder = has("sort", "taxis");
    layout.categoryHasDescription = has("sort", "description");
    return layout;
}

} // namespace larchway
