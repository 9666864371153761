#include "engine/verify/VerifyTargetRows.h"

#include "engine/base/TextFormat.h"
#include "engine/connect/ClientThread.h"

#include <algorithm>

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

} // namespace

Outcome<TargetRows> ReadTargetRows(mysqlpp::Connection& connection, const std::string& tablePrefix,
                                   mysqlpp::Connection* commentsConnection, const TextTakes& texts)
{
    TargetRows rows;
    const std::string commentsStatement =
        SelectOf(target::kCommentColumns, tablePrefix, "comments");
    std::future<Outcome<>> comments;
    if (commentsConnection)
        comments = StartClientThread([commentsConnection, &commentsStatement, &rows, &texts] {
            return ReadInto(*commentsConnection, commentsStatement, rows.comments,
                            CommentTextsTo(texts));
        });
    struct Read
    {
        std::string statement;
        SourceRows* rows;
        TextOut takeText;
    };
    const Read reads[] = {
        {SelectOf(target::kContentColumns, tablePrefix, "contents"), &rows.contents,
         PostTextsTo(texts)},
        {SelectOf(target::kMetaColumns, tablePrefix, "metas"), &rows.metas, {}},
        {SelectOf(target::kRelationshipColumns, tablePrefix, "relationships"),
         &rows.relationships,
         {}},
        {commentsConnection ? std::string() : commentsStatement, &rows.comments,
         CommentTextsTo(texts)},
        {SelectOf(target::kUserColumns, tablePrefix, "users"), &rows.users, {}},
        {SelectOf(target::kOptionColumns, tablePrefix, "options", " WHERE `user` = 0"),
         &rows.options,
         {}},
        {SelectOf(target::kFieldColumns, tablePrefix, "fields"), &rows.fields, {}},
    };
    Outcome<> read;
    for (const Read& each : reads) {
        if (!each.statement.empty() && read)
            read = ReadInto(connection, each.statement, *each.rows, each.takeText);
    }
    // The thread's reading ends before the rows it fills can go.
    if (comments.valid()) {
        Outcome<> commentsRead = comments.get();
        if (read)
            read = std::move(commentsRead);
    }
    if (!read)
        return Fail(read.Error());
    return rows;
}

} // namespace larchway
