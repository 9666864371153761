#pragma once

#include "CliOptions.h"

#include <string>

namespace larchway::cli {

/// Checks the files and sockets that the command line names for the connections before
/// anything connects: the client library would skip an option file it cannot read without
/// a word, and take a path that is no socket for a host name. Returns what is wrong, naming
/// the flag, or an empty text.
std::string UnusableConnectionPath(const CliOptions& options);

} // namespace larchway::cli
