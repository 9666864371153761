/*
 * Works out the source's generation and its optional category columns from the column names
 * already read, without a query of its own.
 */
#include "engine/source/SourceLayout.h"

namespace larchway {

SourceLayout LayoutOf(const SourceColumns& columns)
{
    SourceLayout layout;
    // Any one of the three is enough; with none, the generation keeps its Classic default.
    if (columns.Has("comment", "top") || columns.Has("comment", "uid") ||
        columns.Has("blog", "cover"))
        layout.generation = TextGeneration::Current;
    layout.categoryHasParent = columns.Has("sort", "pid");
    layout.categoryHasOrder = columns.Has("sort", "taxis");
    layout.categoryHasDescription = columns.Has("sort", "description");
    return layout;
}

} // namespace larchway
