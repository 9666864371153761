#include "engine/verify/VerifyTargetRows.h"

#include "engine/base/TextFormat.h"
#include "engine/connect/ClientThread.h"
#include "engine/connect/SessionBudget.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <future>

namespace larchway {

namespace {

/// The error of the statement \a query ran last, when it failed.
Outcome<> ErrorOf(const mysqlpp::Query& query)
{
    if (query.errnum() != 0)
        return Fail(std::string(query.error()));
    return {};
}

/// "SELECT the columns FROM `prefix table`", then \a condition.
template <std::size_t N>
std::string SelectOf(const char* const (&columns)[N], const std::string& prefix, const char* table,
                     const char* condition = "")
{
    return SelectOfColumns(columns) + " FROM `" + prefix + table + "`" + condition;
}

/// Takes a text out of each row before the row is kept: \a take gets the row's values and
/// may set one of them to null.
using TextOut = std::function<void(const char** values, const unsigned long* lengths)>;

/// Streams one statement's rows into \a rows, each through \a takeText first when given;
/// fails with the server's error.
Outcome<> ReadInto(mysqlpp::Connection& connection, const std::string& statement, SourceRows& rows,
                   const TextOut& takeText = {})
{
    mysqlpp::Query query = connection.query(statement);
    mysqlpp::UseQueryResult result = query.use();
    if (!result)
        return Fail(std::string(query.error()));
    std::vector<mysqlpp::mysql_type_info> types;
    for (std::size_t i = 0; i < result.num_fields(); ++i)
        types.push_back(result.field_type(static_cast<int>(i)));
    std::vector<const char*> values(types.size());
    rows.SetColumns(std::move(types));
    while (const MYSQL_ROW row = result.fetch_raw_row()) {
        const unsigned long* lengths = result.fetch_lengths();
        if (!takeText) {
            rows.AddRow(row, lengths);
            continue;
        }
        std::copy(row, row + values.size(), values.begin());
        takeText(values.data(), lengths);
        rows.AddRow(values.data(), lengths);
    }
    rows.ShrinkToFit();
    return ErrorOf(query);
}

std::string_view ViewOf(const char* value, unsigned long length)
{
    return value ? std::string_view(value, length) : std::string_view();
}

/// The posts' and pages' texts go to \a take; the attachments' stay in their rows.
TextOut PostTextsTo(const TextTakes& texts)
{
    return [&texts](const char** values, const unsigned long* lengths) {
        if (ViewOf(values[target::kType], lengths[target::kType]) == "attachment")
            return;
        texts.post(ViewOf(values[target::kCid], lengths[target::kCid]),
                   ViewOf(values[target::kModified], lengths[target::kModified]),
                   ViewOf(values[target::kText], lengths[target::kText]));
        values[target::kText] = nullptr;
    };
}

TextOut CommentTextsTo(const TextTakes& texts)
{
    return [&texts](const char** values, const unsigned long* lengths) {
        texts.comment(ViewOf(values[target::kCoid], lengths[target::kCoid]),
                      ViewOf(values[target::kCommentText], lengths[target::kCommentText]));
        values[target::kCommentText] = nullptr;
    };
}

/// A large table is read in parts of at least this many ids.
constexpr unsigned long long kIdsPerPart = 2000;

/// The conditions that cut \a table into at most \a parts ranges of its \a key, of about as
/// many ids each; the first range is open below and the last above, so that every row is in
/// one. One empty condition for a table too small to cut.
Outcome<std::vector<std::string>> KeyRanges(mysqlpp::Connection& connection,
                                            const std::string& prefix, const char* table,
                                            const char* key, std::size_t parts)
{
    const std::vector<std::string> whole{std::string()};
    if (parts < 2)
        return whole;
    mysqlpp::Query query = connection.query("SELECT MIN(`" + std::string(key) + "`), MAX(`" + key +
                                            "`) FROM `" + prefix + table + "`");
    const mysqlpp::StoreQueryResult bounds = query.store();
    if (!bounds)
        return Fail(std::string(query.error()));
    if (bounds.num_rows() == 0 || bounds[0][0].is_null())
        return whole;
    const long long low = bounds[0][0];
    const long long high = bounds[0][1];
    const unsigned long long span = static_cast<unsigned long long>(high - low) + 1;
    const std::size_t count = static_cast<std::size_t>(
        std::min<unsigned long long>(parts, std::max(1ull, span / kIdsPerPart)));
    if (count < 2)
        return whole;
    std::vector<std::string> ranges;
    const std::string column = "`" + std::string(key) + "`";
    for (std::size_t part = 0; part < count; ++part) {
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

/// One statement of the reads, into rows of its own.
struct Part
{
    std::string statement;
    SourceRows* into; ///< the table its rows join, in the order of the parts
    TextOut takeText;
    SourceRows rows;
    Outcome<> read;
};

} // namespace

Outcome<TargetRows> ReadTargetRows(mysqlpp::Connection& connection, const std::string& tablePrefix,
                                   const TextTakes& texts, const OpenReaders& openReaders)
{
    std::size_t budget = 1;
    if (openReaders) {
        mysqlpp::Query query = connection.query();
        budget = SessionBudget(query);
    }
    const auto contentRanges = KeyRanges(connection, tablePrefix, "contents", "cid", budget);
    if (!contentRanges)
        return Fail(contentRanges.Error());
    const auto commentRanges = KeyRanges(connection, tablePrefix, "comments", "coid", budget);
    if (!commentRanges)
        return Fail(commentRanges.Error());

    TargetRows rows;
    // The large tables' parts first, so that the readers share them from the start.
    std::deque<Part> parts;
    for (const std::string& range : contentRanges.Value())
        parts.push_back({SelectOf(target::kContentColumns, tablePrefix, "contents", range.c_str()),
                         &rows.contents,
                         PostTextsTo(texts),
                         {},
                         {}});
    for (const std::string& range : commentRanges.Value())
        parts.push_back({SelectOf(target::kCommentColumns, tablePrefix, "comments", range.c_str()),
                         &rows.comments,
                         CommentTextsTo(texts),
                         {},
                         {}});
    const std::size_t largeParts = parts.size();
    parts.push_back(
        {SelectOf(target::kMetaColumns, tablePrefix, "metas"), &rows.metas, {}, {}, {}});
    parts.push_back({SelectOf(target::kRelationshipColumns, tablePrefix, "relationships"),
                     &rows.relationships,
                     {},
                     {},
                     {}});
    parts.push_back(
        {SelectOf(target::kUserColumns, tablePrefix, "users"), &rows.users, {}, {}, {}});
    parts.push_back({SelectOf(target::kOptionColumns, tablePrefix, "options", " WHERE `user` = 0"),
                     &rows.options,
                     {},
                     {},
                     {}});
    parts.push_back(
        {SelectOf(target::kFieldColumns, tablePrefix, "fields"), &rows.fields, {}, {}, {}});

    // Each reader takes the next part until none is left or one failed.
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    const auto readParts = [&parts, &next, &failed](mysqlpp::Connection& reader) {
        for (std::size_t part = next++; part < parts.size() && !failed; part = next++) {
            Part& each = parts[part];
            each.read = ReadInto(reader, each.statement, each.rows, each.takeText);
            if (!each.read)
                failed = true;
        }
    };
    const std::vector<std::unique_ptr<mysqlpp::Connection>> readers =
        budget > 1 && largeParts > 1 ? openReaders(std::min(budget, largeParts) - 1)
                                     : std::vector<std::unique_ptr<mysqlpp::Connection>>();
    {
        // Each thread's reading ends before the parts it fills can go.
        std::vector<std::future<void>> running;
        for (const std::unique_ptr<mysqlpp::Connection>& reader : readers)
            running.push_back(StartClientThread([&readParts, &reader] { readParts(*reader); }));
        readParts(connection);
        for (std::future<void>& thread : running)
            thread.get();
    }
    for (Part& part : parts) {
        if (!part.read)
            return Fail(part.read.Error());
        part.into->Append(std::move(part.rows));
    }
    return rows;
}

} // namespace larchway
