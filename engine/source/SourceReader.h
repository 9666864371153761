#pragma once

#include "engine/base/Outcome.h"
#include "engine/connect/SessionBudget.h"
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
/// \a openFurther (further sessions to the same source), the posts and the comments are read over
/// further connections meanwhile, as many as the server's budget allows (see SessionBudget), in key
/// ranges when the tables keep transactions, every connection in the same consistent snapshot.
/// Every statement's outcome is tested: the first that fails stops the reading and is the
/// failure returned (an empty table is no failure).
Outcome<SourceSnapshot, SourceReadFailure> ReadSource(mysqlpp::Connection& connection,
                                                      const std::string& tablePrefix,
                                                      const ProgressFunction& progress,
                                                      const OpenSession& openFurther = {});

/// Splits a tag's post list such as ",3,17,42," at every comma, dropping empty pieces.
/// Pieces are neither trimmed nor checked; each is a string-typed library value.
std::vector<mysqlpp::String> SplitPostIds(std::string_view text);

} // namespace larchway
