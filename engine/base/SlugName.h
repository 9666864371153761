#pragma once

#include <map>
#include <string>
#include <string_view>

namespace larchway {

/// The target blog's slug for a name: the runs of word characters (letters and digits of
/// any script, Chinese included), '_' and '-' joined with '-', '-' and '_' trimmed at both
/// ends, cut to 128 bytes without splitting a character. Empty when the name has no such run.
std::string SlugName(std::string_view name);

/// "SLUG-N", the form the target's editor tries when a slug is taken.
std::string NumberedSlug(std::string_view slug, unsigned number);

/// The slugs already given within one type (categories, or tags). Compared without regard to
/// ASCII case, as the target's usual collations compare them.
class UniqueSlugs
{
public:
    /// Takes \a slug when it is free, else the first free SLUG-1, SLUG-2, ...
    std::string Claim(const std::string& slug);
    bool Taken(const std::string& slug) const;

private:
    std::map<std::string, unsigned> taken_; ///< folded slug -> the last number tried
};

} // namespace larchway
