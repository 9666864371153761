#include "ReplacedFile.h"

#include "engine/Platform.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace larchway::cli {

ReplacedFile::~ReplacedFile()
{
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(temporaryPath_.c_str());
    }
}

bool ReplacedFile::Prepare(const std::string& path, std::string& reason)
{
    path_ = path;
    // mkstemp creates the file with O_EXCL and mode 0600: nothing at that name is followed.
    std::string pattern = path + ".tmp-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = ::mkstemp(name.data());
    if (fd_ < 0) {
        reason = std::strerror(errno);
        return false;
    }
    temporaryPath_ = name.data();
    return true;
}

bool ReplacedFile::Replace(const std::string& text, std::string& reason)
{
    if (fd_ < 0) {
        reason = std::strerror(EBADF);
        return false;
    }
    bool done = platform::WriteFully(fd_, text, reason);
    // On the disk before the name changes, so that a crash leaves the old file or the new
    // one, never an empty one.
    if (done && ::fsync(fd_) != 0) {
        reason = std::strerror(errno);
        done = false;
    }
    if (::close(fd_) != 0 && done) {
        reason = std::strerror(errno);
        done = false;
    }
    fd_ = -1;
    if (done && std::rename(temporaryPath_.c_str(), path_.c_str()) != 0) {
        reason = std::strerror(errno);
        done = false;
    }
    if (!done)
        ::unlink(temporaryPath_.c_str());
    return done;
}

} // namespace larchway::cli
