#pragma once

#include "engine/model/RowFacts.h"

#include <map>
#include <string>

namespace larchway {

/// True when the server refused a row because its slug is already taken: a duplicate entry
/// for the unique key named slug. The server's collation decides what counts as the same.
bool IsSlugClash(unsigned errorNumber, const std::string& error);

/// Sends a content row whose slug is taken again as SLUG-1, SLUG-2, ... until the server
/// takes it or refuses it for another reason.
class SlugClashRetry final : public RowRetry
{
public:
    bool Again(InsertRequest& request, unsigned errorNumber, const std::string& error) override;

private:
    /// Folded slug -> the last number tried for it: lower numbers were taken then and still are.
    std::map<std::string, unsigned> lastTried_;
};

} // namespace larchway
