#pragma once

#include "engine/model/WriteReport.h"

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

/// What the target holds before a run, which the run will replace.
struct TargetHoldings
{
    std::size_t posts = 0; ///< drafts included
    std::size_t pages = 0;
    std::size_t comments = 0;
    std::size_t categories = 0;
    std::size_t tags = 0;
    std::size_t otherAccounts = 0; ///< accounts besides the installer's (uid 1)
    /// No more than Typecho's installer leaves: one post, one page, one comment, one category.
    bool LooksFresh() const
    {
        return posts <= 1 && pages <= 1 && comments <= 1 && categories <= 1 && tags == 0 &&
               otherAccounts == 0;
    }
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
    TargetHoldings holdings;
    /// A stop cannot be undone by the server: tables without transactions, and an account
    /// that may not create new tables beside them.
    bool stopCannotBeUndone = false;
};

/// The rows that a dry run foresees will not reach the target through a 3-byte table.
std::size_t RowsForeseenToFail(const TargetPlan& plan);

/// What the target holds and whether a stop can be undone, in words, for the question
/// before the run and the dry run; \a database and \a prefix name the target.
std::string HoldingsText(const TargetPlan& plan, const std::string& database,
                         const std::string& prefix);

/// The missing tables as one text, "a、b".
std::string MissingTableNames(const TargetPlan& plan);

/// The unfit columns as one text, "a；b".
std::string UnfitColumnTexts(const TargetPlan& plan);

} // namespace larchway
