#pragma once

#include "engine/WriteReport.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace larchway {

/// A target table whose text columns cannot hold 4-byte characters (emoji), and how many
/// of the rows for it carry such characters and so will fail.
struct NarrowTable
{
    std::string name; ///< full name, prefix included
    std::string charset;
    std::size_t rowsThatFail = 0;
    /// The contents table only: comments of the posts that fail, which are then skipped.
    std::size_t commentsOfFailingPosts = 0;
};

/// What a run would write, worked out without writing anything.
struct TargetPlan
{
    std::vector<std::string> missingTables; ///< full names, prefix included
    /// Columns the run writes that a present table lacks or cannot hold, in words.
    std::vector<std::string> unfitColumns;
    std::array<std::size_t, kTargetTableCount> rows{};
    std::size_t commentsWithoutPost = 0; ///< comments that would be skipped
    std::size_t usersNotWritten = 0;     ///< accounts whose uid, name or mail is taken
    long long firstTagMid = 1;           ///< assuming every category goes in
    /// What the run would write differently from the source; slug clashes are foreseen
    /// among the source's own slugs without regard to ASCII case, the server decides in the run.
    ContentAdjustments adjustments;
    std::vector<NarrowTable> narrowTables;
};

/// The rows that a dry run foresees will not reach the target through a 3-byte table.
std::size_t RowsForeseenToFail(const TargetPlan& plan);

/// The missing tables as one text, "a、b".
std::string MissingTableNames(const TargetPlan& plan);

/// The unfit columns as one text, "a；b".
std::string UnfitColumnTexts(const TargetPlan& plan);

} // namespace larchway
