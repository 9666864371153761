/*
 * Turns a column table into SELECT text, keeping the table's order so that row positions match the
 * roles.
 */
#include "engine/source/SourceSelects.h"

namespace larchway {

std::string SelectText(const SourceSelect& select, const SourceColumns& present,
                       const std::string& prefix)
{
    std::string text = "SELECT ";
    for (std::size_t i = 0; i < select.count; ++i) {
        const SourceColumn& column = select.columns[i];
        if (i != 0)
            text += ", ";
        if (column.absent && !present.Has(select.table, column.name))
            text += column.absent;
        else
            text += std::string("`") + column.name + "`";
    }
    return text + " FROM `" + prefix + select.table + "`" + select.tail;
}

std::string SelectText(const SourceSelect& select, const std::string& prefix)
{
    // With every `absent` null, the empty survey is never consulted.
    return SelectText(select, SourceColumns(), prefix);
}

} // namespace larchway
