#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mysql++/mysql++.h>
#include <vector>

namespace larchway {

/// Connects a further session to the target, to the same database with the same character
/// set as the run's own; false when the server refuses it.
using OpenWriteConnection = std::function<bool(mysqlpp::Connection&)>;

/// Up to \a wanted further sessions in strict mode; fewer, or none, when the server refuses
/// one (an account allowed fewer connections).
std::vector<std::unique_ptr<mysqlpp::Connection>>
OpenWriteConnections(const OpenWriteConnection& open, std::size_t wanted);

} // namespace larchway
