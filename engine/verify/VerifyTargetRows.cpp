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

/// Streams one statement's rows into \a rows; fails with the server's error.
Outcome<> ReadInto(mysqlpp::Connection& connection, const char* statement,
                   const std::string& prefix, SourceRows& rows)
{
    mysqlpp::Query query = connection.query(FormatText(statement, {prefix}));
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
            return ReadInto(*commentsConnection, sql::kVerifySelectComments, tablePrefix,
                            rows.comments);
        });
    const std::pair<const char*, SourceRows*> reads[] = {
        {sql::kVerifySelectContents, &rows.contents},
        {sql::kVerifySelectMetas, &rows.metas},
        {sql::kVerifySelectRelationships, &rows.relationships},
        {commentsConnection ? nullptr : sql::kVerifySelectComments, &rows.comments},
        {sql::kVerifySelectUsers, &rows.users},
        {sql::kVerifySelectOptions, &rows.options},
        {sql::kVerifySelectFields, &rows.fields},
    };
    Outcome<> read;
    for (const auto& [statement, table] : reads) {
        if (statement && read)
            read = ReadInto(connection, statement, tablePrefix, *table);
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
