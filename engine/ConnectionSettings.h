#pragma once

#include <cstdint>
#include <string>

namespace larchway {

/// One side's connection parameters, taken from the front end when the run needs that side.
/// Texts are handed on as the front end gives them; only the table prefix is checked
/// (see TablePrefix.h) before it goes into a statement.
struct ConnectionSettings
{
    std::string host;
    std::int32_t port = 0; ///< handed to the client library's unsigned port parameter as is
    std::string user;
    std::string password; ///< used for the connect call only; never logged or shown
    std::string database;
    std::string tablePrefix;
    std::string charset;
};

} // namespace larchway
