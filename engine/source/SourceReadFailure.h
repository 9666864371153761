#pragma once

#include <string>

namespace larchway {

/// The first source statement that failed: the table it reads and the server's error.
struct SourceReadFailure
{
    std::string table; ///< full name, prefix included
    std::string error;
};

} // namespace larchway
