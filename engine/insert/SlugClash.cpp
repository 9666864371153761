#include "engine/insert/SlugClash.h"

#include "engine/insert/InsertChannel.h"

#include <algorithm>
#include <cctype>

namespace larchway {

namespace {

constexpr unsigned kDuplicateEntry = 1062; // ER_DUP_ENTRY

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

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
    std::string folded = facts.slug;
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    unsigned& last = lastTried_[folded];
    last = std::max(last, facts.slugNumber) + 1;
    facts.slugNumber = last;
    return true;
}

} // namespace larchway
