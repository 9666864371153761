#include "engine/model/ConversionLog.h"

#include "engine/base/Platform.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace larchway {

namespace {

/// The system's reason for a failed open, in words where the plain text would mislead.
std::string OpenFailure(int error)
{
    if (error == ELOOP)
        return "该路径是一个符号链接，日志不会写到链接指向的文件";
    return std::strerror(error);
}

} // namespace

std::string PreviousLogPath(const std::string& path)
{
    return path + ".1";
}

bool KeepPreviousLog(const std::string& path, std::string* reason)
{
    struct stat status = {};
    // lstat: a link at the path is never followed, and an empty log (an attempt that ended
    // before its first line) holds nothing worth keeping over the one kept already.
    if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size == 0)
        return true;
    if (std::rename(path.c_str(), PreviousLogPath(path).c_str()) == 0)
        return true;
    if (reason)
        *reason = std::strerror(errno);
    return false;
}

ConversionLog::~ConversionLog()
{
    Close();
}

bool ConversionLog::Open(const std::string& path, std::string* reason)
{
    Close();
    linesWritten_ = 0;
    writeError_.clear();
    // The previous run's log is the one list of that run's failed rows: it moves aside
    // before anything can truncate it.
    if (!KeepPreviousLog(path, reason))
        return false;
    // The log names private posts: its owner alone may read it.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        if (reason)
            *reason = OpenFailure(errno);
        return false;
    }
    // An empty log left by an earlier attempt keeps its old mode through O_TRUNC. Only a
    // regular file: a device named as the log is not the run's to change.
    struct stat opened = {};
    if (::fstat(fd_, &opened) == 0 && S_ISREG(opened.st_mode))
        ::fchmod(fd_, 0600);
    return true;
}

std::string OneLogLine(std::string_view line)
{
    const bool ended = !line.empty() && line.back() == '\n';
    if (ended)
        line.remove_suffix(1);
    std::string text;
    text.reserve(line.size() + 1);
    for (const char c : line) {
        if (c == '\n')
            text += "\\n";
        else if (c == '\r')
            text += "\\r";
        else
            text += c;
    }
    if (ended)
        text += '\n';
    return text;
}

void ConversionLog::Write(std::string_view line)
{
    // After a failed write the file ends at the last whole line, and stays so.
    if (fd_ < 0 || !writeError_.empty())
        return;
    // A value in the line (a server's error text quoting a row) may hold line breaks; shown
    // as \n they can never forge a line of their own.
    std::string text = OneLogLine(line);
    if (!writtenPrefix_.empty()) {
        for (std::size_t at = text.find(writtenPrefix_); at != std::string::npos;
             at = text.find(writtenPrefix_, at + shownPrefix_.size()))
            text.replace(at, writtenPrefix_.size(), shownPrefix_);
    }
    std::string reason;
    const off_t end = ::lseek(fd_, 0, SEEK_CUR);
    if (!platform::WriteFully(fd_, text, reason)) {
        if (writeError_.empty())
            writeError_ = reason;
        // A full disk may take part of the line: cut it off, so that no line ends in the
        // middle of a character and the count of lines stays the file's.
        if (end >= 0 && ::ftruncate(fd_, end) == 0)
            ::lseek(fd_, end, SEEK_SET);
        return;
    }
    ++linesWritten_;
}

void ConversionLog::ShowTablesAs(std::string writtenPrefix, std::string shownPrefix)
{
    writtenPrefix_ = std::move(writtenPrefix);
    shownPrefix_ = std::move(shownPrefix);
}

void ConversionLog::Close()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

} // namespace larchway
