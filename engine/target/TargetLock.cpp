/*
 * Guards one database and table prefix with a named server lock. Taking and releasing both derive
 * the name through LockName, so they need the same settings, and the same connection too, because
 * the server ties the lock to the session that took it.
 */
#include "engine/target/TargetLock.h"

#include "engine/base/Statements.h"

#include <functional>
#include <string>

namespace larchway {

namespace {

/// One name per database and prefix, within the server's 64 characters.
std::string LockName(const ConnectionSettings& target)
{
    std::string name = "larchway." + target.database + "." + target.tablePrefix;
    // The hash covers the whole name, so long names that share their first 40 characters still
    // differ. It has at most 20 digits, which gives 40 + 1 + 20 = 61 characters.
    if (name.size() > 64)
        name = name.substr(0, 40) + "." + std::to_string(std::hash<std::string>{}(name));
    return name;
}

mysqlpp::StoreQueryResult CallWithName(mysqlpp::Connection& connection, const char* statement,
                                       const ConnectionSettings& target)
{
    mysqlpp::Query query = connection.query();
    query << statement;
    query.parse();
    mysqlpp::SQLQueryParms parameters;
    parameters << LockName(target);
    return query.store(parameters);
}

} // namespace

bool TakeTargetLock(mysqlpp::Connection& connection, const ConnectionSettings& target)
{
    const mysqlpp::StoreQueryResult taken = CallWithName(connection, sql::kGetTargetLock, target);
    // Anything but 1, including no row, means the lock was not taken.
    return taken.num_rows() > 0 && taken[0][0].compare("1") == 0;
}

void ReleaseTargetLock(mysqlpp::Connection& connection, const ConnectionSettings& target)
{
    CallWithName(connection, sql::kReleaseTargetLock, target);
}

} // namespace larchway
