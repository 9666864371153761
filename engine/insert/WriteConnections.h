#pragma once

#include "engine/connect/SessionBudget.h"

#include <cstddef>
#include <memory>
#include <mysql++/mysql++.h>
#include <vector>

namespace larchway {

/// Up to \a wanted further sessions made by \a open (to the target, the same database and
/// character set as the run's own), in strict mode; fewer, or none, when the server refuses
/// one (an account allowed fewer connections).
std::vector<std::unique_ptr<mysqlpp::Connection>> OpenWriteConnections(const OpenSession& open,
                                                                       std::size_t wanted);

} // namespace larchway
