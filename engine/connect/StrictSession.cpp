#include "engine/connect/StrictSession.h"

#include "engine/base/Statements.h"

namespace larchway {

std::string MakeSessionStrict(mysqlpp::Query& query)
{
    query.reset();
    query << sql::kMakeSessionStrict;
    query.execute();
    std::string error = query.error();
    query.reset();
    return error;
}

} // namespace larchway
