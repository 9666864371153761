#include "engine/source/SourceLayout.h"

namespace larchway {

SourceLayout LayoutOf(const SourceColumns& columns)
{
    SourceLayout layout;
    if (columns.Has("comment", "top") || columns.Has("comment", "uid") ||
        columns.Has("blog", "cover"))
        layout.generation = TextGeneration::Current;
    return layout;
}

} // namespace larchway
