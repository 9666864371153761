#include "ConversionLog.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace larchway {

ConversionLog::~ConversionLog()
{
    Close();
}

bool ConversionLog::Open(const std::string& path, std::string* reason)
{
    Close();
    linesWritten_ = 0;
    writeError_.clear();
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        if (reason)
            *reason = std::strerror(errno);
        return false;
    }
    return true;
}

void ConversionLog::Write(std::string_view line)
{
    if (fd_ < 0)
        return;
    const char* data = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(fd_, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            if (writeError_.empty())
                writeError_ = std::strerror(errno);
            return;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    ++linesWritten_;
}

void ConversionLog::Close()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

} // namespace larchway
