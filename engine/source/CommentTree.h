#pragma once

#include "engine/model/RowFacts.h"
#include "engine/source/SourceSnapshot.h"

#include <mysql++/mysql++.h>
#include <string>
#include <unordered_set>

namespace larchway {

/// The ids of the comments whose parent would close a loop in the reply chain (a comment
/// that is its own parent, or whose parents lead back to it). The target follows a
/// comment's parents until it reaches the top and would never end on such a chain, so the
/// comment where the walk (in the order the comments were read) meets the loop again is
/// written as a reply to nobody. Parents that are not among the comments are no loop.
std::unordered_set<std::string> CommentsClosingLoops(const SourceRows& comments);

/// The parent a comment is written with: the source's, or 0 for a comment in
/// SourceSnapshot::commentLoopsCut, which also gets its log line in \a facts (once, however
/// often the row is sent).
mysqlpp::SQLTypeAdapter WrittenCommentParent(const CommentRow& comment,
                                             const SourceSnapshot& snapshot, RowFacts& facts);

/// Appends \a line to the lines logged when the row is written, unless it is there already.
void NoteOnWrite(RowFacts& facts, const std::string& line);

} // namespace larchway
