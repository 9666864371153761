/*
 * Reads the target blog's tables, the two large ones in key ranges that several connections can
 * share. ReadTargetRows turns each range and each small table into a part with its statement, lets
 * the readers work through the parts, then joins the results by their positions in the list. Post
 * texts and whole comments go to the caller's takes as they arrive, so they are not held in
 * TargetRows. The order in which parts are added therefore decides where each result is found
 * again.
 */
#include "engine/verify/VerifyTargetRows.h"

#include "engine/base/TextFormat.h"
#include "engine/connect/SessionBudget.h"
#include "engine/source/PartedRead.h"

#include <algorithm>
#include <deque>
#include <iterator>

namespace larchway {

namespace {

/// "SELECT the columns FROM `prefix table`", then \a condition.
template <std::size_t N>
std::string SelectOf(const char* const (&columns)[N], const std::string& prefix, const char* table,
                     const char* condition = "")
{
    // The condition follows the closing backtick directly, so it must bring its own leading space,
    // as " WHERE `user` = 0" does.
    return SelectOfColumns(columns) + " FROM `" + prefix + table + "`" + condition;
}

/// The posts' and pages' texts go to \a takes; the attachments' stay in their rows.
RowTake PostTextsTo(const RowTakes& takes)
{
    // Holds a reference to the caller's takes, which must live until the parts have been read.
    return [&takes](const char** values, const unsigned long* lengths) {
        if (ValueOf(values[target::kType], lengths[target::kType]) == "attachment")
            return true;
        takes.post(ValueOf(values[target::kCid], lengths[target::kCid]),
                   ValueOf(values[target::kModified], lengths[target::kModified]),
                   ValueOf(values[target::kText], lengths[target::kText]));
        // The text has been handed over; clearing it keeps the rest of the row without the text's
        // memory.
        values[target::kText] = nullptr;
        return true;
    };
}

/// Every comment goes to \a takes whole and is not kept.
RowTake CommentsTo(const RowTakes& takes)
{
    return [&takes](const char** values, const unsigned long* lengths) {
        takes.comment(values, lengths);
        return false;
    };
}

} // namespace

Outcome<TargetRows> ReadTargetRows(mysqlpp::Connection& connection, const std::string& tablePrefix,
                                   const RowTakes& takes, const OpenSession& openFurther)
{
    // Without a way to open further sessions the budget stays 1, and everything is read through
    // the given connection.
    std::size_t budget = 1;
    if (openFurther) {
        mysqlpp::Query query = connection.query();
        budget = SessionBudget(query);
    }
    const auto contentRanges = KeyRanges(connection, tablePrefix + "contents", "cid", budget);
    if (!contentRanges)
        return Fail(contentRanges.Error());
    const auto commentRanges = KeyRanges(connection, tablePrefix + "comments", "coid", budget);
    if (!commentRanges)
        return Fail(commentRanges.Error());

    // The large tables' parts first, so that the readers share them from the start.
    std::deque<ReadPart> parts;
    for (const std::string& range : contentRanges.Value())
        parts.push_back({SelectOf(target::kContentColumns, tablePrefix, "contents", range.c_str()),
                         PostTextsTo(takes),
                         {},
                         {}});
    for (const std::string& range : commentRanges.Value())
        parts.push_back({SelectOf(target::kCommentColumns, tablePrefix, "comments", range.c_str()),
                         CommentsTo(takes),
                         {},
                         {}});
    // Marks where the small tables begin. With 4 content ranges and 3 comment ranges it is 7:
    // contents are parts 0 to 3, comments 4 to 6, metas 7 and fields 11.
    const std::size_t largeParts = parts.size();
    TargetRows rows;
    SourceRows* const smallTables[] = {&rows.metas, &rows.relationships, &rows.users, &rows.options,
                                       &rows.fields};
    // These statements must stand in the order of smallTables, since the results are matched by
    // position alone. They have no take, so their rows are kept whole.
    for (const std::string& statement :
         {SelectOf(target::kMetaColumns, tablePrefix, "metas"),
          SelectOf(target::kRelationshipColumns, tablePrefix, "relationships"),
          SelectOf(target::kUserColumns, tablePrefix, "users"),
          SelectOf(target::kOptionColumns, tablePrefix, "options", " WHERE `user` = 0"),
          SelectOf(target::kFieldColumns, tablePrefix, "fields")})
        parts.push_back({statement, {}, {}, {}});

    // The given connection is one of the readers, hence the minus one: a budget of 4 with 7 large
    // parts opens 3 more. Readers beyond the number of large parts are not opened.
    const std::vector<std::unique_ptr<mysqlpp::Connection>> further =
        OpenSessions(openFurther, std::min(budget, largeParts) - 1);
    std::vector<mysqlpp::Connection*> readers{&connection};
    for (const std::unique_ptr<mysqlpp::Connection>& reader : further)
        readers.push_back(reader.get());
    ReadParts(parts, readers);

    const std::size_t contents = contentRanges.Value().size();
    if (const Outcome<> joined = JoinParts(parts, 0, contents, rows.contents); !joined)
        return Fail(joined.Error());
    // The comments were checked as they came: only their failure counts.
    if (const Outcome<> failed = FirstFailure(parts, contents, largeParts); !failed)
        return Fail(failed.Error());
    // Each small table is exactly one part, so its range runs from its own index to the next.
    for (std::size_t table = 0; table < std::size(smallTables); ++table) {
        if (const Outcome<> joined =
                JoinParts(parts, largeParts + table, largeParts + table + 1, *smallTables[table]);
            !joined)
            return Fail(joined.Error());
    }
    return rows;
}

} // namespace larchway
