#pragma once

#include <string>

namespace larchway {

/// Where a run's log goes when the front end names no file: "log.txt" beside the
/// executable, or log.txt in the user's state folder when the program is installed (it
/// runs from the installation's bin folder) or its folder is not writable.
std::string DefaultLogPath();

/// DefaultLogPath for a program in \a executableFolder when the installation's programs are
/// in \a installedFolder (both with their trailing '/').
std::string LogPathFor(const std::string& executableFolder, const std::string& installedFolder);

} // namespace larchway
