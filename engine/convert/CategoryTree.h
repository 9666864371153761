#pragma once

#include <map>
#include <string>

namespace larchway {

/// Category id to its parent's id, as the source holds them ("0" or an unknown id: none).
using ParentMap = std::map<std::string, std::string>;

/// The parent each category can keep: one that is itself among \a parents, and never one
/// that leads back to the category (the target would walk such a tree forever). Others
/// get "0".
ParentMap KeptParents(const ParentMap& parents);

} // namespace larchway
