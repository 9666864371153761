/*
 * Tests the named option files, CA files and sockets on the file system and reports the first one
 * that fails. An empty path means the flag has nothing to check and passes.
 */
#include "ConnectionPaths.h"

#include "CliTexts.h"
#include "engine/base/TextFormat.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace larchway::cli {

namespace {

/// Whether the file at \a path (none when empty) can be read.
Outcome<> ReadableFile(const std::string& flag, const std::string& path)
{
    if (path.empty())
        return {};
    // Opening the file tests the permissions for real; errno is read at once, before another call
    // can change it.
    const int descriptor = ::open(path.c_str(), O_RDONLY);
    if (descriptor < 0)
        return Fail(FormatText(text::kFileUnreadable, {flag, path, std::strerror(errno)}));
    struct stat status
    {
    };
    // A directory can be opened for reading too, so the type is checked as well, on the descriptor
    // and thus on the very file that was opened.
    const bool regular = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
    ::close(descriptor);
    if (!regular)
        return Fail(FormatText(text::kNotRegularFile, {flag, path}));
    return {};
}

/// Whether \a path (none when empty) is a Unix socket.
Outcome<> UsableSocket(const std::string& flag, const std::string& path)
{
    if (path.empty())
        return {};
    struct stat status
    {
    };
    // stat follows symbolic links, so a link to a socket passes.
    if (::stat(path.c_str(), &status) != 0)
        return Fail(FormatText(text::kSocketUnusable, {flag, path, std::strerror(errno)}));
    if (!S_ISSOCK(status.st_mode))
        return Fail(FormatText(text::kNotSocket, {flag, path}));
    return {};
}

} // namespace

Outcome<> CheckConnectionPaths(const CliOptions& options)
{
    // All six checks run before the loop starts; their order here decides which failure is
    // reported.
    for (const Outcome<>& usable :
         {ReadableFile("--source-defaults-file", options.source.defaultsFile),
          ReadableFile("--target-defaults-file", options.target.defaultsFile),
          ReadableFile("--source-ssl-ca", options.source.tlsCa),
          ReadableFile("--target-ssl-ca", options.target.tlsCa),
          UsableSocket("--source-socket", options.source.socket),
          UsableSocket("--target-socket", options.target.socket)})
        if (!usable)
            return usable;
    return {};
}

} // namespace larchway::cli
