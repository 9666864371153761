#pragma once

#include <iosfwd>
#include <string>

namespace larchway::cli {

/// Shows \a prompt on \a err and reads one line from \a in as the password. While it reads,
/// the terminal behind \a terminalDescriptor does not echo what is typed; -1 leaves the echo
/// alone (a stream that is no terminal). Returns false when the input ends before a line.
bool ReadPassword(std::istream& in, std::ostream& err, int terminalDescriptor,
                  const std::string& prompt, std::string& password);

} // namespace larchway::cli
