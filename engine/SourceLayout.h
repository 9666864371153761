#pragma once

#include "PostText.h"

#include <mysql++/mysql++.h>
#include <string>

namespace larchway {

/// What the source's own columns say about it.
struct SourceLayout
{
    TextGeneration generation = TextGeneration::Classic;
    bool categoryHasParent = false;      ///< sort.pid
    bool categoryHasOrder = false;       ///< sort.taxis
    bool categoryHasDescription = false; ///< sort.description
};

/// Reads the column names of the source's blog, comment and sort tables from
/// information_schema. The current generation is the one whose comment table has `top` or
/// `uid`, or whose blog table has `cover`; every other source is classic. A failed read
/// gives the classic layout without the optional category columns.
SourceLayout ReadSourceLayout(mysqlpp::Query& query, const std::string& tablePrefix);

} // namespace larchway
