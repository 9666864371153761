#include "Summary.h"

#include "CliMain.h"
#include "CliTexts.h"
#include "engine/base/TextFormat.h"
#include "engine/model/LogMessages.h"
#include "engine/model/Messages.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace larchway::cli {

namespace {

std::string Seconds(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3fs", seconds);
    return text;
}

class Table
{
public:
    explicit Table(std::vector<std::string> header) { rows_.push_back(std::move(header)); }
    void Add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }
    void Rule() { rows_.emplace_back(); }

    std::string Render() const
    {
        std::vector<std::size_t> widths(rows_.front().size(), 0);
        for (const auto& row : rows_)
            for (std::size_t i = 0; i < row.size(); ++i)
                widths[i] = std::max(widths[i], DisplayWidth(row[i]));
        std::size_t total = 0;
        for (std::size_t width : widths)
            total += width + 2;
        std::string out;
        for (const auto& row : rows_) {
            if (row.empty()) {
                out += std::string(total - 2, '-') + "\n";
                continue;
            }
            for (std::size_t i = 0; i < row.size(); ++i) {
                const std::string padding(widths[i] - DisplayWidth(row[i]), ' ');
                // Names to the left, numbers to the right.
                out += i == 0 ? row[i] + padding : padding + row[i];
                if (i + 1 < row.size())
                    out += "  ";
            }
            out += "\n";
        }
        return out;
    }

private:
    std::vector<std::vector<std::string>> rows_;
};

/// One line for each kind of row written differently from the source, when there is one.
std::string AdjustmentLines(const ContentAdjustments& adjustments)
{
    const std::pair<const char*, std::size_t> lines[] = {
        {text::kSlugsRenamed, adjustments.slugsRenamed},
        {text::kPostsKeptAsDrafts, adjustments.postsKeptAsDrafts},
        {text::kCommentsHeld, adjustments.commentsHeld},
        {text::kCategoryLinksDropped, adjustments.categoryLinksDropped},
        {text::kTagLinksDropped, adjustments.tagLinksDropped},
    };
    std::string out;
    for (const auto& [label, count] : lines) {
        if (count > 0)
            out += label + std::to_string(count) + "\n";
    }
    return out;
}

} // namespace

std::size_t DisplayWidth(const std::string& utf8)
{
    std::size_t width = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        unsigned codePoint = lead;
        if (length > 1 && i + length <= utf8.size()) {
            codePoint = lead & (0xFF >> (length + 1));
            for (std::size_t k = 1; k < length; ++k)
                codePoint = (codePoint << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        const bool wide = (codePoint >= 0x1100 && codePoint <= 0x115F) ||
                          (codePoint >= 0x2E80 && codePoint <= 0xA4CF) ||
                          (codePoint >= 0xAC00 && codePoint <= 0xD7A3) ||
                          (codePoint >= 0xF900 && codePoint <= 0xFAFF) ||
                          (codePoint >= 0xFE30 && codePoint <= 0xFE4F) ||
                          (codePoint >= 0xFF00 && codePoint <= 0xFF60) ||
                          (codePoint >= 0xFFE0 && codePoint <= 0xFFE6) ||
                          (codePoint >= 0x1F300 && codePoint <= 0x1FAFF) ||
                          (codePoint >= 0x20000 && codePoint <= 0x3FFFD);
        width += wide ? 2 : 1;
        i += length;
    }
    return width;
}

std::string FormatSummary(const RunOutcome& outcome, const std::string& targetPrefix)
{
    Table table({text::kTargetTableHeading, text::kSourceRowsHeading, text::kWrittenHeading,
                 text::kFailedHeading, text::kSkippedHeading, text::kTimeHeading});
    TableReport total;
    for (std::size_t i = 0; i < kTargetTableCount; ++i) {
        const TableReport& t = outcome.report.tables[i];
        table.Add({targetPrefix + TargetTableName(kTargetTables[i]), std::to_string(t.read),
                   std::to_string(t.written), std::to_string(t.failed + t.unsent),
                   std::to_string(t.skipped), Seconds(t.seconds)});
        total.read += t.read;
        total.written += t.written;
        // Rows a stopped run never sent count as failed: they are not in the target.
        total.failed += t.failed + t.unsent;
        total.skipped += t.skipped;
    }
    table.Rule();
    table.Add({text::kReadingRow, "", "", "", "", Seconds(outcome.readSeconds)});
    table.Add({text::kWritingRow, "", "", "", "", Seconds(outcome.writeSeconds)});
    table.Add({text::kTotalRow, std::to_string(total.read), std::to_string(total.written),
               std::to_string(total.failed), std::to_string(total.skipped),
               Seconds(outcome.readSeconds + outcome.writeSeconds)});
    return table.Render() + AdjustmentLines(outcome.report.adjustments);
}

std::string FormatVerifyReport(const VerifyReport& report)
{
    if (report.ending != VerifyEnding::Verified)
        return FormatText(message::kVerifyFailed, {report.error}) + "\n";
    Table table({text::kVerifyHeading, text::kCheckedHeading, text::kMatchingHeading,
                 text::kDifferingHeading, text::kChangesHeading});
    std::string named;
    for (const VerifyGroup& group : report.groups) {
        const std::string label = VerifyGroupLabel(group.name);
        table.Add({label, std::to_string(group.checked), std::to_string(group.matching),
                   std::to_string(group.differing), std::to_string(group.changes)});
        for (const VerifyDifference& d : group.differences)
            named +=
                FormatText(text::kVerifyDifference, {label, d.id, d.field, d.expected, d.found});
        for (const VerifyChange& change : group.namedChanges)
            named += FormatText(text::kVerifyChange, {change.what == std::string(kVerifyAdded)
                                                          ? message::kVerifyAddedText
                                                          : message::kVerifyChangedText,
                                                      label, change.id});
    }
    table.Rule();
    table.Add({text::kTimeHeading, "", "", "", Seconds(report.seconds)});
    return table.Render() + named;
}

std::string FormatPlan(const TargetPlan& plan, const std::string& targetPrefix)
{
    Table table({text::kTargetTableHeading, text::kPlannedRowsHeading});
    for (std::size_t i = 0; i < kTargetTableCount; ++i)
        table.Add({targetPrefix + TargetTableName(kTargetTables[i]), std::to_string(plan.rows[i])});
    std::string out = text::kDryRunNothingWritten + table.Render();
    out += FormatText(text::kFirstTagMid, {std::to_string(plan.firstTagMid)});
    if (plan.commentsWithoutPost > 0)
        out += FormatText(text::kCommentsWithoutPost, {std::to_string(plan.commentsWithoutPost)});
    if (plan.usersNotWritten > 0)
        out += FormatText(text::kUsersNotWritten, {std::to_string(plan.usersNotWritten)});
    out += AdjustmentLines(plan.adjustments);
    for (const std::string& missing : plan.missingTables)
        out += FormatText(message::kTablesMissing, {missing}) + "\n";
    out += NarrowTableLines(plan.narrowTables);
    return out;
}

} // namespace larchway::cli
