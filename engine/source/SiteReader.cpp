/*
 * Fills a SiteSnapshot with accounts, options, attachments and post authors. The four readers
 * share one SiteSource, which builds and runs their selects and remembers the first failure. They
 * therefore check no errors themselves: after a failure their loops simply get no rows, and
 * ReadSite asks once at the end. A table the source lacks is skipped and is no failure. The
 * snapshot's commentUsers are not filled here.
 */
#include "engine/source/SiteReader.h"

#include "engine/source/SourceSnapshot.h"

#include <optional>

namespace larchway {

namespace {

// Keeps references to the prefix and the columns, so both must outlive it; ReadSite holds it as a
// local for that reason.
class SiteSource
{
public:
    SiteSource(mysqlpp::Connection& connection, const std::string& prefix,
               const SourceColumns& columns)
        : query_(connection.query()), prefix_(prefix), columns_(columns)
    {
    }

    bool HasTable(const std::string& table) const { return columns_.HasTable(table); }

    std::string Text(const SourceSelect& select) const
    {
        return SelectText(select, columns_, prefix_);
    }

    /// Runs a select on \a table. After a failure nothing more is read: every later select
    /// gives no rows, and Failure() names the table and the server's error.
    mysqlpp::StoreQueryResult Select(const std::string& table, const std::string& statement)
    {
        // Returning early also keeps the first failure from being overwritten by a later one.
        if (failure_)
            return {};
        // One query object serves every select, so text left from the one before has to go first.
        query_.reset();
        query_ << statement;
        mysqlpp::StoreQueryResult rows = query_.store();
        // The name is stored in full: prefix "emlog_" and table "user" give "emlog_user".
        if (query_.errnum() != 0)
            failure_ = SourceReadFailure{prefix_ + table, query_.error()};
        return rows;
    }

    /// The first select that failed, if one did.
    const std::optional<SourceReadFailure>& Failure() const { return failure_; }

private:
    mysqlpp::Query query_;
    const std::string& prefix_;
    const SourceColumns& columns_;
    // Empty as long as every select so far has worked.
    std::optional<SourceReadFailure> failure_;
};

void ReadUsers(SiteSource& source, SiteSnapshot& site)
{
    // Without the table the list of users stays empty.
    if (!source.HasTable("user"))
        return;
    for (const mysqlpp::Row& row : source.Select("user", source.Text(source_select::kUsers))) {
        SiteUser user;
        user.uid = ValueText(row[column::kUserId]);
        user.name = ValueText(row[column::kUserName]);
        user.passwordHash = ValueText(row[column::kUserPassword]);
        user.nickname = ValueText(row[column::kNickname]);
        user.role = ValueText(row[column::kRole]);
        user.mail = ValueText(row[column::kUserMail]);
        user.created = ValueText(row[column::kUserCreated]);
        // Only the text "1" disables an account; every other value leaves it enabled.
        user.disabled = ValueText(row[column::kUserState]) == "1";
        site.users.push_back(std::move(user));
    }
}

void ReadOptions(SiteSource& source, SiteSnapshot& site)
{
    if (!source.HasTable("options"))
        return;
    // Set before the select, so that an options table without rows still counts as present.
    site.hasOptions = true;
    // emplace keeps the value already there, so of two rows with the same name the first one read
    // counts.
    for (const mysqlpp::Row& row : source.Select("options", source.Text(source_select::kOptions)))
        site.options.emplace(ValueText(row[column::kOptionName]),
                             ValueText(row[column::kOptionValue]));
}

/// Whether an attachment row is a file of its own. Classic rows with thumfor set are the
/// thumbnails of another row; their file lies beside the original's.
bool IsOwnFile(const mysqlpp::Row& row)
{
    const std::string thumbnailFor = ValueText(row[column::kThumbnailFor]);
    // A row with "12" here is left out as a thumbnail, while "0" or an empty text keeps it.
    return thumbnailFor.empty() || thumbnailFor == "0";
}

void ReadAttachments(SiteSource& source, SiteSnapshot& site)
{
    if (!source.HasTable("attachment"))
        return;
    for (const mysqlpp::Row& row :
         source.Select("attachment", source.Text(source_select::kAttachments))) {
        // Skipped before anything is copied, so the snapshot holds no entry for a thumbnail.
        if (!IsOwnFile(row))
            continue;
        SiteAttachment attachment;
        attachment.aid = ValueText(row[column::kAttachmentId]);
        attachment.postId = ValueText(row[column::kAttachmentPostId]);
        attachment.fileName = ValueText(row[column::kFileName]);
        attachment.fileSize = ValueText(row[column::kFileSize]);
        attachment.filePath = ValueText(row[column::kFilePath]);
        attachment.addTime = ValueText(row[column::kAddTime]);
        attachment.mimeType = ValueText(row[column::kMimeType]);
        attachment.author = ValueText(row[column::kAttachmentAuthor]);
        site.attachments.push_back(std::move(attachment));
    }
}

void ReadAuthorship(SiteSource& source, SiteSnapshot& site)
{
    // Without the blog table the map stays empty. A post id that came twice would keep its first
    // author.
    if (source.HasTable("blog")) {
        for (const mysqlpp::Row& row :
             source.Select("blog", source.Text(source_select::kPostAuthors)))
            site.postAuthors.emplace(ValueText(row[column::kAuthoredPostId]),
                                     ValueText(row[column::kAuthor]));
    }
}

} // namespace

Outcome<SiteSnapshot, SourceReadFailure> ReadSite(mysqlpp::Connection& connection,
                                                  const std::string& tablePrefix,
                                                  const SourceColumns& columns)
{
    SiteSource source(connection, tablePrefix, columns);
    SiteSnapshot site;
    // The order of these calls decides which failure is reported when several tables cannot be
    // read: users come first, authorship last.
    ReadUsers(source, site);
    ReadOptions(source, site);
    ReadAttachments(source, site);
    ReadAuthorship(source, site);
    // One check covers all four readers. On failure the partly filled snapshot is dropped and only
    // the failure goes back.
    if (source.Failure())
        return Fail(*source.Failure());
    return site;
}

} // namespace larchway
