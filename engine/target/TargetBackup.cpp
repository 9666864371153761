#include "engine/target/TargetBackup.h"

#include "engine/base/Platform.h"
#include "engine/base/SqlIdentifier.h"
#include "engine/base/Statements.h"
#include "engine/base/TextFormat.h"
#include "engine/model/Messages.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace larchway {

namespace {

// Statements stay well below the mariadb client's default packet limit (16 MB), and below the
// server's own limit, so that the file restores on the server it came from.
constexpr std::size_t kStatementBytes = 512 * 1024;
// How often the progress hears of a table's rows.
constexpr std::size_t kRowsPerProgress = 5000;
// Room for the protocol's bytes; at most a quarter of a small limit.
constexpr std::size_t kPacketReserve = 16 * 1024;

/// The longest statement the file may hold for the connected server.
std::size_t StatementLimit(mysqlpp::Connection& connection)
{
    mysqlpp::Query query = connection.query();
    query << sql::kSelectMaxAllowedPacket;
    const mysqlpp::StoreQueryResult answer = query.store();
    if (answer.num_rows() == 0)
        return kStatementBytes;
    const std::size_t packet =
        static_cast<std::size_t>(std::strtoull(answer[0][0].c_str(), nullptr, 10));
    return std::min(kStatementBytes, packet - std::min(kPacketReserve, packet / 4));
}

/// A database name made safe as a part of a file name: it never adds a folder.
std::string FileNamePart(const std::string& name)
{
    std::string part;
    for (const char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '$';
        part += plain ? c : '_';
    }
    return part.empty() ? "_" : part;
}

class BackupFile
{
public:
    ~BackupFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

    /// Creates a file that did not exist: NAME.sql, or NAME-2.sql and so on.
    bool Create(const std::string& stem, std::string& path, std::string& error)
    {
        for (int attempt = 1; attempt < 1000; ++attempt) {
            path = stem + (attempt == 1 ? "" : "-" + std::to_string(attempt)) + ".sql";
            fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd_ >= 0)
                return true;
            if (errno != EEXIST)
                break;
        }
        error = std::strerror(errno);
        return false;
    }

    bool Write(const std::string& text, std::string& error)
    {
        return platform::WriteFully(fd_, text, error);
    }

    bool Finish(std::string& error)
    {
        const bool synced = ::fsync(fd_) == 0;
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0 || !synced) {
            error = std::strerror(errno);
            return false;
        }
        return true;
    }

private:
    int fd_ = -1;
};

/// Writes one table's rows as multi-row inserts. Returns false with \a error set when the
/// server or the file fails.
bool SaveTable(mysqlpp::Connection& connection, BackupFile& file, const std::string& table,
               std::size_t statementLimit, const BackupProgress& progress, std::string& error)
{
    mysqlpp::Query query = connection.query();
    query << FormatText(sql::kSelectWholeTable, {QuotedIdentifier(table)});
    mysqlpp::UseQueryResult rows = query.use();
    if (query.errnum() != 0) {
        error = query.error();
        return false;
    }
    std::string columns;
    for (std::size_t i = 0; i < rows.num_fields(); ++i)
        columns += (i ? ", " : "") + QuotedIdentifier(rows.field_name(static_cast<int>(i)));
    const std::string head = FormatText(sql::kBackupInsertHead, {QuotedIdentifier(table), columns});

    std::string statement;
    std::string escaped;
    std::size_t saved = 0;
    while (const mysqlpp::Row row = rows.fetch_row()) {
        if (progress && ++saved % kRowsPerProgress == 0)
            progress(table, saved);
        std::string values = "(";
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i)
                values += ", ";
            if (row.at(i).is_null()) {
                values += "NULL";
                continue;
            }
            escaped.clear();
            query.escape_string(&escaped, row.at(i).data(), row.at(i).length());
            values += "'" + escaped + "'";
        }
        values += ")";
        if (!statement.empty() && statement.size() + values.size() + 2 > statementLimit) {
            if (!file.Write(statement + ";\n", error))
                return false;
            statement.clear();
        }
        statement += statement.empty() ? head : ",\n";
        statement += values;
    }
    if (connection.errnum() != 0) {
        error = connection.error();
        return false;
    }
    if (progress)
        progress(table, saved);
    return statement.empty() || file.Write(statement + ";\n", error);
}

std::string LocalTimeStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

} // namespace

BackupResult SaveTargetBackup(mysqlpp::Connection& connection, const std::string& folder,
                              const std::string& database, const std::vector<std::string>& tables,
                              const BackupProgress& progress)
{
    BackupResult result;
    BackupFile file;
    const std::string stem =
        folder + "larchway-backup-" + FileNamePart(database) + "-" + LocalTimeStamp();
    if (!file.Create(stem, result.path, result.error))
        return result;

    // The database's name stays out of the file's text: it is outside input.
    std::string header = sql::kBackupHeader;
    for (const std::string& table : tables)
        header += FormatText(sql::kBackupDelete, {QuotedIdentifier(table)});
    bool ok = file.Write(header, result.error);
    const std::size_t statementLimit = StatementLimit(connection);
    for (std::size_t i = 0; ok && i < tables.size(); ++i)
        ok = SaveTable(connection, file, tables[i], statementLimit, progress, result.error);
    ok = ok && file.Write(sql::kBackupEnd, result.error) && file.Finish(result.error);
    if (!ok) {
        ::unlink(result.path.c_str());
        return result;
    }
    result.saved = true;
    return result;
}

BackupResult BackUpTarget(const ConnectionSettings& target, const ConnectionTimeouts& timeouts,
                          const std::string& folder, const std::vector<std::string>& tables,
                          const BackupProgress& progress)
{
    ConnectionSettings settings = target;
    settings.charset = "utf8mb4";
    mysqlpp::Connection connection(false);
    BackupResult result;
    if (!ConnectToServer(connection, settings, message::kTargetSide, timeouts, result.error))
        return result;
    return SaveTargetBackup(connection, folder, target.database, tables, progress);
}

std::string RestoreTargetBackup(const ConnectionSettings& target,
                                const ConnectionTimeouts& timeouts, const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::strerror(errno);
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    std::string error;
    ConnectionSettings settings = target;
    settings.charset = "utf8mb4";
    mysqlpp::Connection connection(false);
    if (!ConnectToServer(connection, settings, message::kTargetSide, timeouts, error))
        return error;
    // Values are escaped, so a line break inside one is written as \n: every statement of the
    // file ends with ";" at a line's end, and nothing else does.
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = text.find(";\n", from);
        const std::string statement =
            text.substr(from, end == std::string::npos ? std::string::npos : end - from);
        from = end == std::string::npos ? text.size() : end + 2;
        // Comment lines lead the first statement; the server skips them.
        if (statement.find_first_not_of(" \n") == std::string::npos)
            continue;
        mysqlpp::Query query = connection.query();
        query.execute(statement.data(), statement.size());
        if (query.errnum() != 0)
            return query.error();
    }
    return std::string();
}

} // namespace larchway
