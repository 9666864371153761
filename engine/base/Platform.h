#pragma once

#include "engine/base/Outcome.h"

#include <string>
#include <string_view>

/// The few operating-system services the engine needs, in one place.
namespace larchway::platform {

/// The folder of the running executable, with its trailing '/', from /proc/self/exe.
/// Empty when the system cannot tell, so that a file name composed with it is relative.
std::string ExecutableFolder();

/// True when the current user may create files in \a folder (empty means the current one).
bool FolderIsWritable(const std::string& folder);

/// The per-user state folder for Larchway: $XDG_STATE_HOME/larchway, or
/// ~/.local/state/larchway when XDG_STATE_HOME is unset or not absolute, with its trailing
/// '/'. Created as needed; fails with the reason when that cannot be done.
Outcome<std::string> UserStateFolder();

/// Writes all of \a data to \a fd, going on after an interrupting signal. Fails with the
/// system's reason.
Outcome<> WriteFully(int fd, std::string_view data);

/// Starts "xdg-open PATH" without a shell and without waiting for it. Failures are silent:
/// there is nobody to tell when the desktop has no program for the file.
void OpenWithDesktop(const std::string& path);

} // namespace larchway::platform
