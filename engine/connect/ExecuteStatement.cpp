/*
 * An empty error text after the run counts as success; the text is copied before the closing
 * reset.
 */
#include "engine/connect/ExecuteStatement.h"

#include <utility>

namespace larchway {

Outcome<> ExecuteStatement(mysqlpp::Query& query, const std::string& statement)
{
    query.reset();
    query << statement;
    query.execute();
    std::string error = query.error();
    query.reset();
    if (!error.empty())
        return Fail(std::move(error));
    return {};
}

} // namespace larchway
