#include "engine/insert/SlugClash.h"

#include "engine/base/Statements.h"
#include "engine/base/TextFormat.h"
#include "engine/insert/InsertChannel.h"
#include "engine/insert/WritePhaseErrors.h"

#include <algorithm>
#include <cstdlib>

namespace larchway {

namespace {

constexpr unsigned kDuplicateEntry = 1062; // ER_DUP_ENTRY

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// About 1 MB of slugs per statement.
constexpr std::size_t kSlugStatementBytes = 1024 * 1024;
// The bytes a row of the check's tables takes in memory at most: a slug of the target's 150
// characters of up to 4 bytes, with the row's other columns and the index.
constexpr std::size_t kSlugRowRoom = 1024;

/// Runs one statement of the check unless it is above \a packetLimit, which the server would
/// answer by dropping the connection (the write phase's end): the check fails instead.
bool RunWithin(mysqlpp::Query& query, const std::string& text, std::size_t packetLimit)
{
    // The command byte goes into the same packet.
    return text.size() + 1 <= packetLimit && RunInWritePhase(query, text);
}

/// Fills the check's table with the slugs, each with its position.
bool SendSlugs(mysqlpp::Query& query, const std::vector<std::string>& slugs,
               std::size_t packetLimit)
{
    const std::size_t statementBytes = std::min(kSlugStatementBytes, packetLimit / 2);
    std::string statement;
    std::string escaped;
    for (std::size_t i = 0; i < slugs.size(); ++i) {
        if (statement.empty())
            statement = sql::kInsertSlugCheckHead;
        else
            statement += ',';
        escaped.resize(slugs[i].size() * 2 + 1);
        escaped.resize(query.escape_string(escaped.data(), slugs[i].data(), slugs[i].size()));
        statement += '(';
        statement += std::to_string(i);
        statement += ",'";
        statement += escaped;
        statement += "')";
        if ((statement.size() >= statementBytes || i + 1 == slugs.size()) &&
            !RunWithin(query, statement, packetLimit))
            return false;
        if (statement.size() >= statementBytes)
            statement.clear();
    }
    return true;
}

/// The positions of the slugs a cut may start from: up to the longest slug, in characters.
bool SendDigits(mysqlpp::Query& query, const std::vector<std::string>& slugs,
                std::size_t packetLimit)
{
    std::size_t longest = 0;
    for (const std::string& slug : slugs)
        longest = std::max(longest, slug.size()); // bytes: never fewer than characters
    if (!RunInWritePhase(query, sql::kCreateSlugDigits))
        return false;
    if (longest == 0)
        return true;
    // The column holds at most 65,535 characters; a longer value does not fit in it.
    longest = std::min<std::size_t>(longest, 65535);
    std::string statement = sql::kInsertSlugDigitsHead;
    for (std::size_t k = 0; k < longest; ++k) {
        if (k > 0)
            statement += ',';
        statement += '(';
        statement += std::to_string(k);
        statement += ')';
    }
    return RunWithin(query, statement, packetLimit);
}

/// Runs \a text and tells how many rows it changed; false when the server refused it.
bool Changed(mysqlpp::Query& query, const std::string& text, unsigned long long& rows)
{
    query.reset();
    rows = query.execute(text.data(), text.size()).rows();
    StopIfPhaseEnds(query);
    return query.errnum() == 0;
}

bool MarkRisky(mysqlpp::Query& query, const std::string& contentsTable,
               const std::vector<std::string>& slugs)
{
    const std::size_t packetLimit = MaxAllowedPacket(query);
    unsigned long long marked = 0;
    if (!RunInWritePhase(query, sql::kDropSlugCheck) ||
        !RunInWritePhase(query, FormatText(sql::kCreateSlugCheck, {contentsTable})) ||
        !SendSlugs(query, slugs, packetLimit) ||
        !RunInWritePhase(query, FormatText(sql::kCopySlugsThere, {contentsTable})) ||
        !Changed(query, sql::kMarkEqualSlugs, marked))
        return false;
    // Without a slug that a rename could start from, no other can meet one.
    if (marked == 0)
        return true;
    if (!SendDigits(query, slugs, packetLimit) || !RunInWritePhase(query, sql::kCreateSlugCuts))
        return false;
    // A renamed slug may meet another one, which may be renamed in turn.
    do {
        if (!Changed(query, sql::kMarkNumberedSlugs, marked))
            return false;
    } while (marked > 0);
    return true;
}

} // namespace

std::vector<bool> SlugsThatMayClash(mysqlpp::Query& query, const std::string& contentsTable,
                                    const std::vector<std::string>& slugs)
{
    std::vector<bool> risky(slugs.size(), true);
    // Each table holds a row of about a kilobyte per slug at most.
    const std::string room = std::to_string((slugs.size() + 1024) * kSlugRowRoom);
    if (RunInWritePhase(query, FormatText(sql::kMakeRoomForSlugCheck, {room})) &&
        MarkRisky(query, contentsTable, slugs)) {
        query.reset();
        query << sql::kSelectRiskySlugs;
        const mysqlpp::StoreQueryResult answer = query.store();
        StopIfPhaseEnds(query);
        if (query.errnum() == 0) {
            std::fill(risky.begin(), risky.end(), false);
            for (std::size_t i = 0; i < answer.num_rows(); ++i) {
                const unsigned long long pos = std::strtoull(answer[i][0].c_str(), nullptr, 10);
                if (pos < risky.size())
                    risky[pos] = true;
            }
        }
    }
    RunInWritePhase(query, sql::kDropSlugCheck);
    RunInWritePhase(query, sql::kEndRoomForSlugCheck);
    query.reset();
    return risky;
}

bool IsSlugClash(unsigned errorNumber, const std::string& error)
{
    // MariaDB names the key 'slug', MySQL 8 'table.slug'.
    return errorNumber == kDuplicateEntry &&
           (EndsWith(error, "key 'slug'") || EndsWith(error, ".slug'"));
}

bool SlugClashRetry::Again(InsertRequest& request, unsigned errorNumber, const std::string& error)
{
    RowFacts& facts = request.facts;
    if (facts.slug.empty() || !IsSlugClash(errorNumber, error))
        return false;
    const std::lock_guard<std::mutex> hold(lock_);
    unsigned& last = lastTried_[AsciiLower(facts.slug)];
    last = std::max(last, facts.slugNumber) + 1;
    facts.slugNumber = last;
    return true;
}

} // namespace larchway
