#pragma once

#include "engine/base/Outcome.h"

#include <string>

namespace larchway::cli {

/// A file that is replaced whole or not at all: the text goes into a temporary file beside
/// it (created for its owner only, never through a link), which is then renamed over the
/// path. Until then, and if the program ends before, the earlier file stays as it was; a
/// symbolic link at the path is replaced, never followed.
class ReplacedFile final
{
public:
    ReplacedFile() = default;
    ReplacedFile(const ReplacedFile&) = delete;
    ReplacedFile& operator=(const ReplacedFile&) = delete;
    /// Removes the temporary file when no Replace came.
    ~ReplacedFile();

    /// Creates the temporary file beside \a path, so that a folder that cannot be written
    /// is known before anything else is done. Fails with the system's reason.
    Outcome<> Prepare(const std::string& path);
    bool IsPrepared() const { return fd_ >= 0; }
    /// Writes \a text to the disk and renames the temporary file to the path. Fails with the
    /// system's reason.
    Outcome<> Replace(const std::string& text);

private:
    std::string path_;
    std::string temporaryPath_;
    int fd_ = -1;
};

/// Removes the temporary file of the ReplacedFile prepared last and not yet replaced, for a
/// program that ends at once (a second signal): only async-signal-safe calls.
void RemoveTemporaryFileAtExit() noexcept;

} // namespace larchway::cli
