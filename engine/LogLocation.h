#pragma once

#include <string>

namespace larchway {

/// Where a run's log goes when the front end names no file: "log.txt" beside the
/// executable, or, when that folder is not writable (an installed program), log.txt in the
/// user's state folder.
std::string DefaultLogPath();

} // namespace larchway
