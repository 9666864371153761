#include "engine/source/SourceReader.h"

#include "engine/base/Statements.h"
#include "engine/base/TextCodec.h"
#include "engine/base/TextFormat.h"
#include "engine/connect/ClientThread.h"
#include "engine/connect/SessionBudget.h"
#include "engine/model/Milestones.h"
#include "engine/source/CommentTree.h"
#include "engine/source/PartedRead.h"
#include "engine/source/SiteReader.h"

#include <algorithm>
#include <deque>
#include <future>
#include <memory>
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

template <typename T> using ReadOutcome = Outcome<T, SourceReadFailure>;

/// The failure of the statement \a query ran last, a read of \a table.
FailureOf<SourceReadFailure> FailedRead(const mysqlpp::Query& query, const std::string& table)
{
    return Fail(SourceReadFailure{table, query.error()});
}

ReadOutcome<mysqlpp::StoreQueryResult> StoreText(mysqlpp::Query& query, const std::string& text,
                                                 const std::string& table)
{
    query.reset();
    query << text;
    mysqlpp::StoreQueryResult result = query.store();
    if (query.errnum() != 0)
        return FailedRead(query, table);
    return result;
}

/// Streams the rows of \a text into a compact table (see StreamRows); a failure is a failed
/// read of \a table.
ReadOutcome<SourceRows> UseText(mysqlpp::Connection& connection, const std::string& text,
                                const std::string& table)
{
    SourceRows rows;
    if (const Outcome<> read = StreamRows(connection, text, rows); !read)
        return Fail(SourceReadFailure{table, read.Error()});
    return rows;
}

/// Each post's comments that the source shows (not hidden; NULL counts as shown), 0
/// included, counted from the comments read: the server would read them all once more.
void CountShownComments(SourceSnapshot& snapshot)
{
    // Keys view the rows' own bytes: no string is made per comment.
    std::unordered_map<std::string_view, unsigned long long> shown;
    for (const CommentRow& comment : snapshot.commentRows) {
        // A NULL reads as the text "NULL".
        if (comment[column::kCommentHide].compare("y") != 0)
            ++shown[ValueView(comment[column::kCommentPostId])];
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
using SourceTableList = std::vector<std::pair<std::string, bool>>;

bool AllTransactional(const SourceTableList& tables)
{
    return std::all_of(tables.begin(), tables.end(), [](const auto& t) { return t.second; });
}

ReadOutcome<SourceTableList> SourceTables(mysqlpp::Connection& connection,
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
        return FailedRead(query, "information_schema.TABLES");
    SourceTableList tables;
    for (const mysqlpp::Row& row : found)
        tables.emplace_back(row[0].c_str(), row[1].compare("YES") == 0);
    return tables;
}

/// Holds every source table with a read lock, so that nobody writes them while the read
/// goes on; every connection sees the same rows. False when the account may not lock them.
bool LockForRead(mysqlpp::Connection& connection, const SourceTableList& tables)
{
    std::string list;
    for (const auto& table : tables)
        list += (list.empty() ? "`" : ", `") + table.first + "` READ";
    mysqlpp::Query query = connection.query();
    query << FormatText(sql::kLockTablesForRead, {list});
    return query.exec();
}

/// How every read of the source sees the blog as it was at one moment.
enum class CommonView
{
    Snapshot,   ///< one consistent snapshot on every connection
    ReadLocked, ///< tables without transactions, read under a read lock held until the end
    OwnOnly,    ///< the others cannot share the first one's view: everything goes through it
};

/// Makes every read of the source see the blog as it was at one moment. Tables with
/// transactions: one consistent snapshot on all connections, started together under a short
/// global read lock. Tables without (MyISAM) have no snapshot: they are read under a read
/// lock held until the reading ends, which the other connections may read under too. When
/// the account may not take the lock, everything is read through \a connection, in its own
/// snapshot. A failure to start that one is a failed read.
ReadOutcome<CommonView> StartCommonSnapshot(mysqlpp::Connection& connection,
                                            const std::vector<mysqlpp::Connection*>& others,
                                            const std::string& prefix,
                                            const SourceTableList& tables)
{
    const bool allTransactional = AllTransactional(tables);
    // Without one of the tables every run reads, the read fails as it is, with the server's
    // own words for the missing table rather than the lock's.
    const auto present = [&](const char* table) {
        return std::any_of(tables.begin(), tables.end(),
                           [&](const auto& t) { return t.first == prefix + table; });
    };
    const bool complete =
        present("blog") && present("comment") && present("sort") && present("tag");
    if (!allTransactional && complete && LockForRead(connection, tables))
        return CommonView::ReadLocked;
    if (!Execute(connection, sql::kSetRepeatableRead))
        return Fail(SourceReadFailure{sql::kSetRepeatableRead, connection.error()});
    for (mysqlpp::Connection* each : others) {
        if (!Execute(*each, sql::kSetRepeatableRead))
            return Fail(SourceReadFailure{sql::kSetRepeatableRead, each->error()});
    }
    bool together = false;
    if (!others.empty() && Execute(connection, sql::kSetShortLockWait)) {
        if (Execute(connection, sql::kFlushWithReadLock)) {
            together = Execute(connection, sql::kStartSnapshot);
            for (mysqlpp::Connection* each : others)
                together = together && Execute(*each, sql::kStartSnapshot);
            // Whatever happened, the blog's writers wait no longer.
            Execute(connection, sql::kUnlockTables);
        }
        Execute(connection, sql::kSetDefaultLockWait);
    }
    if (together)
        return CommonView::Snapshot;
    // In the same session a START TRANSACTION commits what the first one began.
    if (!Execute(connection, sql::kStartSnapshot))
        return Fail(SourceReadFailure{sql::kStartSnapshot, connection.error()});
    return CommonView::OwnOnly;
}

/// The posts' and comments' statements, each cut into key ranges when \a parts allows
/// (see KeyRanges), so that several connections read them side by side.
struct LargeReads
{
    std::vector<std::string> posts;
    std::vector<std::string> comments;
};

/// A table whose bounds cannot be read (it is missing, say) is read whole, so that its
/// failure comes in its turn.
LargeReads CutLargeReads(mysqlpp::Connection& connection, const SourceColumns& columns,
                         const std::string& prefix, std::size_t parts)
{
    // A range's condition follows the statement: there must be nothing after its table.
    static_assert(source_select::kPosts.tail[0] == '\0' && source_select::kComments.tail[0] == '\0',
                  "the large tables' selects end with their table");
    LargeReads reads;
    const struct
    {
        const SourceSelect* select;
        const char* key;
        std::vector<std::string>* into;
    } cuts[] = {{&source_select::kPosts, "gid", &reads.posts},
                {&source_select::kComments, "cid", &reads.comments}};
    for (const auto& [select, key, into] : cuts) {
        const auto ranges = KeyRanges(connection, prefix + select->table, key, parts);
        for (const std::string& range :
             ranges ? ranges.Value() : std::vector<std::string>{std::string()})
            into->push_back(SelectText(*select, columns, prefix) + range);
    }
    return reads;
}

/// Reads into \a snapshot until the first failed statement.
ReadOutcome<void> ReadInto(SourceSnapshot& snapshot, mysqlpp::Connection& connection,
                           const std::string& tablePrefix, const ProgressFunction& progress,
                           const OpenSession& openFurther)
{
    mysqlpp::Query query = connection.query();
    SourceColumns columns;
    if (const Outcome<> read = columns.Read(query, tablePrefix); !read)
        return Fail(SourceReadFailure{"information_schema.COLUMNS", read.Error()});
    snapshot.layout = LayoutOf(columns);

    // The posts and the comments, the most rows, go over further connections as far as the
    // server allows, in key ranges, while the rest is read here: a server reading a cold table
    // from its disk gives several readers several times one reader's speed. The ranges cover
    // every id, so cutting them before the snapshot starts misses no row.
    const auto tables = SourceTables(connection, tablePrefix);
    if (!tables)
        return Fail(tables.Error());
    const std::size_t budget = openFurther ? SessionBudget(query) : 1;
    // Tables without transactions are read whole, in the order they keep their rows: no cut.
    const LargeReads large = CutLargeReads(connection, columns, tablePrefix,
                                           AllTransactional(tables.Value()) ? budget : 1);
    const std::size_t largeParts = large.posts.size() + large.comments.size();
    std::vector<std::unique_ptr<mysqlpp::Connection>> further =
        OpenSessions(openFurther, std::min(budget, largeParts) - 1);
    std::vector<mysqlpp::Connection*> others;
    for (const std::unique_ptr<mysqlpp::Connection>& reader : further)
        others.push_back(reader.get());

    const auto started = StartCommonSnapshot(connection, others, tablePrefix, tables.Value());
    if (!started)
        return Fail(started.Error());
    // Ranges read in turn by one connection give the rows of the whole table in the same order,
    // so a connection left to read alone takes them all.
    std::deque<ReadPart> parts;
    for (const std::vector<std::string>* reads : {&large.posts, &large.comments})
        for (const std::string& statement : *reads)
            parts.push_back({statement, {}, {}, {}});
    const std::size_t postParts = large.posts.size();
    // Sessions that cannot share this one's view go, and free their slots for others.
    if (started.Value() == CommonView::OwnOnly) {
        others.clear();
        further.clear();
    }
    // The further readers start on the large tables at once; this connection reads the rest
    // first and then takes its share. The failures count in the order of the statements, as
    // if read in turn.
    PartQueue queue(parts);
    std::vector<std::future<void>> running;
    for (mysqlpp::Connection* other : others)
        running.push_back(StartClientThread([&queue, other] { queue.ReadOn(*other); }));
    const auto readTheRest = [&]() -> ReadOutcome<void> {
        auto categories =
            UseText(connection, SelectText(source_select::kCategories, columns, tablePrefix),
                    tablePrefix + "sort");
        if (!categories)
            return Fail(categories.Error());
        snapshot.categoryRows = CategoryRows(std::move(categories).Value());
        progress(kCategoriesRead);

        const auto readTags = StoreText(
            query, SelectText(source_select::kTags, columns, tablePrefix), tablePrefix + "tag");
        if (!readTags)
            return Fail(readTags.Error());
        const mysqlpp::StoreQueryResult& tags = readTags.Value();
        snapshot.tagRecords.reserve(tags.num_rows());
        for (const mysqlpp::Row& tag : tags) {
            const mysqlpp::String& postIds = tag[column::kTagPostIds];
            snapshot.tagRecords.push_back(
                TagRecord{tag[column::kTagName], postIds.is_null()
                                                     ? std::vector<mysqlpp::String>()
                                                     : SplitPostIds(Utf8ToAnsi(postIds.c_str()))});
        }
        progress(kTagsRead);
        return {};
    };
    const ReadOutcome<void> rest = readTheRest();
    if (!rest)
        queue.Stop();
    queue.ReadOn(connection);
    for (std::future<void>& thread : running)
        thread.get();
    if (!rest)
        return Fail(rest.Error());

    SourceRows posts;
    if (const Outcome<> joined = JoinParts(parts, 0, postParts, posts); !joined)
        return Fail(SourceReadFailure{tablePrefix + "blog", joined.Error()});
    snapshot.postRows = PostRows(std::move(posts));
    SourceRows comments;
    if (const Outcome<> joined = JoinParts(parts, postParts, parts.size(), comments); !joined)
        return Fail(SourceReadFailure{tablePrefix + "comment", joined.Error()});
    snapshot.commentRows = CommentRows(std::move(comments));
    CountShownComments(snapshot);
    snapshot.commentLoopsCut = CommentsClosingLoops(snapshot.commentRows);
    auto site = ReadSite(connection, tablePrefix, columns);
    if (!site)
        return Fail(site.Error());
    snapshot.site = std::move(site).Value();
    CollectCommentUsers(snapshot);
    // Ends the snapshots (they read only) or lets the blog's writers go on.
    if (started.Value() != CommonView::ReadLocked) {
        Execute(connection, sql::kCommit);
        for (mysqlpp::Connection* other : others)
            Execute(*other, sql::kCommit);
    } else {
        Execute(connection, sql::kUnlockTables);
    }
    return {};
}

} // namespace

Outcome<SourceSnapshot, SourceReadFailure> ReadSource(mysqlpp::Connection& connection,
                                                      const std::string& tablePrefix,
                                                      const ProgressFunction& progress,
                                                      const OpenSession& openFurther)
{
    SourceSnapshot snapshot;
    if (auto read = ReadInto(snapshot, connection, tablePrefix, progress, openFurther); !read)
        return Fail(read.Error());
    return snapshot;
}

} // namespace larchway
