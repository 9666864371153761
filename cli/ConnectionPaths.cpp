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

std::string UnreadableFile(const std::string& flag, const std::string& path)
{
    if (path.empty())
        return "";
    const int descriptor = ::open(path.c_str(), O_RDONLY);
    if (descriptor < 0)
        return FormatText(text::kFileUnreadable, {flag, path, std::strerror(errno)});
    struct stat status
    {
    };
    const bool regular = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
    ::close(descriptor);
    return regular ? "" : FormatText(text::kNotRegularFile, {flag, path});
}

std::string NoSocket(const std::string& flag, const std::string& path)
{
    if (path.empty())
        return "";
    struct stat status
    {
    };
    if (::stat(path.c_str(), &status) != 0)
        return FormatText(text::kSocketUnusable, {flag, path, std::strerror(errno)});
    return S_ISSOCK(status.st_mode) ? "" : FormatText(text::kNotSocket, {flag, path});
}

} // namespace

std::string UnusableConnectionPath(const CliOptions& options)
{
    for (const std::string& problem :
         {UnreadableFile("--source-defaults-file", options.source.defaultsFile),
          UnreadableFile("--target-defaults-file", options.target.defaultsFile),
          UnreadableFile("--source-ssl-ca", options.source.tlsCa),
          UnreadableFile("--target-ssl-ca", options.target.tlsCa),
          NoSocket("--source-socket", options.source.socket),
          NoSocket("--target-socket", options.target.socket)})
        if (!problem.empty())
            return problem;
    return "";
}

} // namespace larchway::cli
