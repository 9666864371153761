#pragma once

#include "engine/convert/AuthorMap.h"
#include "engine/model/WriteReport.h"
#include "engine/source/SiteSnapshot.h"

#include <mysql++/mysql++.h>
#include <string>

namespace larchway {

class ConversionLog;

/// Where an Emlog account stands against the target's users table.
enum class UserStanding
{
    New,          ///< uid, name and mail are free: the account is written
    AlreadyThere, ///< the same uid, name and mail, e.g. from an earlier run: brought up to date
    Taken,        ///< another account holds the uid, the name or the mail
    CheckFailed,  ///< the target could not be asked
};

struct UserCheck
{
    UserStanding standing = UserStanding::New;
    std::string detail; ///< Taken: what is taken ("uid、邮箱"); CheckFailed: the server's error
};

/// Asks the target which of the account's uid, name and mail are taken, comparing as the
/// target's columns do (their collation, usually case-insensitive).
UserCheck CheckUser(mysqlpp::Query& query, const std::string& tablePrefix, const SiteUser& user);

/// Typecho's group for an Emlog role: admin -> administrator, editor -> editor,
/// writer -> contributor, anything else -> subscriber.
const char* TypechoGroup(const std::string& emlogRole);

/// Writes every Emlog account except the founder that the target can take, adding it to
/// \a authors; one log line for each account that is not written. An account an earlier run
/// wrote gets the source's password hash, mail, screen name and group (a disabled account no
/// password), with one line; it counts neither as read nor as written. The founder is the
/// target's uid 1, which keeps its login name, password and mail and gets the founder's
/// nickname (else user name) as its screen name, with one line. Screen names go as the
/// target's profile form stores them (FormSafeText). The users table is never emptied.
TableReport WriteUsers(mysqlpp::Connection& connection, const std::string& tablePrefix,
                       const SiteSnapshot& site, AuthorMap& authors, ConversionLog& log);

/// The accounts a run would write and those it would leave out, for the dry run.
struct UserPlan
{
    std::size_t toWrite = 0;
    std::size_t notWritten = 0;
};
UserPlan PlanUsers(mysqlpp::Connection& connection, const std::string& tablePrefix,
                   const SiteSnapshot& site);

} // namespace larchway
