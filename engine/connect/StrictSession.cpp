#include "engine/connect/StrictSession.h"

#include "engine/base/Statements.h"

namespace larchway {

Outcome<> MakeSessionStrict(mysqlpp::Query& query)
{
    query.reset();
    query << sql::kMakeSessionStrict;
    query.execute();
    std::string error = query.error();
    query.reset();
    if (!error.empty())
        return Fail(std::move(error));
    return {};
}

} // namespace larchway
