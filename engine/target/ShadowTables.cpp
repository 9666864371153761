/*
 * Builds a second full set of target tables beside the live ones and exchanges whole sets by
 * renaming. The live prefix and the two derived from it are combined with the same list,
 * kTargetTables. CreateNewTables makes the new set, SwapInNewTables turns it live and parks the
 * former live set under the replaced prefix, and SwapBackReplacedTables exchanges those two.
 * DropNewTables and DropLeftoverNewTables touch only the new set, so the live tables stay as they
 * are until a rename. Comparing two LiveChecksums results with ChangedTable shows whether a live
 * table changed in between.
 */
#include "engine/target/ShadowTables.h"

#include "engine/base/SqlIdentifier.h"
#include "engine/base/Statements.h"
#include "engine/base/TextFormat.h"
#include "engine/connect/ExecuteStatement.h"
#include "engine/model/ConversionLog.h"
#include "engine/model/LogMessages.h"
#include "engine/model/WriteReport.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

namespace larchway {

namespace {

// Beside the live prefix, so that the new and the replaced tables sort next to the live ones.
constexpr char kNewTablePart[] = "lwnew_";
constexpr char kReplacedTablePart[] = "lwold_";
// MariaDB's longest table name.
constexpr std::size_t kMaxTableName = 64;

// A target table outside kEmptiedTables is kept: CreateNewTables carries its rows into the new
// set.
bool IsKept(TargetTable table)
{
    return std::find(std::begin(kEmptiedTables), std::end(kEmptiedTables), table) ==
           std::end(kEmptiedTables);
}

bool TableExists(mysqlpp::Query& query, const std::string& name)
{
    // parse() turns the text into a template that store() fills with the name, so text from an
    // earlier use must go first, and the template must go before the Query serves another
    // statement.
    query.reset();
    query << sql::kSelectTableExists;
    query.parse();
    mysqlpp::SQLQueryParms parameters;
    parameters << name;
    const mysqlpp::StoreQueryResult answer = query.store(parameters);
    query.reset();
    // No row at all counts as absent, the same as an answer of 0.
    return answer.num_rows() > 0 && answer[0][0].compare("0") != 0;
}

/// The tables behind \a prefix that exist, full names.
std::vector<std::string> ExistingTables(mysqlpp::Query& query, const std::string& prefix)
{
    std::vector<std::string> names;
    for (const TargetTable table : kTargetTables) {
        const std::string name = prefix + TargetTableName(table);
        if (TableExists(query, name))
            names.push_back(name);
    }
    return names;
}

// Names that go into SQL are joined with quote set; names shown in the log are joined without it.
std::string Joined(const std::vector<std::string>& names, const char* separator, bool quote)
{
    std::string text;
    for (const std::string& name : names) {
        if (!text.empty())
            text += separator;
        text += quote ? QuotedIdentifier(name) : name;
    }
    return text;
}

Outcome<> DropTables(mysqlpp::Query& query, const std::vector<std::string>& names)
{
    // DROP TABLE needs at least one name, so an empty list succeeds without a statement.
    if (names.empty())
        return {};
    return ExecuteStatement(query,
                            FormatText(sql::kDropTablesIfExist, {Joined(names, ", ", true)}));
}

std::vector<std::string> AllTables(const std::string& prefix)
{
    std::vector<std::string> names;
    for (const TargetTable table : kTargetTables)
        names.push_back(prefix + TargetTableName(table));
    return names;
}

} // namespace

std::string NewTablePrefix(const std::string& livePrefix)
{
    return livePrefix + kNewTablePart;
}

std::string ReplacedTablePrefix(const std::string& livePrefix)
{
    return livePrefix + kReplacedTablePart;
}

bool NewTableNamesFit(const std::string& livePrefix)
{
    std::size_t longest = 0;
    for (const TargetTable table : kTargetTables)
        longest = std::max(longest, std::strlen(TargetTableName(table)));
    const std::size_t part = std::max(std::strlen(kNewTablePart), std::strlen(kReplacedTablePart));
    // Both parts have six characters, which leaves 58 for the live prefix and the longest table
    // name: a prefix of 50 with a name of 8 just fits.
    return livePrefix.size() + part + longest <= kMaxTableName;
}

bool MayReplaceTables(mysqlpp::Query& query)
{
    query.reset();
    query << sql::kSelectReplacePrivileges;
    const mysqlpp::StoreQueryResult answer = query.store();
    query.reset();
    // Only an answer of exactly 3 permits the replacement; another value, or no row, refuses it.
    return answer.num_rows() > 0 && answer[0][0].compare("3") == 0;
}

Outcome<> DropLeftoverNewTables(mysqlpp::Query& query, const std::string& livePrefix,
                                ConversionLog& log)
{
    // Looked up first so that the log names just the tables that were there; DropNewTables logs
    // nothing and passes the full list instead.
    const std::vector<std::string> leftovers = ExistingTables(query, NewTablePrefix(livePrefix));
    if (leftovers.empty())
        return {};
    Outcome<> dropped = DropTables(query, leftovers);
    if (dropped)
        log.Write(FormatText(message::kLogLeftoverTablesDropped, {Joined(leftovers, "、", false)}));
    return dropped;
}

// Stops at the first failure and reports the new table it concerns. Tables made before that stay
// in place until DropNewTables or DropLeftoverNewTables removes them.
Outcome<void, NewTableFailure> CreateNewTables(mysqlpp::Query& query, const std::string& livePrefix)
{
    const std::string newPrefix = NewTablePrefix(livePrefix);
    for (const TargetTable kind : kTargetTables) {
        const std::string live = livePrefix + TargetTableName(kind);
        const std::string table = newPrefix + TargetTableName(kind);
        Outcome<> made = ExecuteStatement(query, FormatText(sql::kCreateTableLike, {table, live}));
        // Rows are copied only once the table was created, so after a failed creation the error
        // reported below is still that one.
        if (made && IsKept(kind))
            made = ExecuteStatement(query, FormatText(sql::kCopyTableRows, {table, live}));
        if (!made)
            return Fail(NewTableFailure{table, made.Error()});
    }
    return {};
}

void DropNewTables(mysqlpp::Query& query, const std::string& livePrefix)
{
    // Errors are ignored: the next run removes what is left.
    static_cast<void>(DropTables(query, AllTables(NewTablePrefix(livePrefix))));
}

// Entry i belongs to kTargetTables[i], the pairing ChangedTable relies on. A table without a sum
// still adds an entry, so the later ones do not shift.
std::vector<std::string> LiveChecksums(mysqlpp::Query& query, const std::string& livePrefix)
{
    std::vector<std::string> sums;
    for (const TargetTable table : kTargetTables) {
        query.reset();
        query << FormatText(sql::kChecksumTable, {livePrefix + TargetTableName(table)});
        const mysqlpp::StoreQueryResult answer = query.store();
        // A table that cannot be summed reads as its error, which only matches itself.
        sums.push_back(answer.num_rows() > 0 && !answer[0][1].is_null()
                           ? std::string(answer[0][1].c_str())
                           : std::string("? ") + query.error());
        query.reset();
    }
    return sums;
}

std::string ChangedTable(const std::vector<std::string>& before,
                         const std::vector<std::string>& after, const std::string& livePrefix)
{
    // Ends with the shorter list: with 3 sums before and 2 after, only the first 2 are compared.
    for (std::size_t i = 0; i < kTargetTableCount && i < before.size() && i < after.size(); ++i) {
        if (before[i] != after[i])
            return livePrefix + TargetTableName(kTargetTables[i]);
    }
    return std::string();
}

namespace {

/// One RENAME TABLE that moves every target table, in turn, from each prefix of \a moves to
/// the next one it names: MariaDB makes the whole statement one atomic step.
Outcome<> RenameInOneStep(mysqlpp::Query& query,
                          const std::vector<std::pair<std::string, std::string>>& moves)
{
    std::string renames;
    for (const TargetTable table : kTargetTables) {
        const std::string name = TargetTableName(table);
        // The moves of one table keep the order given, because the server works from left to right
        // and one move frees the name the next one takes. For live prefix "a_" and table "t",
        // SwapInNewTables gets a_t TO a_lwold_t, then a_lwnew_t TO a_t.
        for (const auto& [from, to] : moves) {
            if (!renames.empty())
                renames += ", ";
            renames += QuotedIdentifier(from + name) + " TO " + QuotedIdentifier(to + name);
        }
    }
    return ExecuteStatement(query, FormatText(sql::kRenameTables, {renames}));
}

} // namespace

Outcome<> SwapInNewTables(mysqlpp::Query& query, const std::string& livePrefix)
{
    const std::string newPrefix = NewTablePrefix(livePrefix);
    const std::string oldPrefix = ReplacedTablePrefix(livePrefix);
    // A rename fails when its destination exists, so the set an earlier run replaced must go
    // before the live tables can take those names.
    if (Outcome<> dropped = DropTables(query, AllTables(oldPrefix)); !dropped)
        return dropped;
    return RenameInOneStep(query, {{livePrefix, oldPrefix}, {newPrefix, livePrefix}});
}

bool ReplacedTablesPresent(mysqlpp::Query& query, const std::string& livePrefix)
{
    // Part of the set is not enough, since one missing source table makes the whole rename fail.
    return ExistingTables(query, ReplacedTablePrefix(livePrefix)).size() == kTargetTableCount;
}

Outcome<> SwapBackReplacedTables(mysqlpp::Query& query, const std::string& livePrefix)
{
    // Through the new tables' names, which no run uses while this one holds the lock.
    const std::string parkedPrefix = NewTablePrefix(livePrefix);
    const std::string oldPrefix = ReplacedTablePrefix(livePrefix);
    // Tables left under the parking names would block the first move.
    if (Outcome<> dropped = DropTables(query, AllTables(parkedPrefix)); !dropped)
        return dropped;
    // Live goes to parked, replaced to live, parked to replaced. The parking names are free again
    // afterwards, so a second call exchanges the sets once more.
    return RenameInOneStep(
        query, {{livePrefix, parkedPrefix}, {oldPrefix, livePrefix}, {parkedPrefix, oldPrefix}});
}

} // namespace larchway
