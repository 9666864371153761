#include "engine/verify/VerifyTargetRows.h"

#include "engine/base/Statements.h"
#include "engine/base/TextFormat.h"
#include "engine/connect/ClientThread.h"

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

/// Streams one statement's rows into \a rows; fails with the server's error.
Outcome<> ReadInto(mysqlpp::Connection& connection, const std::string& statement, SourceRows& rows)
{
    mysqlpp::Query query = connection.query(statement);
    mysqlpp::UseQueryResult result = query.use();
    if (!result)
        return Fail(std::string(query.error()));
    std::vector<mysqlpp::mysql_type_info> types;
    for (std::size_t i = 0; i < result.num_fields(); ++i)
        types.push_back(result.field_type(static_cast<int>(i)));
    rows.SetColumns(std::move(types));
    while (const MYSQL_ROW row = result.fetch_raw_row())
        rows.AddRow(row, result.fetch_lengths());
    rows.ShrinkToFit();
    return ErrorOf(query);
}

} // namespace

Outcome<> StreamTargetTexts(mysqlpp::Connection& connection, const std::string& tablePrefix,
                            TargetTexts which, const TextTake& take)
{
    mysqlpp::Query query = connection.query(FormatText(
        which == TargetTexts::Posts ? sql::kVerifySelectPostTexts : sql::kVerifySelectCommentTexts,
        {tablePrefix}));
    mysqlpp::UseQueryResult result = query.use();
    if (!result)
        return Fail(std::string(query.error()));
    while (const MYSQL_ROW row = result.fetch_raw_row()) {
        const unsigned long* lengths = result.fetch_lengths();
        take(std::string_view(row[0] ? row[0] : "", row[0] ? lengths[0] : 0),
             std::string_view(row[1] ? row[1] : "", row[1] ? lengths[1] : 0));
    }
    return ErrorOf(query);
}

Outcome<TargetRows> ReadTargetRows(mysqlpp::Connection& connection, const std::string& tablePrefix,
                                   mysqlpp::Connection* commentsConnection)
{
    TargetRows rows;
    std::future<Outcome<>> comments;
    if (commentsConnection)
        comments = StartClientThread([commentsConnection, &tablePrefix, &rows] {
            return ReadInto(*commentsConnection,
                            SelectOf(target::kCommentColumns, tablePrefix, "comments"),
                            rows.comments);
        });
    const std::pair<std::string, SourceRows*> reads[] = {
        {SelectOf(target::kContentColumns, tablePrefix, "contents"), &rows.contents},
        {SelectOf(target::kMetaColumns, tablePrefix, "metas"), &rows.metas},
        {SelectOf(target::kRelationshipColumns, tablePrefix, "relationships"), &rows.relationships},
        {commentsConnection ? std::string()
                            : SelectOf(target::kCommentColumns, tablePrefix, "comments"),
         &rows.comments},
        {SelectOf(target::kUserColumns, tablePrefix, "users"), &rows.users},
        {SelectOf(target::kOptionColumns, tablePrefix, "options", " WHERE `user` = 0"),
         &rows.options},
        {SelectOf(target::kFieldColumns, tablePrefix, "fields"), &rows.fields},
    };
    Outcome<> read;
    for (const auto& [statement, table] : reads) {
        if (!statement.empty() && read)
            read = ReadInto(connection, statement, *table);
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
