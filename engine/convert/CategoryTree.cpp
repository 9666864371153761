#include "engine/convert/CategoryTree.h"

#include <set>

namespace larchway {

ParentMap KeptParents(const ParentMap& parents)
{
    ParentMap kept;
    for (const auto& [category, parent] : parents)
        kept[category] = parents.count(parent) != 0 && parent != category ? parent : "0";
    // Break every cycle at the category where the walk meets it again.
    for (const auto& entry : kept) {
        std::set<std::string> seen{entry.first};
        for (std::string at = entry.first; kept.at(at) != "0";) {
            const std::string next = kept.at(at);
            if (!seen.insert(next).second) {
                kept[at] = "0";
                break;
            }
            at = next;
        }
    }
    return kept;
}

} // namespace larchway
