#pragma once

#include "engine/base/PostText.h"
#include "engine/source/SourceColumns.h"

namespace larchway {

/// What the source's own columns say about it.
struct SourceLayout
{
    TextGeneration generation = TextGeneration::Classic;
    bool categoryHasParent = false;      ///< sort.pid
    bool categoryHasOrder = false;       ///< sort.taxis
    bool categoryHasDescription = false; ///< sort.description
};

/// The current generation is the one whose comment table has `top` or `uid`, or whose blog
/// table has `cover`; every other source is classic.
SourceLayout LayoutOf(const SourceColumns& columns);

} // namespace larchway
