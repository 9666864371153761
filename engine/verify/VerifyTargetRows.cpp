#include "engine/verify/VerifyTargetRows.h"

#include "engine/base/Statements.h"
#include "engine/base/TextFormat.h"
#include "engine/connect/ClientThread.h"

namespace larchway {

namespace {

/// Streams one statement's rows into \a rows; the server's error, or empty.
std::string ReadInto(mysqlpp::Connection& connection, const char* statement,
                     const std::string& prefix, SourceRows& rows)
{
    mysqlpp::Query query = connection.query(FormatText(statement, {prefix}));
    mysqlpp::UseQueryResult result = query.use();
    if (!result)
        return query.error();
    std::vector<mysqlpp::mysql_type_info> types;
    for (std::size_t i = 0; i < result.num_fields(); ++i)
        types.push_back(result.field_type(static_cast<int>(i)));
    rows.SetColumns(std::move(types));
    while (const MYSQL_ROW row = result.fetch_raw_row())
        rows.AddRow(row, result.fetch_lengths());
    rows.ShrinkToFit();
    return query.errnum() == 0 ? std::string() : query.error();
}

} // namespace

std::string StreamTargetTexts(mysqlpp::Connection& connection, const std::string& tablePrefix,
                              TargetTexts which, const TextTake& take)
{
    mysqlpp::Query query = connection.query(FormatText(
        which == TargetTexts::Posts ? sql::kVerifySelectPostTexts : sql::kVerifySelectCommentTexts,
        {tablePrefix}));
    mysqlpp::UseQueryResult result = query.use();
    if (!result)
        return query.error();
    while (const MYSQL_ROW row = result.fetch_raw_row()) {
        const unsigned long* lengths = result.fetch_lengths();
        take(std::string_view(row[0] ? row[0] : "", row[0] ? lengths[0] : 0),
             std::string_view(row[1] ? row[1] : "", row[1] ? lengths[1] : 0));
    }
    return query.errnum() == 0 ? std::string() : query.error();
}

std::string ReadTargetRows(mysqlpp::Connection& connection, const std::string& tablePrefix,
                           TargetRows& rows, mysqlpp::Connection* commentsConnection)
{
    std::future<std::string> comments;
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
    std::string error;
    for (const auto& [statement, table] : reads) {
        if (statement && error.empty())
            error = ReadInto(connection, statement, tablePrefix, *table);
    }
    // The thread's reading ends before the rows it fills can go.
    if (comments.valid()) {
        std::string commentsError = comments.get();
        if (error.empty())
            error = std::move(commentsError);
    }
    return error;
}

} // namespace larchway
