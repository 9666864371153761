#pragma once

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
/// ~/.local/state/larchway when XDG_STATE_HOME is unset or not absolute. Created as needed;
/// returns an empty text and the reason when that fails.
std::string UserStateFolder(std::string* reason);

/// Writes all of \a data to \a fd, going on after an interrupting signal. On failure returns
/// false with the system's reason in \a reason.
bool WriteFully(int fd, std::string_view data, std::string& reason);

/// Starts "xdg-open PATH" without a shell and without waiting for it. Failures are silent:
/// there is nobody to tell when the desktop has no program for the file.
void OpenWithDesktop(const std::string& path);

} // namespace larchway::platform
