/*
 * Turns the results of a run, a dry run and a verification into the Chinese text shown to the
 * operator. Each formatter fills a Table row by row, renders it once all rows are in, and appends
 * plain lines for what does not fit in columns. Table measures cells with DisplayWidth instead of
 * their byte length, since the labels mix Chinese and ASCII. Nothing is printed here: the callers
 * get strings that end in a newline.
 */
#include "Summary.h"

#include "CliMain.h"
#include "engine/base/TextFormat.h"
#include "engine/model/Messages.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace larchway::cli {

namespace {

// Three decimals, so 1.23456 becomes "1.235s"; snprintf cuts longer text to the buffer.
std::string Seconds(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3fs", seconds);
    return text;
}

// Collects rows first and lays them out in Render, because a column's width is known only when its
// last cell is. The header is the first row and fixes the number of columns: a later row must not
// have more cells than it.
class Table
{
public:
    explicit Table(std::vector<std::string> header) { rows_.push_back(std::move(header)); }
    void Add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }
    // An empty row marks a horizontal line; Render recognises it by having no cells.
    void Rule() { rows_.emplace_back(); }

    std::string Render() const
    {
        std::vector<std::size_t> widths(rows_.front().size(), 0);
        for (const auto& row : rows_)
            for (std::size_t i = 0; i < row.size(); ++i)
                widths[i] = std::max(widths[i], DisplayWidth(row[i]));
        // Each column counts two extra cells for the gap after it; the last has no gap, so the
        // line is two shorter. Widths 6 and 4 give a total of 14 and a line of 12.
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
                // Cannot go below zero, as the width is the largest of the column.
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
        {"别名已被占用、改用“别名-N”的文章：", adjustments.slugsRenamed},
        {"密码过长、作为草稿写入的文章：", adjustments.postsKeptAsDrafts},
        {"作为待审核写入的评论：", adjustments.commentsHeld},
        {"分类不在目标中而未写入的分类关联：", adjustments.categoryLinksDropped},
        {"文章不在目标中而未写入的标签关联：", adjustments.tagLinksDropped},
    };
    // Stays empty when all counts are zero, so callers can append it without a check.
    std::string out;
    for (const auto& [label, count] : lines) {
        if (count > 0)
            out += label + std::to_string(count) + "\n";
    }
    return out;
}

} // namespace

// Decodes each UTF-8 character from its lead byte and counts two cells if its code point is in a
// wide range, otherwise one. For "中" (E4 B8 AD) the length is 3, the lead keeps 4, and the two
// following bytes make it 0x4E2D, which is wide.
std::size_t DisplayWidth(const std::string& utf8)
{
    std::size_t width = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        unsigned codePoint = lead;
        // A character cut off at the end of the text is not decoded, which keeps the reads inside
        // the string; its lead byte counts as one narrow cell.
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
    Table table({"目标表", "源数据行", "已写入", "写入失败", "已跳过", "用时"});
    // Sums the table rows for the last line; its failed count already includes the unsent rows, so
    // 3 failed and 40 unsent add 43.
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
    table.Add({"读取源数据", "", "", "", "", Seconds(outcome.readSeconds)});
    table.Add({"写入目标数据", "", "", "", "", Seconds(outcome.writeSeconds)});
    // The time here is that of the two phases, not the sum of the tables' own times.
    table.Add({"合计", std::to_string(total.read), std::to_string(total.written),
               std::to_string(total.failed), std::to_string(total.skipped),
               Seconds(outcome.readSeconds + outcome.writeSeconds)});
    return table.Render() + AdjustmentLines(outcome.report.adjustments);
}

// A verification that did not finish yields only its error, without a table of partial counts.
std::string FormatVerifyReport(const VerifyReport& report)
{
    if (report.ending != VerifyEnding::Verified)
        return "校验没有完成：" + report.error + "\n";
    Table table({"校验", "检查", "一致", "不一致", "转换后的改动"});
    // Gathered in the same pass as the rows, but appended after the table so that the columns stay
    // together.
    std::string named;
    for (const VerifyGroup& group : report.groups) {
        const std::string label = VerifyGroupLabel(group.name);
        table.Add({label, std::to_string(group.checked), std::to_string(group.matching),
                   std::to_string(group.differing), std::to_string(group.changes)});
        for (const VerifyDifference& d : group.differences)
            named += "不一致：" + label + " " + d.id + " 的 " + d.field + "，原博客为“" +
                     d.expected + "”，新博客为“" + d.found + "”\n";
        // Compared as strings, by content and not by pointer; whatever is not an addition is
        // worded as a modification.
        for (const VerifyChange& change : group.namedChanges)
            named += "转换后在新博客中" +
                     std::string(change.what == std::string(kVerifyAdded) ? "添加" : "修改") +
                     "（不算错误）：" + label + " " + change.id + "\n";
    }
    table.Rule();
    table.Add({"用时", "", "", "", Seconds(report.seconds)});
    return table.Render() + named;
}

// The table comes first, then a line for each condition that applies; counts of zero are left out.
std::string FormatPlan(const TargetPlan& plan, const std::string& targetPrefix)
{
    Table table({"目标表", "将写入的行"});
    // Rows are matched to tables by position: plan.rows follows the order of kTargetTables.
    for (std::size_t i = 0; i < kTargetTableCount; ++i)
        table.Add({targetPrefix + TargetTableName(kTargetTables[i]), std::to_string(plan.rows[i])});
    std::string out = "试运行：没有向任何数据库写入。\n" + table.Render();
    out += "第一个标签的 mid：" + std::to_string(plan.firstTagMid) + "（假定所有分类都写入成功）\n";
    if (plan.commentsWithoutPost > 0)
        out += "将跳过的评论（其文章不在源数据中）：" + std::to_string(plan.commentsWithoutPost) +
               "\n";
    if (plan.usersNotWritten > 0)
        out += "将不写入的作者账户（uid、用户名或邮箱已被占用）：" +
               std::to_string(plan.usersNotWritten) + "\n";
    out += AdjustmentLines(plan.adjustments);
    for (const std::string& missing : plan.missingTables)
        out += FormatText(message::kTablesMissing, {missing}) + "\n";
    out += NarrowTableLines(plan.narrowTables);
    return out;
}

} // namespace larchway::cli
