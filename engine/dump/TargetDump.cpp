/*
 * Turns the rows a conversion left in a database into one SQL file for import elsewhere.
 * WriteTargetDump opens a temporary file, writes the header that names the tables and starts a
 * transaction, and lets WriteBody add the accounts, the administrator's screen name, the emptied
 * tables and the changed settings before COMMIT. DumpWriter is what they share: it reads over the
 * connection, quotes values and keeps the first error. After a failure nothing more is written, so
 * callers may ignore single results and look at ok_ at the end. Only a file that was fully
 * written, synced and closed is renamed to its final name.
 */
#include "engine/dump/TargetDump.h"

#include "engine/base/Platform.h"
#include "engine/base/SqlIdentifier.h"
#include "engine/base/TextFormat.h"
#include "engine/dump/TypechoSchema.h"
#include "engine/model/WriteReport.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <unistd.h>

namespace larchway {

namespace {

// The prefix, then the tables it needs, "`a`, `b`".
constexpr char kHeader[] =
    "-- Larchway：由 Emlog 博客转换而来的数据，供导入刚安装好的 Typecho 1.3 博客的数据库。\n"
    "-- Larchway: an Emlog blog converted for a freshly installed Typecho 1.3 blog.\n"
    "--\n"
    "-- 表前缀 / table prefix: %s\n"
    "-- 导入后，表 metas、contents、relationships、comments 的原有行被替换为转换后的行，\n"
    "-- users 表加入源博客的作者账户，options 表写入站点设置；管理员（uid 1）的登录名、\n"
    "-- 邮箱和密码以及站点地址（siteUrl）保持不变。\n"
    "--\n"
    "-- 导入方法 / how to import:\n"
    "--   phpMyAdmin：选中 Typecho 的数据库，打开“导入”页面，选择本文件（超过上传大小限制时\n"
    "--   先用 gzip 压缩成 .sql.gz，phpMyAdmin 能直接导入）。\n"
    "--   命令行 / command line: mariadb DATABASE < FILE\n"
    "-- 每条语句都小于 1 MB。出错时导入停止，事务回滚，数据库不变（InnoDB 表）。\n"
    "\n"
    "SET NAMES utf8mb4;\n"
    "\n"
    "-- 检查：数据库中必须有表前缀为 %s 的 Typecho 表。缺少时下一条语句报错（表不存在），\n"
    "-- 导入在此停止，什么也没有改动：请选择正确的数据库，或用正确的 --target-prefix 重新转换。\n"
    "DO (SELECT COUNT(*) FROM %s WHERE 1 = 0);\n"
    "\n"
    "START TRANSACTION;\n";
// Closes the transaction that kHeader opens in its last statement. A file cut short lacks this
// line, and the server undoes an open transaction when the client disconnects.
constexpr char kEnd[] = "COMMIT;\n";
constexpr char kUsersComment[] =
    "\n-- 源博客的作者账户。已有 uid、用户名和邮箱都相同的账户（以前导入过）时保留它；\n"
    "-- uid、用户名或邮箱被其他账户占用时导入报错并回滚。\n";
constexpr char kFounderComment[] = "\n-- 管理员（uid 1）的显示名称。\n";
constexpr char kEmptiedComment[] = "\n-- 转换后的分类、标签、文章、附件、关联和评论。\n";
constexpr char kOptionsComment[] = "\n-- 站点设置。\n";

// Borrows the connection and the descriptor: it neither opens nor closes them, and both must
// outlive it.
class DumpWriter
{
public:
    DumpWriter(mysqlpp::Connection& connection, int fd) : connection_(connection), fd_(fd) {}

    bool Write(const std::string& text)
    {
        if (!ok_)
            return false;
        ok_ = platform::WriteFully(fd_, text, error_);
        return ok_;
    }

    // Makes an SQL literal: NULL for a null value, otherwise a quoted string, numbers included,
    // which the server converts to the column's type on import. Escaping happens in the client
    // library and sends nothing, so Rows can call this while its own result is still being read.
    std::string Quote(const mysqlpp::String& value)
    {
        if (value.is_null())
            return "NULL";
        std::string escaped;
        mysqlpp::Query query = connection_.query();
        query.escape_string(&escaped, value.data(), value.length());
        return "'" + escaped + "'";
    }

    std::string Quote(const std::string& value)
    {
        std::string escaped;
        mysqlpp::Query query = connection_.query();
        query.escape_string(&escaped, value.data(), value.length());
        return "'" + escaped + "'";
    }

    /// Every row of \a table, where \a where (may be empty) holds, as multi-row inserts.
    bool Rows(const std::string& table, const std::string& where)
    {
        mysqlpp::Query query = connection_.query();
        // The condition is appended right after the table name, so it has to bring its own leading
        // space and WHERE.
        query << "SELECT * FROM " << QuotedIdentifier(table) << where;
        // use() fetches the rows one by one instead of holding the whole table in memory. Until
        // this result is read or freed the connection can take no other query, so nothing in the
        // loop may send one.
        mysqlpp::UseQueryResult rows = query.use();
        if (!rows)
            return Fail(query.error());
        std::string columns;
        for (std::size_t i = 0; i < rows.num_fields(); ++i)
            columns += (i ? ", " : "") + QuotedIdentifier(rows.field_name(static_cast<int>(i)));
        const std::string head =
            "INSERT INTO " + QuotedIdentifier(table) + " (" + columns + ") VALUES\n";
        std::string statement;
        while (const mysqlpp::Row row = rows.fetch_row()) {
            std::string values = "(";
            for (std::size_t i = 0; i < row.size(); ++i)
                values += (i ? ", " : "") + Quote(row.at(i));
            values += ")";
            // The 2 is the ",\n" that would join the row. A statement of 999,000 bytes and a row
            // of 999 make 1,000,001, above the limit of 1,000,000, so the statement is written and
            // the row starts a new one; a row of 998 would still fit.
            if (!statement.empty() &&
                statement.size() + values.size() + 2 > kTargetDumpStatementBytes) {
                Write(statement + ";\n");
                statement.clear();
            }
            // Here the 2 is the closing ";\n". A row too large even alone is still written, as a
            // statement of its own, and counted; the next row then finds the statement above the
            // limit and flushes it.
            if (statement.empty() && head.size() + values.size() + 2 > kTargetDumpStatementBytes)
                ++largeStatements_;
            statement += statement.empty() ? head : ",\n";
            statement += values;
        }
        // The loop can also end because the server failed midway. Without this test a table cut
        // short would pass for a complete one.
        if (connection_.errnum() != 0)
            return Fail(connection_.error());
        return statement.empty() || Write(statement + ";\n");
    }

    /// The accounts but uid 1, one statement each that leaves an account with the same uid,
    /// name and mail as it is (an earlier import), as a run does; any other holder of the
    /// uid, name or mail fails the statement on its unique key.
    bool Accounts(const std::string& table)
    {
        mysqlpp::Query query = connection_.query();
        query << "SELECT * FROM " << QuotedIdentifier(table) << " WHERE `uid` <> 1 ORDER BY `uid`";
        const mysqlpp::StoreQueryResult rows = query.store();
        if (!rows)
            return Fail(query.error());
        std::string columns;
        // SELECT * gives the columns in the table's own order, so the three that identify an
        // account are looked up by name.
        std::map<std::string, std::size_t> at;
        for (std::size_t i = 0; i < rows.num_fields(); ++i) {
            columns += (i ? ", " : "") + QuotedIdentifier(rows.field_name(static_cast<int>(i)));
            at[rows.field_name(static_cast<int>(i))] = i;
        }
        for (const mysqlpp::Row& row : rows) {
            std::string values;
            for (std::size_t i = 0; i < row.size(); ++i)
                values += (i ? ", " : "") + Quote(row.at(i));
            // <=> treats two NULLs as equal. With =, an account whose mail is NULL would not match
            // its own earlier import, and the insert would then fail on the uid.
            Write("INSERT INTO " + QuotedIdentifier(table) + " (" + columns + ") SELECT " + values +
                  " FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM " + QuotedIdentifier(table) +
                  " WHERE `uid` = " + Quote(row.at(at["uid"])) + " AND `name` <=> " +
                  Quote(row.at(at["name"])) + " AND `mail` <=> " + Quote(row.at(at["mail"])) +
                  ");\n");
        }
        return ok_;
    }

    /// A one-column query's first value, or empty.
    bool Scalar(const std::string& statement, mysqlpp::String& value)
    {
        mysqlpp::Query query = connection_.query(statement);
        const mysqlpp::StoreQueryResult rows = query.store();
        if (!rows)
            return Fail(query.error());
        // Without a row, value keeps what the caller put in it.
        if (!rows.empty())
            value = rows[0][0];
        return true;
    }

    // Keeps the first error, since later ones may merely follow from it, and returns false so that
    // a caller can return the call itself.
    bool Fail(const std::string& error)
    {
        if (ok_)
            error_ = error;
        ok_ = false;
        return false;
    }

    bool ok_ = true;
    std::string error_;
    std::size_t largeStatements_ = 0;

private:
    mysqlpp::Connection& connection_;
    int fd_;
};

/// The body of the file after its header.
bool WriteBody(DumpWriter& writer, mysqlpp::Connection& connection, const std::string& prefix)
{
    const std::string users = prefix + TargetTableName(TargetTable::Users);
    const std::string options = prefix + TargetTableName(TargetTable::Options);

    writer.Write(kUsersComment);
    writer.Accounts(users);

    mysqlpp::String screenName;
    writer.Scalar("SELECT `screenName` FROM " + QuotedIdentifier(users) + " WHERE `uid` = 1",
                  screenName);
    // A placeholder still in place means the run set no name, so the host keeps its own.
    if (writer.ok_ && !screenName.is_null() &&
        std::string(screenName) != kFounderPlaceholderScreenName) {
        writer.Write(kFounderComment);
        writer.Write("UPDATE " + QuotedIdentifier(users) +
                     " SET `screenName` = " + writer.Quote(screenName) + " WHERE `uid` = 1;\n");
    }

    writer.Write(kEmptiedComment);
    // The deletes go before the inserts because the host's sample rows hold ids and slugs that
    // converted rows may use again, and a duplicate key would fail the import.
    for (const TargetTable table : kEmptiedTables)
        writer.Write("DELETE FROM " + QuotedIdentifier(prefix + TargetTableName(table)) + ";\n");
    for (const TargetTable table : kEmptiedTables)
        writer.Rows(prefix + TargetTableName(table), "");

    // Both calls return the same static list, so the two iterators belong to one container.
    std::map<std::string, std::string> installed(InstallerOptions().begin(),
                                                 InstallerOptions().end());
    mysqlpp::Query query = connection.query();
    query << "SELECT `name`, `user`, `value` FROM " << QuotedIdentifier(options)
          << " ORDER BY `name`, `user`";
    const mysqlpp::StoreQueryResult rows = query.store();
    if (!rows)
        return writer.Fail(query.error());
    std::string upserts;
    for (const mysqlpp::Row& row : rows) {
        const std::string name(row[0]);
        const std::string user(row[1]);
        if (name == kSiteUrlOption)
            continue;
        const auto before = installed.find(name);
        // Values are compared as text. For user 0, a pageSize still at "5" is left out and one of
        // "10" is written; a NULL value, another user's row or a name outside the installer's list
        // is written too.
        if (user == "0" && before != installed.end() && !row[2].is_null() &&
            std::string(row[2]) == before->second)
            continue;
        // The key is name and user together, so the import overwrites the host's row where there
        // is one and adds it otherwise.
        upserts += "INSERT INTO " + QuotedIdentifier(options) +
                   " (`name`, `user`, `value`) VALUES (" + writer.Quote(name) + ", " +
                   writer.Quote(user) + ", " + writer.Quote(row[2]) +
                   ") ON DUPLICATE KEY UPDATE `value` = VALUES(`value`);\n";
    }
    if (!upserts.empty()) {
        writer.Write(kOptionsComment);
        writer.Write(upserts);
    }
    writer.Write(std::string("\n") + kEnd);
    return writer.ok_;
}

} // namespace

TargetDumpResult WriteTargetDump(mysqlpp::Connection& connection, const std::string& prefix,
                                 const std::string& path)
{
    TargetDumpResult result;
    const std::string partial = path + ".part";
    // O_TRUNC discards what an interrupted run left under this name. Mode 0600 limits the file to
    // its owner, as it carries the accounts' mail and password columns, and the rename keeps that
    // mode.
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        result.error = std::strerror(errno);
        return result;
    }
    std::string tables;
    for (const TargetTable table : kTargetTables)
        tables += (tables.empty() ? "" : ", ") + QuotedIdentifier(prefix + TargetTableName(table));
    DumpWriter writer(connection, fd);
    writer.Write(FormatText(kHeader, {prefix, prefix, tables}));
    bool ok = WriteBody(writer, connection, prefix);
    // Synced before the rename, so that the final name does not come to stand for data the disk
    // has not yet taken.
    if (ok && ::fsync(fd) != 0)
        ok = writer.Fail(std::strerror(errno));
    // close comes first in the condition so that the descriptor is released after a failure too;
    // its own error counts only when nothing failed before.
    if (::close(fd) != 0 && ok)
        ok = writer.Fail(std::strerror(errno));
    // Both names are in one directory, so the rename replaces an older file at the path in one
    // step, and a failed run leaves that older file untouched.
    if (ok && std::rename(partial.c_str(), path.c_str()) != 0)
        ok = writer.Fail(std::strerror(errno));
    if (!ok) {
        ::unlink(partial.c_str());
        result.error = writer.error_;
        return result;
    }
    result.written = true;
    result.largeStatements = writer.largeStatements_;
    return result;
}

} // namespace larchway
