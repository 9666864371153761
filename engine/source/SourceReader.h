#pragma once

#include "engine/source/SourceReadFailure.h"
#include "engine/source/SourceSnapshot.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace larchway {

using ProgressFunction = std::function<void(int position)>;

/// Reads the whole source blog through \a connection (connected to the source, library
/// exceptions off) into a snapshot, reporting kCategoriesRead and kTagsRead. Given
/// \a commentsConnection, a second connection to the same source, the comments are read
/// through it on a second thread meanwhile.
/// Every statement's outcome is tested: the first that fails stops the reading and is put
/// into \a failure (an empty table is no failure); the snapshot is then incomplete.
SourceSnapshot ReadSource(mysqlpp::Connection& connection, const std::string& tablePrefix,
                          const ProgressFunction& progress, SourceReadFailure* failure = nullptr,
                          mysqlpp::Connection* commentsConnection = nullptr);

/// Splits a tag's post list such as ",3,17,42," at every comma, dropping empty pieces.
/// Pieces are neither trimmed nor checked; each is a string-typed library value.
std::vector<mysqlpp::String> SplitPostIds(std::string_view text);

} // namespace larchway
