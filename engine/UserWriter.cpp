/*
 * Carries the source's accounts, except the founder's, into the target's user table, or counts
 * beforehand how that would go. Both WriteUsers and PlanUsers rest on CheckUser, which compares
 * one account with the rows already present and sorts it as new, already there, taken or not
 * checkable. New accounts are inserted. Those inserted or found in place are entered in the
 * AuthorMap, while the others are logged and left out of it.
 */
#include "engine/UserWriter.h"

#include "engine/ConversionLog.h"
#include "engine/NullAsEmpty.h"
#include "engine/Statements.h"
#include "engine/TextFormat.h"
#include "engine/WritePhaseErrors.h"

#include <chrono>

namespace larchway {

namespace {

// Joins the reasons with "、" and names each once, although several rows may clash for the same
// reason.
void AddTaken(std::string& detail, const char* what)
{
    if (detail.find(what) == std::string::npos)
        detail += (detail.empty() ? "" : "、") + std::string(what);
}

} // namespace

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
    // Roles not matched above, an empty one included, get this group.
    return "subscriber";
}

UserCheck CheckUser(mysqlpp::Query& query, const std::string& tablePrefix, const SiteUser& user)
{
    query.reset();
    query << sql::kSelectUserClashes;
    // The template has to be parsed before it is run with parameters, or its placeholders would
    // not be filled.
    query.parse();
    mysqlpp::SQLQueryParms parameters;
    parameters << mysqlpp::SQLTypeAdapter(tablePrefix) << mysqlpp::SQLTypeAdapter(user.uid)
               << mysqlpp::SQLTypeAdapter(user.name) << NullIfEmpty(user.mail);
    const mysqlpp::StoreQueryResult rows = query.store(parameters);
    // Comes before the result is looked at: an error that ends the phase leaves from here, and
    // other errors become CheckFailed.
    StopIfPhaseEnds(query);
    UserCheck check;
    if (!rows) {
        check.standing = UserStanding::CheckFailed;
        check.detail = query.error();
        return check;
    }
    if (rows.num_rows() == 0)
        return check;
    const auto is = [](const mysqlpp::String& value) { return value.compare("1") == 0; };
    // The account counts as the same when one single row agrees in uid, name and mail. If one row
    // has its uid and another its name, it is taken, with both reasons given.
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
        // An account without a mail address cannot clash over it.
        if (!user.mail.empty() && is(row[2]))
            AddTaken(check.detail, sql::kUserTakenMail);
    }
    return check;
}

// Accounts already there are left out of read, so read equals written plus skipped plus failed at
// the end. One account's failure does not stop the next, unless StopIfPhaseEnds ends the phase.
TableReport WriteUsers(mysqlpp::Connection& connection, const std::string& tablePrefix,
                       const SiteSnapshot& site, AuthorMap& authors, ConversionLog& log)
{
    const auto start = std::chrono::steady_clock::now();
    TableReport report;
    mysqlpp::Query query = connection.query();
    for (const SiteUser& user : site.users) {
        if (user.uid == AuthorMap::kFounder)
            continue;
        const UserCheck check = CheckUser(query, tablePrefix, user);
        if (check.standing == UserStanding::AlreadyThere) {
            // An account that was kept can be an author just like one that was inserted.
            authors.Add(user.uid);
            log.Write(FormatText(sql::kLogUserKept, {user.name, user.uid, tablePrefix}));
            continue;
        }
        ++report.read;
        if (check.standing == UserStanding::Taken) {
            ++report.skipped;
            log.Write(
                FormatText(sql::kLogUserTaken, {user.name, user.uid, tablePrefix, check.detail}));
            continue;
        }
        // After a failed check this already holds the reason and goes straight to the failure
        // line; after a failed insert it is replaced by that error.
        std::string error = check.detail;
        if (check.standing == UserStanding::New) {
            query.reset();
            query << sql::kInsertUser;
            query.parse();
            mysqlpp::SQLQueryParms values;
            // A disabled Emlog account keeps its posts but cannot log in to the new blog.
            values << mysqlpp::SQLTypeAdapter(tablePrefix) << mysqlpp::SQLTypeAdapter(user.uid)
                   << mysqlpp::SQLTypeAdapter(user.name)
                   << (user.disabled ? mysqlpp::SQLTypeAdapter(mysqlpp::null)
                                     : NullIfEmpty(user.passwordHash))
                   << NullIfEmpty(user.mail)
                   << mysqlpp::SQLTypeAdapter(user.nickname.empty() ? user.name : user.nickname)
                   << mysqlpp::SQLTypeAdapter(user.created)
                   << mysqlpp::SQLTypeAdapter(TypechoGroup(user.role));
            // A statement that runs but inserts no row counts as failed, too.
            const bool inserted = query.execute(values).rows() == 1;
            StopIfPhaseEnds(query);
            if (inserted) {
                ++report.written;
                authors.Add(user.uid);
                continue;
            }
            error = query.error();
        }
        ++report.failed;
        log.Write(FormatText(sql::kLogUserFailed, {user.name, user.uid, tablePrefix, error}));
    }
    report.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return report;
}

// Runs the same check without writing. Accounts that are taken and those whose check failed both
// count as not written; those already there appear in neither number.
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
