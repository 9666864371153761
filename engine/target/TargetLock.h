#pragma once

#include "engine/model/ConnectionSettings.h"

#include <mysql++/mysql++.h>

namespace larchway {

/// Takes the server's named lock for the target's database and table prefix on
/// \a connection, without waiting: false when another run holds it. The lock lasts until
/// ReleaseTargetLock or the connection's end, so that two runs never write the same tables.
bool TakeTargetLock(mysqlpp::Connection& connection, const ConnectionSettings& target);
void ReleaseTargetLock(mysqlpp::Connection& connection, const ConnectionSettings& target);

} // namespace larchway
