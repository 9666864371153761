#include "ReplacedFile.h"

#include "engine/base/Platform.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace larchway::cli {

namespace {

// The temporary file's path for a signal handler, which may not allocate or lock.
char g_pendingPath[4096];
std::atomic<bool> g_pending{false};

void SetPending(const std::string& path)
{
    g_pending = false;
    if (path.empty() || path.size() >= sizeof g_pendingPath)
        return;
    std::memcpy(g_pendingPath, path.c_str(), path.size() + 1);
    g_pending = true;
}

} // namespace

void RemoveTemporaryFileAtExit() noexcept
{
    if (g_pending.exchange(false))
        ::unlink(g_pendingPath);
}

ReplacedFile::~ReplacedFile()
{
    if (fd_ >= 0) {
        SetPending(std::string());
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
    SetPending(temporaryPath_);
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
    SetPending(std::string());
    if (done && std::rename(temporaryPath_.c_str(), path_.c_str()) != 0) {
        reason = std::strerror(errno);
        done = false;
    }
    if (!done)
        ::unlink(temporaryPath_.c_str());
    return done;
}

} // namespace larchway::cli
