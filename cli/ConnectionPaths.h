#pragma once

#include "CliOptions.h"
#include "engine/base/Outcome.h"

#include <string>

namespace larchway::cli {

/// Checks the files and sockets that the command line names for the connections before
/// anything connects: the client library would skip an option file it cannot read without
/// a word, and take a path that is no socket for a host name. Fails with what is wrong, naming
/// the flag.
Outcome<> CheckConnectionPaths(const CliOptions& options);

} // namespace larchway::cli
