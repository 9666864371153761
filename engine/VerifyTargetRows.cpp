/*
 * Fills a TargetRows with copies of six result sets, read one after another over a single
 * connection. Each statement passes through ReadEach, which puts the table prefix into the
 * statement, streams the result and hands every row to a lambda that appends one element. Columns
 * are taken by position, so each lambda relies on the column order of its SELECT. The first error
 * ends the sequence and becomes the return value, with the rows read so far left in place.
 */
#include "engine/VerifyTargetRows.h"

#include "engine/Statements.h"
#include "engine/TextFormat.h"

namespace larchway {

namespace {

/// A value's text, empty for NULL.
std::string Text(const mysqlpp::Row& row, int column)
{
    const mysqlpp::String& value = row[column];
    // NULL and an empty text come out alike here, so a caller that must tell them apart has to ask
    // the row itself. Passing the length keeps a value whole even when it holds a zero byte.
    return value.is_null() ? std::string() : std::string(value.data(), value.length());
}

/// Streams one statement's rows into \a take; the server's error, or empty.
template <typename Take>
std::string ReadEach(mysqlpp::Connection& connection, const char* statement,
                     const std::string& prefix, Take take)
{
    mysqlpp::Query query = connection.query(FormatText(statement, {prefix}));
    // use() fetches rows from the server as they are read, so a large table is not buffered a
    // second time beside the copies. The result has to be read to its end before the connection
    // can take the next statement, which the loop below does.
    mysqlpp::UseQueryResult result = query.use();
    if (!result)
        return query.error();
    while (const mysqlpp::Row row = result.fetch_row())
        take(row);
    // An empty row ends the loop both at the end of the result and when the connection fails
    // midway; only the error number tells them apart. Without this check a table cut off after 500
    // of 800 rows would pass as complete.
    return query.errnum() == 0 ? std::string() : query.error();
}

} // namespace

// Rows are appended and nothing is cleared first, so a second call with the same \a rows would
// hold everything twice.
std::string ReadTargetRows(mysqlpp::Connection& connection, const std::string& tablePrefix,
                           TargetRows& rows)
{
    std::string error = ReadEach(connection, sql::kVerifySelectContents, tablePrefix,
                                 [&rows](const mysqlpp::Row& row) {
                                     TargetContent content;
                                     content.cid = Text(row, 0);
                                     content.title = Text(row, 1);
                                     content.slug = Text(row, 2);
                                     content.created = Text(row, 3);
                                     // Taken from the row, because Text turns NULL into the same
                                     // empty text as an empty value.
                                     content.modifiedSet = !row[4].is_null();
                                     content.modified = Text(row, 4);
                                     content.text = Text(row, 5);
                                     content.authorId = Text(row, 6);
                                     content.type = Text(row, 7);
                                     content.status = Text(row, 8);
                                     content.password = Text(row, 9);
                                     content.commentsNum = Text(row, 10);
                                     content.allowComment = Text(row, 11);
                                     content.parent = Text(row, 12);
                                     rows.contents.push_back(std::move(content));
                                 });
    // The same test precedes every later statement: after a failure none of them runs, and the
    // first error is not overwritten.
    if (error.empty())
        error = ReadEach(
            connection, sql::kVerifySelectMetas, tablePrefix, [&rows](const mysqlpp::Row& row) {
                // The braces fill the fields in the order the struct declares them, column 0 into
                // mid up to column 7 into parent. All are strings, so a changed order in the
                // struct or the SELECT would still compile and mix up the values.
                rows.metas.push_back({Text(row, 0), Text(row, 1), Text(row, 2), Text(row, 3),
                                      Text(row, 4), Text(row, 5), Text(row, 6), Text(row, 7)});
            });
    if (error.empty())
        error = ReadEach(connection, sql::kVerifySelectRelationships, tablePrefix,
                         [&rows](const mysqlpp::Row& row) {
                             // The content's id comes first and the meta's second, as the pair in
                             // TargetRows expects.
                             rows.relationships.emplace_back(Text(row, 0), Text(row, 1));
                         });
    if (error.empty())
        error = ReadEach(
            connection, sql::kVerifySelectComments, tablePrefix, [&rows](const mysqlpp::Row& row) {
                rows.comments.push_back({Text(row, 0), Text(row, 1), Text(row, 2), Text(row, 3),
                                         Text(row, 4), Text(row, 5), Text(row, 6), Text(row, 7),
                                         Text(row, 8), Text(row, 9)});
            });
    if (error.empty())
        error = ReadEach(
            connection, sql::kVerifySelectUsers, tablePrefix, [&rows](const mysqlpp::Row& row) {
                rows.users.push_back({Text(row, 0), Text(row, 1), Text(row, 2), Text(row, 3)});
            });
    if (error.empty())
        error = ReadEach(connection, sql::kVerifySelectOptions, tablePrefix,
                         [&rows](const mysqlpp::Row& row) {
                             rows.options.emplace_back(Text(row, 0), Text(row, 1));
                         });
    return error;
}

} // namespace larchway
