/*
 * Plans where each source category goes, without writing anything. The parents are settled over
 * the whole set first, then slugs are handed out in two passes over the rows.
 */
#include "engine/convert/CategoryPlan.h"

#include "engine/base/SlugName.h"
#include "engine/base/TextCodec.h"
#include "engine/convert/CategoryTree.h"
#include "engine/convert/TargetWriter.h"
#include "engine/source/NullAsEmpty.h"

#include <algorithm>

namespace larchway {

std::vector<CategoryPlacement> PlanCategories(const SourceRows& categories)
{
    std::vector<CategoryPlacement> plan(categories.num_rows());
    ParentMap sourceParents;
    // When an id occurs twice, emplace keeps the parent of its first row.
    for (const CategoryRow& category : categories)
        sourceParents.emplace(ValueText(category[column::kSid]),
                              TextOrEmpty(category[column::kParentSid]));
    const ParentMap parents = KeptParents(sourceParents);

    // Aliases first, so that a slug made from another category's name never takes one.
    UniqueSlugs taken;
    for (std::size_t i = 0; i < categories.num_rows(); ++i) {
        const std::string alias = TextOrEmpty(categories[i][column::kCategoryAlias]);
        // The lookup with at() finds an entry for each row, since KeptParents returns every id it
        // was given.
        plan[i].parent = parents.at(ValueText(categories[i][column::kSid]));
        plan[i].description = TextOrEmpty(categories[i][column::kDescription]);
        plan[i].descriptionCut = CutToCharacters(plan[i].description, kTargetDescriptionLength);
        if (alias.empty())
            continue;
        // Row order decides between equal aliases: the first row keeps the alias, and a later one
        // gets another slug and has its own alias noted in aliasTaken.
        plan[i].slug = taken.Claim(alias);
        if (plan[i].slug != alias)
            plan[i].aliasTaken = alias;
    }
    // A slug still empty marks a category without an alias. These wait until every alias has been
    // claimed.
    for (std::size_t i = 0; i < categories.num_rows(); ++i) {
        if (!plan[i].slug.empty())
            continue;
        const std::string slug = SlugName(TextOrEmpty(categories[i][column::kSortName]));
        // The id also goes through Claim, because another category may already use that number as
        // its alias.
        plan[i].slug = taken.Claim(slug.empty() ? ValueText(categories[i][column::kSid]) : slug);
    }
    return plan;
}

long long HighestCategoryId(const SourceRows& categories)
{
    long long highest = 0;
    for (const CategoryRow& category : categories)
        highest = std::max(highest, LeadingInteger(category[column::kSid].c_str()));
    return highest;
}

} // namespace larchway
