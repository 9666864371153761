#pragma once

#include "SourceSnapshot.h"

#include <string>
#include <vector>

namespace larchway {

/// A category's slug and parent in the target.
struct CategoryPlacement
{
    std::string slug;
    std::string parent;     ///< "0" for a top-level category
    std::string aliasTaken; ///< the category's own alias when another one had it first
};

/// One placement per category row, in row order. Explicit aliases are kept, unless another
/// category's alias had it first; a category without one gets its name's slug, or its id
/// when the name gives none; all are unique among the categories. A parent is kept when it
/// is among the rows and does not lead back to the category.
std::vector<CategoryPlacement> PlanCategories(const mysqlpp::StoreQueryResult& categories);

/// The highest category id of the source, 0 without categories.
long long HighestCategoryId(const mysqlpp::StoreQueryResult& categories);

} // namespace larchway
