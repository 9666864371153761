/*
 * Sends one fixed statement through ExecuteStatement, which leaves the query reset.
 */
#include "engine/connect/StrictSession.h"

#include "engine/base/Statements.h"
#include "engine/connect/ExecuteStatement.h"

namespace larchway {

Outcome<> MakeSessionStrict(mysqlpp::Query& query)
{
    return ExecuteStatement(query, sql::kMakeSessionStrict);
}

} // namespace larchway
