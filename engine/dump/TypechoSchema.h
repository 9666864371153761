#pragma once

#include <mysql++/mysql++.h>
#include <string>
#include <utility>
#include <vector>

namespace larchway {

/// A fresh Typecho 1.3 blog as its installer leaves it (InnoDB, utf8mb4), made on a private
/// server for a run whose result is written to a file: the tables, the installer's sample
/// rows in the four tables a run empties, its administrator (uid 1) and the settings a run
/// reads or may change, with the installer's values.

/// The administrator's row stands in for the host's own, which the file never changes: its
/// login name and mail are none an Emlog account can have, so that no account clashes here
/// that would not clash there. Only its screen name is copied to the host when a run changes it.
inline constexpr char kFounderPlaceholderName[] = "larchway:host-administrator";
inline constexpr char kFounderPlaceholderScreenName[] = "larchway:host-administrator";

/// The installer's settings that the file road starts from, name and value (user 0). A row a
/// run leaves at this value is not written to the file: the host's fresh install has it.
const std::vector<std::pair<std::string, std::string>>& InstallerOptions();

/// The option that is the host's own and never written to the file.
inline constexpr char kSiteUrlOption[] = "siteUrl";

/// Creates the tables with \a prefix in the connected (empty) database and fills them as the
/// installer does. Returns false with the server's text in \a error.
bool CreateTypechoSchema(mysqlpp::Connection& connection, const std::string& prefix,
                         std::string& error);

} // namespace larchway
