/*
 * Keeps a line-counted log on a raw file descriptor, where -1 means closed. Open starts a fresh
 * file and count, and Write does nothing while no file is open. Close leaves the count and the
 * first write error readable until the next Open.
 */
#include "engine/ConversionLog.h"

#include "engine/Platform.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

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

// Escapes inner breaks and keeps one final newline: "a\nb\n" becomes a, a backslash, n, b and a
// real newline. A line without a final newline gets none added.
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
    if (fd_ < 0)
        return;
    // A value in the line (a server's error text quoting a row) may hold line breaks; shown
    // as \n they can never forge a line of their own.
    std::string text = OneLogLine(line);
    // An empty prefix would match at every position, so it means no replacement. Each search
    // resumes after the inserted text, so a shown prefix that contains the written one is not
    // replaced again.
    if (!writtenPrefix_.empty()) {
        for (std::size_t at = text.find(writtenPrefix_); at != std::string::npos;
             at = text.find(writtenPrefix_, at + shownPrefix_.size()))
            text.replace(at, writtenPrefix_.size(), shownPrefix_);
    }
    std::string reason;
    if (!platform::WriteFully(fd_, text, reason)) {
        // The first failure is kept, and later lines are still tried; a failed line is not
        // counted.
        if (writeError_.empty())
            writeError_ = reason;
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
