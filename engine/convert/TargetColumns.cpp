/*
 * Compares the target's tables with the run's own insert statements. ColumnsOf reads the names out
 * of a statement's text, ColumnsWritten merges them without repeats, and UnfitColumns looks each
 * one up in the server's column list and returns a message for what is absent or too narrow. A
 * column added to a listed statement is therefore checked without a change here, but its width is
 * checked only if kNeededWidths has an entry for it.
 */
#include "engine/convert/TargetColumns.h"

#include "engine/base/Statements.h"
#include "engine/base/TextFormat.h"
#include "engine/convert/CategoryPlan.h"
#include "engine/convert/PostStatus.h"
#include "engine/convert/TitleLength.h"
#include "engine/model/LogMessages.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <set>
#include <strings.h>

namespace larchway {

namespace {

/// Text columns whose width the run relies on: it cuts titles and descriptions to it, keeps
/// a post as a draft when its password is longer, and writes these fixed words.
struct NeededWidth
{
    const char* table;
    // Must be in lower case, since it is compared with a name that has been lowered.
    const char* column;
    std::size_t characters;
};

// The length of a fixed word is its sizeof less the closing null, so "category" needs 8. Each word
// stands for the others its column receives: "attachment" has 10 characters, as have "post_draft"
// and "page_draft", and "publish" is as long as "waiting". A longer new type or status needs its
// entry changed.
constexpr NeededWidth kNeededWidths[] = {
    {"contents", "title", kTargetTitleLength},
    {"contents", "password", kTargetPasswordLength},
    {"metas", "description", kTargetDescriptionLength},
    {"metas", "type", sizeof "category" - 1},
    {"contents", "type", sizeof "attachment" - 1},
    {"contents", "status", sizeof "publish" - 1},
    {"comments", "type", sizeof "comment" - 1},
    {"comments", "status", sizeof "approved" - 1},
    {"users", "group", sizeof "administrator" - 1},
};

std::string Trimmed(const std::string& text)
{
    std::size_t start = 0;
    std::size_t end = text.size();
    // Backticks go along with the blanks, because the server reports a quoted name such as `group`
    // without them. The cast keeps isspace defined for bytes above 127.
    const auto loose = [](char c) {
        return std::isspace(static_cast<unsigned char>(c)) || c == '`';
    };
    while (start < end && loose(text[start]))
        ++start;
    while (end > start && loose(text[end - 1]))
        --end;
    return text.substr(start, end - start);
}

} // namespace

std::vector<WrittenColumn> ColumnsOf(const char* insertStatement)
{
    const std::string text = insertStatement;
    std::vector<WrittenColumn> columns;
    // The table's name is what directly follows the prefix placeholder. For example, "INSERT INTO
    // %0metas (name, `type`)" gives metas with name and metas with type. A statement without the
    // placeholder gives no columns.
    const std::size_t prefix = text.find("%0");
    if (prefix == std::string::npos)
        return columns;
    std::size_t nameEnd = prefix + 2;
    while (nameEnd < text.size() &&
           (std::isalnum(static_cast<unsigned char>(text[nameEnd])) || text[nameEnd] == '_'))
        ++nameEnd;
    const std::string table = text.substr(prefix + 2, nameEnd - prefix - 2);
    const std::size_t open = text.find('(', nameEnd);
    // The list ends at the first closing bracket, so it must not contain brackets itself. If no
    // opening one was found, this search starts past the end and fails too, and the check below
    // covers both.
    const std::size_t close = text.find(')', open);
    if (open == std::string::npos || close == std::string::npos)
        return columns;
    const std::string list = text.substr(open + 1, close - open - 1);
    // The last name has no comma after it, so the end of the list stands in for one. The start
    // then moves past the end, which stops the loop.
    for (std::size_t start = 0; start <= list.size();) {
        std::size_t comma = list.find(',', start);
        if (comma == std::string::npos)
            comma = list.size();
        const std::string column = Trimmed(list.substr(start, comma - start));
        if (!column.empty())
            columns.push_back(WrittenColumn{table, column});
        start = comma + 1;
    }
    return columns;
}

std::vector<WrittenColumn> ColumnsWritten()
{
    std::vector<WrittenColumn> all;
    for (const char* statement :
         {sql::kInsertCategory.head, sql::kInsertContent.head, sql::kInsertRelationship.head,
          sql::kInsertTag.head, sql::kInsertComment.head, sql::kInsertAttachment.head,
          sql::kInsertUser, sql::kWriteOption}) {
        for (WrittenColumn& column : ColumnsOf(statement)) {
            // Several statements may write the same table. Keeping one entry per column avoids
            // reporting the same problem twice.
            const bool known = std::any_of(all.begin(), all.end(), [&](const WrittenColumn& c) {
                return c.table == column.table &&
                       ::strcasecmp(c.column.c_str(), column.column.c_str()) == 0;
            });
            if (!known)
                all.push_back(std::move(column));
        }
    }
    return all;
}

std::vector<std::string> UnfitColumns(mysqlpp::Connection& connection,
                                      const std::string& tablePrefix,
                                      const std::vector<std::string>& missingTables)
{
    // Per table: each column's name in lower case, with its width in characters (0 for a
    // column that holds no text).
    std::map<std::string, std::map<std::string, std::size_t>> found;
    mysqlpp::Query query = connection.query();
    query << sql::kSelectTableColumns;
    query.parse();
    std::vector<std::string> problems;
    for (const WrittenColumn& written : ColumnsWritten()) {
        const std::string table = tablePrefix + written.table;
        // A missing table is already known to the caller. Without this skip, each of its columns
        // would be reported as well.
        if (std::find(missingTables.begin(), missingTables.end(), table) != missingTables.end())
            continue;
        // Each table is queried once, when its first column comes up. The entry is made before the
        // rows are read, so even a table that returns none is not queried again.
        if (!found.count(table)) {
            mysqlpp::SQLQueryParms parameters;
            parameters << table;
            auto& columns = found[table];
            for (const mysqlpp::Row& row : query.store(parameters)) {
                std::string name = row[0].c_str();
                // A NULL width is stored as 0, which means that the column exists but has no width
                // to check.
                columns[AsciiLower(std::move(name))] =
                    row[1].is_null() ? 0 : std::strtoull(row[1].c_str(), nullptr, 10);
            }
        }
        // Column names are compared without case, as the server does.
        const std::string name = AsciiLower(written.column);
        const auto column = found[table].find(name);
        if (column == found[table].end()) {
            problems.push_back(FormatText(message::kColumnMissing, {table, written.column}));
            continue;
        }
        for (const NeededWidth& needed : kNeededWidths) {
            // A width of 0 passes here. If contents.type were 8 characters wide, it would be
            // reported, since "attachment" needs 10.
            if (written.table == needed.table && name == needed.column && column->second != 0 &&
                column->second < needed.characters)
                problems.push_back(
                    FormatText(message::kColumnTooNarrow,
                               {table, written.column, std::to_string(column->second),
                                std::to_string(needed.characters)}));
        }
    }
    return problems;
}

} // namespace larchway
