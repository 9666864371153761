#pragma once

#include "engine/base/Outcome.h"
#include "engine/source/SourceSnapshot.h"

#include <atomic>
#include <deque>
#include <functional>
#include <mysql++/mysql++.h>
#include <string>
#include <string_view>
#include <vector>

namespace larchway {

/// Sees each row's values before the row is kept, and may set one of them to null (a text it
/// compares elsewhere); false when the row is not to be kept at all (it was checked whole).
using RowTake = std::function<bool(const char** values, const unsigned long* lengths)>;

/// A value as the client library hands it over: empty for NULL (a null pointer).
inline std::string_view ValueOf(const char* value, unsigned long length)
{
    return value ? std::string_view(value, length) : std::string_view();
}

/// Streams the rows of \a statement into \a rows as the server sends them, each through
/// \a take first when given, so that no whole result is held twice. Fails with the server's
/// error, also when the rows break off in the middle.
Outcome<> StreamRows(mysqlpp::Connection& connection, const std::string& statement,
                     SourceRows& rows, const RowTake& take = {});

/// The conditions (" WHERE ...") that cut \a table into at most \a parts ranges of its
/// numeric \a key, of about as many ids each; the first range is open below and the last
/// above, so that every row, also one added since, is in exactly one. A single empty
/// condition for a table too small to cut. Fails with the server's error.
Outcome<std::vector<std::string>> KeyRanges(mysqlpp::Connection& connection,
                                            const std::string& table, const char* key,
                                            std::size_t parts);

/// One statement of a read in parts, into rows of its own.
struct ReadPart
{
    std::string statement;
    RowTake take;
    SourceRows rows;
    Outcome<> read;
};

/// Parts read in order by several connections at once, each taking the next part until none
/// is left or one failed.
class PartQueue
{
public:
    explicit PartQueue(std::deque<ReadPart>& parts) : parts_(parts) {}

    /// Reads parts through \a reader until none is left, one failed or Stop() was called; a
    /// part that failed holds its error. May run on several threads at once, one per reader.
    void ReadOn(mysqlpp::Connection& reader);
    /// No reader takes a further part.
    void Stop() { stopped_ = true; }

private:
    std::deque<ReadPart>& parts_;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> stopped_{false};
};

/// Reads the parts over all \a readers at once (the first on the calling thread, the others
/// on threads of their own). The parts after one that failed may be left unread.
void ReadParts(std::deque<ReadPart>& parts, const std::vector<mysqlpp::Connection*>& readers);

/// The first failure among parts [begin, end), in their order. (Parts are taken in order,
/// so a part left unread comes after one that failed.)
Outcome<> FirstFailure(const std::deque<ReadPart>& parts, std::size_t begin, std::size_t end);

/// FirstFailure; without one, the rows of those parts are moved, in order, onto \a into.
Outcome<> JoinParts(std::deque<ReadPart>& parts, std::size_t begin, std::size_t end,
                    SourceRows& into);

} // namespace larchway
