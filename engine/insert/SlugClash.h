#pragma once

#include "engine/model/RowFacts.h"

#include <map>
#include <mutex>
#include <mysql++/mysql++.h>
#include <string>
#include <vector>

namespace larchway {

/// True when the server refused a row because its slug is already taken: a duplicate entry
/// for the unique key named slug. The server's collation decides what counts as the same.
bool IsSlugClash(unsigned errorNumber, const std::string& error);

/// For each of \a slugs, the slugs asked for by the posts in the order they are written into
/// \a contentsTable (a checked name), whether the order of the rows may decide what the post
/// gets: its slug equals, under the slug column's own collation, another post's or a row's
/// already in the table, or it could equal a SLUG-N that such a post is renamed to (the part
/// before one of its dashes equals such a slug), and so on for what those may be renamed to.
/// The other posts take their own slug whatever the order. Asks the server on \a query, in
/// temporary tables of the session; all true when it cannot tell. Throws WritePhaseStop on an
/// error that ends the write phase.
std::vector<bool> SlugsThatMayClash(mysqlpp::Query& query, const std::string& contentsTable,
                                    const std::vector<std::string>& slugs);

/// Sends a content row whose slug is taken again as SLUG-1, SLUG-2, ... until the server
/// takes it or refuses it for another reason.
class SlugClashRetry final : public RowRetry
{
public:
    bool Again(InsertRequest& request, unsigned errorNumber, const std::string& error) override;

private:
    std::mutex lock_; ///< rows of one table may be sent from several sessions' threads
    /// Folded slug -> the last number tried for it: lower numbers were taken then and still are.
    std::map<std::string, unsigned> lastTried_;
};

} // namespace larchway
