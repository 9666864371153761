#pragma once

#include "SourceSnapshot.h"
#include "WriteReport.h"

#include <array>
#include <string>
#include <vector>

namespace larchway {

/// What a run would write, worked out without writing anything.
struct TargetPlan
{
    std::vector<std::string> missingTables; ///< full names, prefix included
    std::array<std::size_t, kTargetTableCount> rows{};
    std::size_t commentsWithoutPost = 0; ///< comments that would be skipped
    std::size_t usersNotWritten = 0;     ///< accounts whose uid, name or mail is taken
    long long firstTagMid = 1;           ///< assuming every category goes in
    /// What the run would write differently from the source; slug clashes are foreseen
    /// among the source's own slugs without regard to ASCII case, the server decides in the run.
    ContentAdjustments adjustments;
};

/// Checks that the target tables exist and counts what the snapshot would put there.
TargetPlan InspectTarget(mysqlpp::Connection& connection, const std::string& tablePrefix,
                         const SourceSnapshot& snapshot);

} // namespace larchway
