/*
 * Reads six counts of what lies behind a table prefix with one query, and words such counts,
 * together with the plan's findings, as one text.
 */
#include "engine/target/TargetHoldings.h"

#include "engine/base/Statements.h"
#include "engine/base/TextFormat.h"
#include "engine/model/Messages.h"

#include <cstdlib>

namespace larchway {

TargetHoldings ReadTargetHoldings(mysqlpp::Query& query, const std::string& prefix)
{
    query.reset();
    query << FormatText(sql::kSelectTargetHoldings,
                        {prefix, prefix, prefix, prefix, prefix, prefix});
    const mysqlpp::StoreQueryResult answer = query.store();
    query.reset();
    TargetHoldings holdings;
    // Without a row the holdings go back as they were constructed.
    if (answer.num_rows() == 0)
        return holdings;
    // The columns are read by position, so the order of the SELECT must match the assignments
    // below. Text such as "12" becomes 12, and text that does not start with a number becomes 0.
    auto count = [&answer](int column) {
        return static_cast<std::size_t>(std::strtoull(answer[0][column].c_str(), nullptr, 10));
    };
    holdings.posts = count(0);
    holdings.pages = count(1);
    holdings.comments = count(2);
    holdings.categories = count(3);
    holdings.tags = count(4);
    holdings.otherAccounts = count(5);
    return holdings;
}

std::string HoldingsText(const TargetPlan& plan, const std::string& database,
                         const std::string& prefix)
{
    const TargetHoldings& h = plan.holdings;
    std::string text =
        FormatText(message::kTargetHoldings,
                   {database, prefix, std::to_string(h.posts), std::to_string(h.pages),
                    std::to_string(h.comments), std::to_string(h.categories),
                    std::to_string(h.tags), std::to_string(h.otherAccounts)});
    text += h.LooksFresh() ? message::kTargetLooksFresh : message::kTargetNotFresh;
    // Added last and independent of the fresh or not fresh sentence, so it can follow either.
    if (plan.stopCannotBeUndone)
        text += message::kStopCannotBeUndone;
    return text;
}

} // namespace larchway
