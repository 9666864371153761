#pragma once

#include "engine/base/PostText.h"
#include "engine/source/SourceColumns.h"

namespace larchway {

/// What the source's own columns say about it.
struct SourceLayout
{
    TextGeneration generation = TextGeneration::Classic;
};

/// The current generation is the one whose comment table has `top` or `uid`, or whose blog
/// table has `cover`; every other source is classic.
SourceLayout LayoutOf(const SourceColumns& columns);

} // namespace larchway
