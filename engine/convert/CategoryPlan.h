#pragma once

#include "engine/source/SourceSnapshot.h"

#include <string>
#include <vector>

namespace larchway {

/// The width of the target's metas.description column, in characters.
inline constexpr std::size_t kTargetDescriptionLength = 150;

/// A category's slug, parent and description in the target.
struct CategoryPlacement
{
    std::string slug;
    std::string parent;          ///< "0" for a top-level category
    std::string aliasTaken;      ///< the category's own alias when another one had it first
    std::string description;     ///< empty: none
    bool descriptionCut = false; ///< cut to the column's width, so that the category goes in
};

/// One placement per category row, in row order. Explicit aliases are kept, unless another
/// category's alias had it first; a category without one gets its name's slug, or its id
/// when the name gives none; all are unique among the categories. A parent is kept when it
/// is among the rows and does not lead back to the category. A description longer than the
/// target's column is cut at a character boundary rather than losing the whole category.
std::vector<CategoryPlacement> PlanCategories(const SourceRows& categories);

/// The highest category id of the source, 0 without categories.
long long HighestCategoryId(const SourceRows& categories);

} // namespace larchway
