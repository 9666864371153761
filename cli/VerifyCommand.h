#pragma once

#include "CliOptions.h"

#include <iosfwd>
#include <string>

namespace larchway::cli {

/// --verify: compares the new blog with the old one and converts nothing. Prints the table of
/// groups on \a out and the outcome on \a err, writes the report to the log, and gives the
/// summary JSON in \a json. Returns 0 when every row matches, 1 when some differ and 3 when
/// the comparison could not be made.
int RunVerifyCommand(const CliOptions& options, std::ostream& out, std::ostream& err,
                     bool errIsTerminal, std::string& json);

} // namespace larchway::cli
