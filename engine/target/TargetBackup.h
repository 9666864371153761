#pragma once

#include "engine/connect/ServerConnection.h"

#include <functional>
#include <mysql++/mysql++.h>
#include <string>
#include <vector>

namespace larchway {

/// Told the table being saved and how many of its rows are in the file so far.
using BackupProgress = std::function<void(const std::string& table, std::size_t rows)>;

struct BackupResult
{
    bool saved = false;
    std::string path;  ///< the file written, or the one that could not be
    std::string error; ///< why it could not be written
};

/// Saves every row of \a tables (full names, in the connected database) as a SQL file of
/// statements that first empty those tables and then insert the rows again, so that
/// `mariadb DATABASE < FILE` puts them back exactly. The file is new, in \a folder, named
/// after \a database and the local time; an earlier file is never overwritten. A file that
/// could not be completed is removed.
/// \a progress hears every few thousand rows and at each table's end.
BackupResult SaveTargetBackup(mysqlpp::Connection& connection, const std::string& folder,
                              const std::string& database, const std::vector<std::string>& tables,
                              const BackupProgress& progress = {});

/// SaveTargetBackup on a connection of its own to \a target, in utf8mb4 so that no
/// character is lost whatever the run's connection character set.
BackupResult BackUpTarget(const ConnectionSettings& target, const ConnectionTimeouts& timeouts,
                          const std::string& folder, const std::vector<std::string>& tables,
                          const BackupProgress& progress = {});

/// Runs the backup file at \a path on a connection of its own to \a target, as
/// `mariadb DATABASE < FILE` would, putting the saved rows back. Returns the error, empty when
/// every statement ran.
std::string RestoreTargetBackup(const ConnectionSettings& target,
                                const ConnectionTimeouts& timeouts, const std::string& path);

} // namespace larchway
