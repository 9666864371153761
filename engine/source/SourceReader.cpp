#include "engine/source/SourceReader.h"

#include "engine/base/Statements.h"
#include "engine/base/TextCodec.h"
#include "engine/base/TextFormat.h"
#include "engine/connect/ClientThread.h"
#include "engine/model/Milestones.h"
#include "engine/source/CommentTree.h"
#include "engine/source/SiteReader.h"

#include <algorithm>
#include <future>
#include <unordered_map>

namespace larchway {

std::vector<mysqlpp::String> SplitPostIds(std::string_view text)
{
    // UTF-8 never uses the comma's byte inside a multibyte character, so a byte-wise
    // search cannot split a character.
    std::vector<mysqlpp::String> ids;
    const mysqlpp::mysql_type_info stringType(MYSQL_TYPE_STRING, false, false);
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string_view::npos)
            comma = text.size();
        if (comma > start)
            ids.emplace_back(text.data() + start, comma - start, stringType, false);
        start = comma + 1;
    }
    return ids;
}

namespace {

/// Thrown by the one helper every read goes through, caught by ReadSource.
struct ReadFailed
{
    SourceReadFailure failure;
};

mysqlpp::StoreQueryResult Checked(mysqlpp::Query& query, const mysqlpp::StoreQueryResult& result,
                                  const std::string& table)
{
    if (query.errnum() != 0)
        throw ReadFailed{{table, query.error()}};
    return result;
}

mysqlpp::StoreQueryResult StoreText(mysqlpp::Query& query, const std::string& text,
                                    const std::string& table)
{
    query.reset();
    query << text;
    return Checked(query, query.store(), table);
}

/// Streams the rows of \a text into a compact table, row by row as the server sends them,
/// so that no whole result is held twice. A statement that fails, or a read that breaks off
/// in the middle, is a failed read of \a table.
SourceRows UseText(mysqlpp::Query& query, const std::string& text, const std::string& table)
{
    query.reset();
    query << text;
    SourceRows rows;
    mysqlpp::UseQueryResult result = query.use();
    if (!result)
        throw ReadFailed{{table, query.error()}};
    std::vector<mysqlpp::mysql_type_info> types;
    for (std::size_t i = 0; i < result.num_fields(); ++i)
        types.push_back(result.field_type(static_cast<int>(i)));
    rows.SetColumns(std::move(types));
    while (const MYSQL_ROW row = result.fetch_raw_row())
        rows.AddRow(row, result.fetch_lengths());
    if (query.errnum() != 0)
        throw ReadFailed{{table, query.error()}};
    rows.ShrinkToFit();
    return rows;
}

/// Each post's comments that the source shows (not hidden; NULL counts as shown), 0
/// included, counted from the comments read: the server would read them all once more.
void CountShownComments(SourceSnapshot& snapshot)
{
    std::unordered_map<std::string, unsigned long long> shown;
    for (const CommentRow& comment : snapshot.commentRows) {
        // A NULL reads as the text "NULL".
        if (comment[column::kCommentHide].compare("y") != 0)
            ++shown[ValueText(comment[column::kCommentPostId])];
    }
    for (const PostRow& post : snapshot.postRows) {
        std::string gid = ValueText(post[column::kGid]);
        const auto found = shown.find(gid);
        snapshot.commentCounts.emplace(std::move(gid),
                                       found == shown.end() ? "0" : std::to_string(found->second));
    }
}

/// The comments written by an account, taken from the comments read rather than from a
/// second pass of the server over them.
void CollectCommentUsers(SourceSnapshot& snapshot)
{
    for (const CommentRow& comment : snapshot.commentRows) {
        const SourceValue uid = comment[column::kCommentUid];
        if (!uid.is_null() && uid.compare("0") != 0)
            snapshot.site.commentUsers.emplace(ValueText(comment[column::kCommentId]),
                                               ValueText(uid));
    }
}

bool Execute(mysqlpp::Connection& connection, const char* statement)
{
    mysqlpp::Query query = connection.query();
    query << statement;
    return query.exec();
}

/// The source tables present, each with whether it keeps transactions.
std::vector<std::pair<std::string, bool>> SourceTables(mysqlpp::Connection& connection,
                                                       const std::string& prefix)
{
    mysqlpp::Query query = connection.query();
    query << sql::kSelectSourceTables;
    query.parse();
    mysqlpp::SQLQueryParms names;
    for (const char* table : {"blog", "comment", "sort", "tag", "user", "options", "attachment"})
        names << prefix + table;
    const mysqlpp::StoreQueryResult found = query.store(names);
    if (query.errnum() != 0)
        throw ReadFailed{{"information_schema.TABLES", query.error()}};
    std::vector<std::pair<std::string, bool>> tables;
    for (const mysqlpp::Row& row : found)
        tables.emplace_back(row[0].c_str(), row[1].compare("YES") == 0);
    return tables;
}

/// Holds every source table with a read lock, so that nobody writes them while the read
/// goes on; every connection sees the same rows. False when the account may not lock them.
bool LockForRead(mysqlpp::Connection& connection,
                 const std::vector<std::pair<std::string, bool>>& tables)
{
    std::string list;
    for (const auto& table : tables)
        list += (list.empty() ? "`" : ", `") + table.first + "` READ";
    mysqlpp::Query query = connection.query();
    query << FormatText(sql::kLockTablesForRead, {list});
    return query.exec();
}

/// Makes every read of the source see the blog as it was at one moment. Tables with
/// transactions: one consistent snapshot on both connections, started together under a short
/// global read lock. Tables without (MyISAM) have no snapshot: they are read under a read
/// lock held until the reading ends. Returns the second connection, or null when it cannot
/// share the first one's view (the account may not take the lock): everything is then read
/// through \a connection, in its own snapshot. A failure to start that one is a failed read.
mysqlpp::Connection* StartCommonSnapshot(mysqlpp::Connection& connection,
                                         mysqlpp::Connection* second, const std::string& prefix,
                                         bool& tablesLocked)
{
    const auto tables = SourceTables(connection, prefix);
    const bool allTransactional =
        std::all_of(tables.begin(), tables.end(), [](const auto& t) { return t.second; });
    // Without one of the tables every run reads, the read fails as it is, with the server's
    // own words for the missing table rather than the lock's.
    const auto present = [&](const char* table) {
        return std::any_of(tables.begin(), tables.end(),
                           [&](const auto& t) { return t.first == prefix + table; });
    };
    const bool complete =
        present("blog") && present("comment") && present("sort") && present("tag");
    if (!allTransactional && complete && LockForRead(connection, tables)) {
        tablesLocked = true;
        return second;
    }
    for (mysqlpp::Connection* each : {&connection, second}) {
        if (each && !Execute(*each, sql::kSetRepeatableRead))
            throw ReadFailed{{sql::kSetRepeatableRead, each->error()}};
    }
    bool together = false;
    if (second && Execute(connection, sql::kSetShortLockWait)) {
        if (Execute(connection, sql::kFlushWithReadLock)) {
            together =
                Execute(connection, sql::kStartSnapshot) && Execute(*second, sql::kStartSnapshot);
            // Whatever happened, the blog's writers wait no longer.
            Execute(connection, sql::kUnlockTables);
        }
        Execute(connection, sql::kSetDefaultLockWait);
    }
    if (together)
        return second;
    // In the same session a START TRANSACTION commits what the first one began.
    if (!Execute(connection, sql::kStartSnapshot))
        throw ReadFailed{{sql::kStartSnapshot, connection.error()}};
    return nullptr;
}

void ReadInto(SourceSnapshot& snapshot, mysqlpp::Connection& connection,
              mysqlpp::Connection* commentsConnection, const std::string& tablePrefix,
              const ProgressFunction& progress)
{
    bool tablesLocked = false;
    commentsConnection =
        StartCommonSnapshot(connection, commentsConnection, tablePrefix, tablesLocked);
    mysqlpp::Query query = connection.query();

    SourceColumns columns;
    std::string columnsError;
    if (!columns.Read(query, tablePrefix, columnsError))
        throw ReadFailed{{"information_schema.COLUMNS", columnsError}};
    snapshot.layout = LayoutOf(columns);
    const SourceLayout& layout = snapshot.layout;

    // Only the current generation records which account wrote a comment, and with what.
    const std::string commentsStatement = FormatText(
        sql::kSelectComments, {columns.Has("comment", "uid") ? "`uid`" : "0",
                               columns.Has("comment", "agent") ? "`agent`" : "''", tablePrefix});
    const std::string commentTable = tablePrefix + "comment";
    // The comments, the most rows, come over a connection of their own while the rest is
    // read: the server scans both tables at once. Their failure counts after those before
    // them, as if read in turn.
    std::future<SourceRows> comments;
    if (commentsConnection)
        comments = StartClientThread([&] {
            mysqlpp::Query commentsQuery = commentsConnection->query();
            return UseText(commentsQuery, commentsStatement, commentTable);
        });

    snapshot.categoryRows = UseText(
        query,
        FormatText(sql::kSelectCategories,
                   {layout.categoryHasParent ? "pid" : "0", layout.categoryHasOrder ? "taxis" : "0",
                    layout.categoryHasDescription ? "description" : "NULL", tablePrefix}),
        tablePrefix + "sort");
    progress(kCategoriesRead);

    const mysqlpp::StoreQueryResult tags =
        StoreText(query, FormatText(sql::kSelectTags, {tablePrefix}), tablePrefix + "tag");
    snapshot.tagRecords.reserve(tags.num_rows());
    for (const mysqlpp::Row& tag : tags)
        snapshot.tagRecords.push_back(
            TagRecord{tag[1], tag[2].is_null() ? std::vector<mysqlpp::String>()
                                               : SplitPostIds(Utf8ToAnsi(tag[2].c_str()))});
    progress(kTagsRead);

    snapshot.postRows =
        UseText(query, FormatText(sql::kSelectPosts, {tablePrefix}), tablePrefix + "blog");
    snapshot.commentRows =
        comments.valid() ? comments.get() : UseText(query, commentsStatement, commentTable);
    CountShownComments(snapshot);
    snapshot.commentLoopsCut = CommentsClosingLoops(snapshot.commentRows);
    const SourceReadFailure site = ReadSite(connection, tablePrefix, columns, snapshot.site);
    if (!site.table.empty())
        throw ReadFailed{site};
    CollectCommentUsers(snapshot);
    // Ends the snapshots (they read only) or lets the blog's writers go on.
    for (mysqlpp::Connection* each : {&connection, commentsConnection}) {
        if (each)
            Execute(*each, sql::kCommit);
    }
    if (tablesLocked)
        Execute(connection, sql::kUnlockTables);
}

} // namespace

SourceSnapshot ReadSource(mysqlpp::Connection& connection, const std::string& tablePrefix,
                          const ProgressFunction& progress, SourceReadFailure* failure,
                          mysqlpp::Connection* commentsConnection)
{
    SourceSnapshot snapshot;
    try {
        ReadInto(snapshot, connection, commentsConnection, tablePrefix, progress);
    } catch (const ReadFailed& failed) {
        if (failure)
            *failure = failed.failure;
    }
    return snapshot;
}

} // namespace larchway
