#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace larchway {

/// The run's error log: created anew at the start of every run (readable by its owner only;
/// a non-empty log of an earlier run kept as PreviousLogPath), one unbuffered
/// write per line, closed before every exit of the run. The front end owns the object.
class ConversionLog final
{
public:
    ConversionLog() = default;
    ConversionLog(const ConversionLog&) = delete;
    ConversionLog& operator=(const ConversionLog&) = delete;
    ~ConversionLog();

    /// Moves a non-empty earlier log aside, then creates the file, never through a symbolic
    /// link at \a path. On failure returns false and puts the reason into \a reason.
    bool Open(const std::string& path, std::string* reason);
    /// Appends one line with a single write() call; the line carries its own line feed.
    /// Line breaks inside it are written as the two characters \n (and \r).
    void Write(std::string_view line);
    void Close();
    /// From now on, table names that start with \a writtenPrefix are written with
    /// \a shownPrefix instead: the run fills new tables that become the live ones, and the
    /// operator knows them by their live names. Empty: names as they are.
    void ShowTablesAs(std::string writtenPrefix, std::string shownPrefix);

    bool IsOpen() const { return fd_ >= 0; }
    std::size_t LinesWritten() const { return linesWritten_; }
    /// The reason of the first write that failed, empty when every write succeeded. Nothing
    /// is written after it.
    const std::string& WriteError() const { return writeError_; }

private:
    int fd_ = -1;
    std::size_t linesWritten_ = 0;
    std::string writeError_;
    std::string writtenPrefix_;
    std::string shownPrefix_;
};

/// Where the previous run's log is kept: "log.txt.1" beside "log.txt".
std::string PreviousLogPath(const std::string& path);

/// Renames a non-empty regular file at \a path to PreviousLogPath (a symbolic link is left
/// where it is). False with the reason when the rename fails.
bool KeepPreviousLog(const std::string& path, std::string* reason);

/// \a line as one log line: every line break but the final one written visibly.
std::string OneLogLine(std::string_view line);

} // namespace larchway
