#include "engine/source/SiteReader.h"

#include "engine/base/Statements.h"
#include "engine/base/TextFormat.h"
#include "engine/source/SourceSnapshot.h"

namespace larchway {

namespace {

class SiteSource
{
public:
    SiteSource(mysqlpp::Connection& connection, const std::string& prefix,
               const SourceColumns& columns)
        : query_(connection.query()), prefix_(prefix), columns_(columns)
    {
    }

    bool HasTable(const std::string& table) const { return columns_.HasTable(table); }

    bool HasColumn(const std::string& table, const char* column) const
    {
        return columns_.Has(table, column);
    }

    /// The column's name where the table has it, else a constant that stands in for it.
    std::string ColumnOr(const std::string& table, const char* column, const char* fallback) const
    {
        return HasColumn(table, column) ? std::string("`") + column + "`" : fallback;
    }

    /// Runs a select on \a table. After a failure nothing more is read: every later select
    /// gives no rows, and Failure() names the table and the server's error.
    mysqlpp::StoreQueryResult Select(const std::string& table, const std::string& statement)
    {
        if (!failure_.table.empty())
            return {};
        query_.reset();
        query_ << statement;
        mysqlpp::StoreQueryResult rows = query_.store();
        if (query_.errnum() != 0)
            failure_ = {prefix_ + table, query_.error()};
        return rows;
    }

    const SourceReadFailure& Failure() const { return failure_; }

    const std::string& Prefix() const { return prefix_; }

private:
    mysqlpp::Query query_;
    const std::string& prefix_;
    const SourceColumns& columns_;
    SourceReadFailure failure_;
};

void ReadUsers(SiteSource& source, SiteSnapshot& site)
{
    if (!source.HasTable("user"))
        return;
    const std::string statement =
        FormatText(sql::kSelectUsers, {source.ColumnOr("user", "create_time", "'0'"),
                                       source.ColumnOr("user", "state", "0"), source.Prefix()});
    for (const mysqlpp::Row& row : source.Select("user", statement)) {
        SiteUser user;
        user.uid = ValueText(row[0]);
        user.name = ValueText(row[1]);
        user.passwordHash = ValueText(row[2]);
        user.nickname = ValueText(row[3]);
        user.role = ValueText(row[4]);
        user.mail = ValueText(row[5]);
        user.created = ValueText(row[6]);
        user.disabled = ValueText(row[7]) == "1";
        site.users.push_back(std::move(user));
    }
}

void ReadOptions(SiteSource& source, SiteSnapshot& site)
{
    if (!source.HasTable("options"))
        return;
    site.hasOptions = true;
    for (const mysqlpp::Row& row :
         source.Select("options", FormatText(sql::kSelectOptions, {source.Prefix()})))
        site.options.emplace(ValueText(row[0]), ValueText(row[1]));
}

/// Whether an attachment row is a file of its own. Classic rows with thumfor set are the
/// thumbnails of another row; their file lies beside the original's.
bool IsOwnFile(const mysqlpp::Row& row)
{
    const std::string thumbnailFor = ValueText(row[8]);
    return thumbnailFor.empty() || thumbnailFor == "0";
}

void ReadAttachments(SiteSource& source, SiteSnapshot& site)
{
    if (!source.HasTable("attachment"))
        return;
    const std::string statement = FormatText(
        sql::kSelectAttachments, {source.ColumnOr("attachment", "blogid", "0"),
                                  source.ColumnOr("attachment", "author", "''"),
                                  source.ColumnOr("attachment", "thumfor", "0"), source.Prefix()});
    for (const mysqlpp::Row& row : source.Select("attachment", statement)) {
        if (!IsOwnFile(row))
            continue;
        SiteAttachment attachment;
        attachment.aid = ValueText(row[0]);
        attachment.postId = ValueText(row[1]);
        attachment.fileName = ValueText(row[2]);
        attachment.fileSize = ValueText(row[3]);
        attachment.filePath = ValueText(row[4]);
        attachment.addTime = ValueText(row[5]);
        attachment.mimeType = ValueText(row[6]);
        attachment.author = ValueText(row[7]);
        site.attachments.push_back(std::move(attachment));
    }
}

void ReadAuthorship(SiteSource& source, SiteSnapshot& site)
{
    if (source.HasTable("blog")) {
        for (const mysqlpp::Row& row :
             source.Select("blog", FormatText(sql::kSelectPostAuthors, {source.Prefix()})))
            site.postAuthors.emplace(ValueText(row[0]), ValueText(row[1]));
    }
}

} // namespace

SourceReadFailure ReadSite(mysqlpp::Connection& connection, const std::string& tablePrefix,
                           const SourceColumns& columns, SiteSnapshot& site)
{
    SiteSource source(connection, tablePrefix, columns);
    ReadUsers(source, site);
    ReadOptions(source, site);
    ReadAttachments(source, site);
    ReadAuthorship(source, site);
    return source.Failure();
}

} // namespace larchway
