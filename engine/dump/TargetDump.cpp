#include "engine/dump/TargetDump.h"

#include "engine/base/Platform.h"
#include "engine/base/SqlIdentifier.h"
#include "engine/base/TextFormat.h"
#include "engine/dump/DumpMessages.h"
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

// The file's account of itself, then the check that the right database is chosen (each
// with the prefix), then the tables it needs, "`a`, `b`".
constexpr char kHeader[] = "%s\nSET NAMES utf8mb4;\n\n%sDO (SELECT COUNT(*) FROM %s WHERE 1 = 0);\n"
                           "\nSTART TRANSACTION;\n";
constexpr char kEnd[] = "COMMIT;\n";

/// Writes the file's statements; after the first failure it writes nothing more and keeps
/// that failure, so that the body's many writes are checked once, at its end.
class DumpWriter
{
public:
    DumpWriter(mysqlpp::Connection& connection, int fd) : connection_(connection), fd_(fd) {}

    bool Write(const std::string& text)
    {
        if (!status_)
            return false;
        status_ = platform::WriteFully(fd_, text);
        return status_.Ok();
    }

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
        query << "SELECT * FROM " << QuotedIdentifier(table) << where;
        mysqlpp::UseQueryResult rows = query.use();
        if (!rows)
            return Stop(query.error());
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
            if (!statement.empty() &&
                statement.size() + values.size() + 2 > kTargetDumpStatementBytes) {
                Write(statement + ";\n");
                statement.clear();
            }
            if (statement.empty() && head.size() + values.size() + 2 > kTargetDumpStatementBytes)
                ++largeStatements_;
            statement += statement.empty() ? head : ",\n";
            statement += values;
        }
        if (connection_.errnum() != 0)
            return Stop(connection_.error());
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
            return Stop(query.error());
        std::string columns;
        std::map<std::string, std::size_t> at;
        for (std::size_t i = 0; i < rows.num_fields(); ++i) {
            columns += (i ? ", " : "") + QuotedIdentifier(rows.field_name(static_cast<int>(i)));
            at[rows.field_name(static_cast<int>(i))] = i;
        }
        for (const mysqlpp::Row& row : rows) {
            std::string values;
            for (std::size_t i = 0; i < row.size(); ++i)
                values += (i ? ", " : "") + Quote(row.at(i));
            Write("INSERT INTO " + QuotedIdentifier(table) + " (" + columns + ") SELECT " + values +
                  " FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM " + QuotedIdentifier(table) +
                  " WHERE `uid` = " + Quote(row.at(at["uid"])) + " AND `name` <=> " +
                  Quote(row.at(at["name"])) + " AND `mail` <=> " + Quote(row.at(at["mail"])) +
                  ");\n");
        }
        return status_.Ok();
    }

    /// A one-column query's first value, or empty.
    bool Scalar(const std::string& statement, mysqlpp::String& value)
    {
        mysqlpp::Query query = connection_.query(statement);
        const mysqlpp::StoreQueryResult rows = query.store();
        if (!rows)
            return Stop(query.error());
        if (!rows.empty())
            value = rows[0][0];
        return true;
    }

    /// Keeps \a error unless an earlier failure is kept already; false.
    bool Stop(const std::string& error)
    {
        if (status_)
            status_ = Fail(error);
        return false;
    }

    /// The first failure, if any.
    const Outcome<>& Status() const { return status_; }

    std::size_t largeStatements_ = 0;

private:
    mysqlpp::Connection& connection_;
    int fd_;
    Outcome<> status_;
};

/// The body of the file after its header.
bool WriteBody(DumpWriter& writer, mysqlpp::Connection& connection, const std::string& prefix)
{
    const std::string users = prefix + TargetTableName(TargetTable::Users);
    const std::string options = prefix + TargetTableName(TargetTable::Options);

    writer.Write(message::kDumpFileUsers);
    writer.Accounts(users);

    mysqlpp::String screenName;
    writer.Scalar("SELECT `screenName` FROM " + QuotedIdentifier(users) + " WHERE `uid` = 1",
                  screenName);
    if (writer.Status() && !screenName.is_null() &&
        std::string(screenName) != kFounderPlaceholderScreenName) {
        writer.Write(message::kDumpFileFounder);
        writer.Write("UPDATE " + QuotedIdentifier(users) +
                     " SET `screenName` = " + writer.Quote(screenName) + " WHERE `uid` = 1;\n");
    }

    writer.Write(message::kDumpFileConverted);
    for (const TargetTable table : kEmptiedTables)
        writer.Write("DELETE FROM " + QuotedIdentifier(prefix + TargetTableName(table)) + ";\n");
    for (const TargetTable table : kEmptiedTables)
        writer.Rows(prefix + TargetTableName(table), "");

    std::map<std::string, std::string> installed(InstallerOptions().begin(),
                                                 InstallerOptions().end());
    mysqlpp::Query query = connection.query();
    query << "SELECT `name`, `user`, `value` FROM " << QuotedIdentifier(options)
          << " ORDER BY `name`, `user`";
    const mysqlpp::StoreQueryResult rows = query.store();
    if (!rows)
        return writer.Stop(query.error());
    std::string upserts;
    for (const mysqlpp::Row& row : rows) {
        const std::string name(row[0]);
        const std::string user(row[1]);
        if (name == kSiteUrlOption)
            continue;
        const auto before = installed.find(name);
        if (user == "0" && before != installed.end() && !row[2].is_null() &&
            std::string(row[2]) == before->second)
            continue;
        upserts += "INSERT INTO " + QuotedIdentifier(options) +
                   " (`name`, `user`, `value`) VALUES (" + writer.Quote(name) + ", " +
                   writer.Quote(user) + ", " + writer.Quote(row[2]) +
                   ") ON DUPLICATE KEY UPDATE `value` = VALUES(`value`);\n";
    }
    if (!upserts.empty()) {
        writer.Write(message::kDumpFileOptions);
        writer.Write(upserts);
    }
    writer.Write(std::string("\n") + kEnd);
    return writer.Status().Ok();
}

} // namespace

Outcome<TargetDumpWritten> WriteTargetDump(mysqlpp::Connection& connection,
                                           const std::string& prefix, const std::string& path)
{
    const std::string partial = path + ".part";
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return Fail(std::string(std::strerror(errno)));
    std::string tables;
    for (const TargetTable table : kTargetTables)
        tables += (tables.empty() ? "" : ", ") + QuotedIdentifier(prefix + TargetTableName(table));
    DumpWriter writer(connection, fd);
    writer.Write(FormatText(kHeader, {FormatText(message::kDumpFileAbout, {prefix}),
                                      FormatText(message::kDumpFileCheck, {prefix}), tables}));
    bool ok = WriteBody(writer, connection, prefix);
    if (ok && ::fsync(fd) != 0)
        ok = writer.Stop(std::strerror(errno));
    if (::close(fd) != 0 && ok)
        ok = writer.Stop(std::strerror(errno));
    if (ok && std::rename(partial.c_str(), path.c_str()) != 0)
        ok = writer.Stop(std::strerror(errno));
    if (!ok) {
        ::unlink(partial.c_str());
        return Fail(writer.Status().Error());
    }
    return TargetDumpWritten{writer.largeStatements_};
}

} // namespace larchway
