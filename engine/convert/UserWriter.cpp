/*
 * Brings the source's accounts into the target's users table and records the uids that posts can
 * then refer to. WriteUsers takes the accounts in order: the founder only gets a screen name,
 * while CheckUser sorts the others into accounts to insert, update, skip or count as failed.
 * PlanUsers runs the same check without writing. One query object serves the whole walk, so each
 * statement resets it first, and StopIfPhaseEnds comes before an error is put down to a single
 * account.
 */
#include "engine/convert/UserWriter.h"

#include "engine/base/HtmlEscape.h"
#include "engine/base/Statements.h"
#include "engine/base/TextFormat.h"
#include "engine/insert/WritePhaseErrors.h"
#include "engine/model/ConversionLog.h"
#include "engine/source/NullAsEmpty.h"

#include <chrono>

namespace larchway {

namespace {

// The search keeps a label from being listed twice when several rows clash on the same column. It
// matches substrings, so no label may be part of another.
void AddTaken(std::string& detail, const char* what)
{
    if (detail.find(what) == std::string::npos)
        detail += (detail.empty() ? "" : "、") + std::string(what);
}

/// Runs one of the account statements; the server's error, or empty when it worked.
std::string ExecuteUserStatement(mysqlpp::Query& query, const char* statement,
                                 mysqlpp::SQLQueryParms& values)
{
    // The query still holds the previous statement, so it is cleared before the template goes in.
    // parse() then finds the placeholders that execute() fills from the values by position.
    query.reset();
    query << statement;
    query.parse();
    query.execute(values);
    StopIfPhaseEnds(query);
    return query.errnum() == 0 ? std::string() : query.error();
}

/// The name the account shows, as the target's profile form stores it.
std::string ScreenName(const SiteUser& user, ConversionLog& log)
{
    const std::string& shown = user.nickname.empty() ? user.name : user.nickname;
    std::string safe = FormSafeText(shown);
    if (safe != shown)
        log.Write(FormatText(sql::kLogScreenNameMadeSafe, {user.name, user.uid, shown, safe}));
    return safe;
}

/// A disabled Emlog account keeps its posts but cannot log in to the new blog.
mysqlpp::SQLTypeAdapter PasswordOf(const SiteUser& user)
{
    return user.disabled ? mysqlpp::SQLTypeAdapter(mysqlpp::null) : NullIfEmpty(user.passwordHash);
}

/// The target's uid 1 is the installer's account: its login name, password and mail stay,
/// and it shows the name the founder showed on the old blog.
void NameTheFounder(mysqlpp::Query& query, const std::string& tablePrefix, const SiteUser& founder,
                    ConversionLog& log)
{
    const std::string screenName = ScreenName(founder, log);
    mysqlpp::SQLQueryParms values;
    values << mysqlpp::SQLTypeAdapter(tablePrefix) << mysqlpp::SQLTypeAdapter(screenName);
    // A failure here changes no count in the report and shows only in the log.
    const std::string error = ExecuteUserStatement(query, sql::kUpdateFounderScreenName, values);
    log.Write(error.empty() ? FormatText(sql::kLogFounderNamed, {tablePrefix, screenName})
                            : FormatText(sql::kLogFounderNameFailed, {tablePrefix, error}));
}

} // namespace

// The comparison is exact and case-sensitive, so "Admin" or an empty role falls through to
// subscriber.
const char* TypechoGroup(const std::string& emlogRole)
{
    if (emlogRole == "admin")
        return "administrator";
    if (emlogRole == "editor")
        return "editor";
    // Emlog's writer publishes their own posts; Typecho's nearest group that cannot touch
    // other people's posts is contributor, whose posts wait for review.
    if (emlogRole == "writer")
        return "contributor";
    return "subscriber";
}

UserCheck CheckUser(mysqlpp::Query& query, const std::string& tablePrefix, const SiteUser& user)
{
    query.reset();
    query << sql::kSelectUserClashes;
    query.parse();
    mysqlpp::SQLQueryParms parameters;
    parameters << mysqlpp::SQLTypeAdapter(tablePrefix) << mysqlpp::SQLTypeAdapter(user.uid)
               << mysqlpp::SQLTypeAdapter(user.name) << NullIfEmpty(user.mail);
    const mysqlpp::StoreQueryResult rows = query.store(parameters);
    StopIfPhaseEnds(query);
    UserCheck check;
    // A failed query converts to false, while one that finds no row gives a valid, empty result
    // and leaves the check at its default, New.
    if (!rows) {
        check.standing = UserStanding::CheckFailed;
        check.detail = query.error();
        return check;
    }
    if (rows.num_rows() == 0)
        return check;
    // Each row flags with "1" whether it shares the uid, the name and the mail, in that order.
    const auto is = [](const mysqlpp::String& value) { return value.compare("1") == 0; };
    // Only a single row that matches on all three is the same account. Two rows, one with the uid
    // and one with the name, mean Taken, and so does one row with the uid but another name.
    if (rows.num_rows() == 1 && is(rows[0][0]) && is(rows[0][1]) && is(rows[0][2])) {
        check.standing = UserStanding::AlreadyThere;
        return check;
    }
    check.standing = UserStanding::Taken;
    for (const mysqlpp::Row& row : rows) {
        if (is(row[0]))
            AddTaken(check.detail, sql::kUserTakenUid);
        if (is(row[1]))
            AddTaken(check.detail, sql::kUserTakenName);
        // An account without mail claims none, so the mail is not listed as taken for it.
        if (!user.mail.empty() && is(row[2]))
            AddTaken(check.detail, sql::kUserTakenMail);
    }
    return check;
}

TableReport WriteUsers(mysqlpp::Connection& connection, const std::string& tablePrefix,
                       const SiteSnapshot& site, AuthorMap& authors, ConversionLog& log)
{
    const auto start = std::chrono::steady_clock::now();
    TableReport report;
    mysqlpp::Query query = connection.query();
    for (const SiteUser& user : site.users) {
        if (user.uid == AuthorMap::kFounder) {
            NameTheFounder(query, tablePrefix, user, log);
            continue;
        }
        const UserCheck check = CheckUser(query, tablePrefix, user);
        if (check.standing == UserStanding::AlreadyThere) {
            // Written by an earlier run: it follows the source, a disabled account included.
            authors.Add(user.uid);
            mysqlpp::SQLQueryParms values;
            values << mysqlpp::SQLTypeAdapter(tablePrefix) << mysqlpp::SQLTypeAdapter(user.uid)
                   << PasswordOf(user) << NullIfEmpty(user.mail)
                   << mysqlpp::SQLTypeAdapter(ScreenName(user, log))
                   << mysqlpp::SQLTypeAdapter(TypechoGroup(user.role));
            const std::string error = ExecuteUserStatement(query, sql::kUpdateUser, values);
            if (error.empty()) {
                log.Write(FormatText(sql::kLogUserUpdated, {user.name, user.uid, tablePrefix}));
            } else {
                ++report.failed;
                log.Write(FormatText(sql::kLogUserUpdateFailed,
                                     {tablePrefix, user.name, user.uid, error}));
            }
            continue;
        }
        // From here on an account adds one to read and ends as skipped, written or failed. One
        // taken, one inserted and one whose check failed give read 3 and 1 for each of the others.
        ++report.read;
        if (check.standing == UserStanding::Taken) {
            ++report.skipped;
            log.Write(
                FormatText(sql::kLogUserTaken, {user.name, user.uid, tablePrefix, check.detail}));
            continue;
        }
        // For CheckFailed this already holds the server's error and the insert is passed over; for
        // New it takes the insert's result. Both failures share the count and the log line below.
        std::string error = check.detail;
        if (check.standing == UserStanding::New) {
            mysqlpp::SQLQueryParms values;
            values << mysqlpp::SQLTypeAdapter(tablePrefix) << mysqlpp::SQLTypeAdapter(user.uid)
                   << mysqlpp::SQLTypeAdapter(user.name) << PasswordOf(user)
                   << NullIfEmpty(user.mail) << mysqlpp::SQLTypeAdapter(ScreenName(user, log))
                   << mysqlpp::SQLTypeAdapter(user.created)
                   << mysqlpp::SQLTypeAdapter(TypechoGroup(user.role));
            error = ExecuteUserStatement(query, sql::kInsertUser, values);
            if (error.empty()) {
                ++report.written;
                authors.Add(user.uid);
                continue;
            }
        }
        ++report.failed;
        log.Write(FormatText(sql::kLogUserFailed, {user.name, user.uid, tablePrefix, error}));
    }
    report.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return report;
}

// Each check sees the table as it stands now, since nothing is inserted in between. The founder,
// one new, one already present and one taken account give toWrite 1 and notWritten 1.
UserPlan PlanUsers(mysqlpp::Connection& connection, const std::string& tablePrefix,
                   const SiteSnapshot& site)
{
    UserPlan plan;
    mysqlpp::Query query = connection.query();
    for (const SiteUser& user : site.users) {
        if (user.uid == AuthorMap::kFounder)
            continue;
        const UserStanding standing = CheckUser(query, tablePrefix, user).standing;
        if (standing == UserStanding::New)
            ++plan.toWrite;
        else if (standing != UserStanding::AlreadyThere)
            ++plan.notWritten;
    }
    return plan;
}

} // namespace larchway
