#pragma once

#include "CliOptions.h"

#include <string>

namespace larchway::cli {

/// What --verbose says before anything connects: one line per side that the command works on,
/// where it connects (or which file it reads or writes) once -h, -P, -u, -S, the side's own
/// flags and a defaults file are put together, and where its password comes from. A password
/// itself is never shown.
std::string ConnectionLines(const CliOptions& options);

} // namespace larchway::cli
