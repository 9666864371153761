/*
 * Reads large results row by row and lets several connections share the work on a table. KeyRanges
 * gives the conditions from which a caller builds one ReadPart each, ReadParts starts the readers,
 * and PartQueue hands out the parts through one shared counter. JoinParts then puts the rows
 * together by part number, whichever reader finished first. The parts have no lock of their own,
 * so joining has to wait until the readers have ended.
 */
#include "engine/source/PartedRead.h"

#include "engine/connect/ClientThread.h"

#include <algorithm>
#include <future>

namespace larchway {

namespace {

/// A large table is cut into parts of at least this many ids.
constexpr unsigned long long kIdsPerPart = 2000;

} // namespace

Outcome<> StreamRows(mysqlpp::Connection& connection, const std::string& statement,
                     SourceRows& rows, const RowTake& take)
{
    mysqlpp::Query query = connection.query(statement);
    // use() leaves the rows on the server's side of the connection, which can run no other
    // statement until they have been fetched.
    mysqlpp::UseQueryResult result = query.use();
    if (!result)
        return Fail(std::string(query.error()));
    std::vector<mysqlpp::mysql_type_info> types;
    for (std::size_t i = 0; i < result.num_fields(); ++i)
        types.push_back(result.field_type(static_cast<int>(i)));
    // Sized before the next line moves the types away.
    std::vector<const char*> values(types.size());
    rows.SetColumns(std::move(types));
    while (const MYSQL_ROW row = result.fetch_raw_row()) {
        const unsigned long* lengths = result.fetch_lengths();
        if (!take) {
            rows.AddRow(row, lengths);
            continue;
        }
        // The callback may set a value to null, so it works on a copy of the pointers and the
        // client library's own row stays as it was.
        std::copy(row, row + values.size(), values.begin());
        if (take(values.data(), lengths))
            rows.AddRow(values.data(), lengths);
    }
    // A null row ends the loop both after the last row and on a broken read; only the error number
    // tells them apart.
    if (query.errnum() != 0)
        return Fail(std::string(query.error()));
    rows.ShrinkToFit();
    return {};
}

Outcome<std::vector<std::string>> KeyRanges(mysqlpp::Connection& connection,
                                            const std::string& table, const char* key,
                                            std::size_t parts)
{
    // A table too small to cut, or without rows, is read whole.
    const auto whole = [] { return std::vector<std::string>{std::string()}; };
    if (parts < 2)
        return whole();
    const std::string column = "`" + std::string(key) + "`";
    mysqlpp::Query query =
        connection.query("SELECT MIN(" + column + "), MAX(" + column + ") FROM `" + table + "`");
    const mysqlpp::StoreQueryResult bounds = query.store();
    if (!bounds)
        return Fail(std::string(query.error()));
    // MIN over a table without rows still gives one row, holding NULL.
    if (bounds.num_rows() == 0 || bounds[0][0].is_null())
        return whole();
    const long long low = bounds[0][0];
    const long long high = bounds[0][1];
    // Both ends count: ids 1 to 10000 span 10000, which allows 10000 / 2000 = 5 ranges, or 4 when
    // parts is 4.
    const unsigned long long span = static_cast<unsigned long long>(high - low) + 1;
    const std::size_t count = static_cast<std::size_t>(
        std::min<unsigned long long>(parts, std::max(1ull, span / kIdsPerPart)));
    if (count < 2)
        return whole();
    std::vector<std::string> ranges;
    for (std::size_t part = 0; part < count; ++part) {
        // A range's end and the next one's start come from the same formula, so rounding leaves no
        // gap or overlap. With low 1, span 10000 and 4 ranges the cuts fall at 2501, 5001 and
        // 7501.
        const long long from = low + static_cast<long long>(span * part / count);
        const long long to = low + static_cast<long long>(span * (part + 1) / count);
        std::string condition = " WHERE ";
        if (part > 0)
            condition += column + " >= " + std::to_string(from);
        if (part > 0 && part + 1 < count)
            condition += " AND ";
        if (part + 1 < count)
            condition += column + " < " + std::to_string(to);
        ranges.push_back(std::move(condition));
    }
    return ranges;
}

void PartQueue::ReadOn(mysqlpp::Connection& reader)
{
    // The atomic increment gives each index to one reader only. The stop flag is looked at between
    // parts, so a part already begun is read to its end.
    for (std::size_t part = next_++; part < parts_.size() && !stopped_; part = next_++) {
        ReadPart& each = parts_[part];
        each.read = StreamRows(reader, each.statement, each.rows, each.take);
        if (!each.read)
            stopped_ = true;
    }
}

void ReadParts(std::deque<ReadPart>& parts, const std::vector<mysqlpp::Connection*>& readers)
{
    PartQueue queue(parts);
    // Each thread's reading ends before the queue and the parts it fills can go.
    std::vector<std::future<void>> running;
    // Starts at 1 because the first reader works on the calling thread below.
    for (std::size_t i = 1; i < readers.size(); ++i) {
        mysqlpp::Connection* reader = readers[i];
        running.push_back(StartClientThread([&queue, reader] { queue.ReadOn(*reader); }));
    }
    if (!readers.empty())
        queue.ReadOn(*readers.front());
    for (std::future<void>& thread : running)
        thread.get();
}

Outcome<> FirstFailure(const std::deque<ReadPart>& parts, std::size_t begin, std::size_t end)
{
    for (std::size_t part = begin; part < end; ++part) {
        if (!parts[part].read)
            return Fail(parts[part].read.Error());
    }
    return {};
}

Outcome<> JoinParts(std::deque<ReadPart>& parts, std::size_t begin, std::size_t end,
                    SourceRows& into)
{
    // Checked for the whole range before the first move, so a failure leaves the destination as it
    // was.
    if (Outcome<> failed = FirstFailure(parts, begin, end); !failed)
        return failed;
    for (std::size_t part = begin; part < end; ++part)
        into.Append(std::move(parts[part].rows));
    return {};
}

} // namespace larchway
