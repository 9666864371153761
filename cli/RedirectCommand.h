#pragma once

#include "CliOptions.h"

#include <iosfwd>

namespace larchway::cli {

/// Reads both databases, writes the rules file that --redirects asks for and names on
/// \a err what it wrote and what it left out. Returns kExitCompleted or kExitRedirectsFailed.
int WriteRedirects(const CliOptions& options, std::ostream& err);

} // namespace larchway::cli
