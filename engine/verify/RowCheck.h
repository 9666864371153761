#pragma once

#include "engine/model/LogMessages.h"
#include "engine/verify/Verify.h"
#include "engine/verify/VerifyStreamed.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace larchway {

/// One row's comparison: its differences, field by field.
class RowCheck
{
public:
    explicit RowCheck(std::string_view id) : id_(id) {}

    void Field(const char* field, std::string_view expected, std::string_view found)
    {
        if (expected != found)
            Differ(field, expected, found);
    }
    void Differ(const char* field, std::string_view expected, std::string_view found)
    {
        differences_.push_back({id_, field, Shown(expected), Shown(found)});
    }
    void Missing() { Differ("row", message::kVerifyRowPresent, message::kVerifyRowMissing); }

    bool Differs() const { return !differences_.empty(); }
    /// Its differences, which it then no longer holds.
    std::vector<VerifyDifference> TakeDifferences() { return std::move(differences_); }

    /// Counts the row in \a group and names its first differences there.
    void Into(VerifyGroup& group) { CountRow(group, std::move(differences_)); }

    /// Counts a row with \a differences (none: it matches) in \a group, naming the first.
    static void CountRow(VerifyGroup& group, std::vector<VerifyDifference> differences)
    {
        ++group.checked;
        if (differences.empty()) {
            ++group.matching;
            return;
        }
        ++group.differing;
        for (VerifyDifference& difference : differences) {
            if (group.differences.size() < kVerifyNamedPerGroup)
                group.differences.push_back(std::move(difference));
        }
    }

private:
    std::string id_;
    std::vector<VerifyDifference> differences_;
};

/// A row the owner added or changed in the new blog, counted in \a group.
inline void Changed(VerifyGroup& group, std::string_view id, const char* what)
{
    ++group.changes;
    if (group.namedChanges.size() < kVerifyNamedPerGroup)
        group.namedChanges.push_back({std::string(id), what});
}

} // namespace larchway
