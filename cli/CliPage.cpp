/*
 * Turns a run's milestones and row counts into progress text on one stream, and puts the run's
 * messages and its one question there too. A milestone sets position_ and ends the current rate
 * measurement; the details after it move the percentage from position_ towards the milestone they
 * name. Both are drawn by PutProgress, whose time stamp holds back details that come too soon. On
 * a terminal the progress line stays open without a newline, so EndProgressLine has to run before
 * other text is written.
 */
#include "CliPage.h"

#include "engine/model/Milestones.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace larchway::cli {

const char* MilestoneText(int position)
{
    // What follows each milestone; a new milestone without its text is a compiler warning.
    switch (static_cast<Milestone>(position)) {
    case kStarted:
        return "连接源数据库…";
    case kConnectingSource:
        return "连接源数据库，读取分类…";
    case kCategoriesRead:
        return "读取标签…";
    case kTagsRead:
        return "读取文章、评论数和评论…";
    case kSourceRead:
        return "连接目标数据库，写入分类…";
    case kCategoriesWritten:
        return "写入文章和页面…";
    case kPostsWritten:
        return "写入标签…";
    case kTagsWritten:
        return "写入评论…";
    case kDone:
        return "完成";
    }
    // Reached when the cast let in a number that is no milestone. It stands after the switch
    // because a default label would silence the warning.
    return "";
}

std::string ProgressDetailText(const ProgressDetail& detail, double rowsPerSecond)
{
    std::string text = detail.step;
    if (!detail.table.empty())
        text += " " + detail.table;
    // Without a total there is nothing to count against, so a given rate is not shown either.
    if (detail.total == 0)
        return text;
    text += " " + std::to_string(detail.done) + "/" + std::to_string(detail.total) + " 行";
    if (rowsPerSecond > 0) {
        text +=
            "  " + std::to_string(static_cast<long long>(std::llround(rowsPerSecond))) + " 行/秒";
        // The counts are unsigned: if done ran past total, a plain subtraction would wrap to a
        // huge number.
        const std::size_t left = detail.total > detail.done ? detail.total - detail.done : 0;
        // Rounded up, so 0:00 appears only when no row is left: 12450 rows at 100 a second are
        // 124.5 s, shown as 2:05.
        const auto seconds =
            static_cast<long long>(std::ceil(static_cast<double>(left) / rowsPerSecond));
        char remaining[48];
        std::snprintf(remaining, sizeof remaining, "  剩余 %lld:%02lld", seconds / 60,
                      seconds % 60);
        text += remaining;
    }
    return text;
}

// The options, the stream and the terminal input are kept by reference or pointer, so they must
// outlive the page.
CliPage::CliPage(const CliOptions& options, std::ostream& err, bool errIsTerminal,
                 std::istream* terminalInput, std::function<Clock::time_point()> clock)
    : options_(options), err_(err), terminalInput_(terminalInput), errIsTerminal_(errIsTerminal),
      clock_(std::move(clock))
{
}

void CliPage::PutProgress(int percent, const std::string& what)
{
    // Beyond 100 the bar's unsigned kWidth - filled would wrap.
    percent = std::clamp(percent, 0, 100);
    char number[8];
    std::snprintf(number, sizeof number, "%3d%%", percent);
    lastShown_ = clock_();
    shownOnce_ = true;
    if (errIsTerminal_) {
        constexpr std::size_t kWidth = 30;
        // Rounded down, so the bar is full only at 100: 99 gives 29 of 30 marks.
        const std::size_t filled = static_cast<std::size_t>(percent) * kWidth / 100;
        // One line that redraws itself: back to its start, then clear what was left.
        err_ << "\r[" << std::string(filled, '#') << std::string(kWidth - filled, '.') << "] "
             << number << "  " << what << "\033[K" << std::flush;
        progressLineOpen_ = true;
    } else {
        err_ << "进度 " << number << "  " << what << '\n' << std::flush;
    }
}

void CliPage::ProgressSink(int position)
{
    if (options_.quiet)
        return;
    position_ = position;
    // The next detail then starts a new measurement, even for the same step and table.
    detailStep_.clear();
    PutProgress(position, MilestoneText(position));
    if (errIsTerminal_ && position >= 100)
        EndProgressLine();
}

void CliPage::ShowProgressDetail(const ProgressDetail& detail)
{
    if (options_.quiet)
        return;
    const Clock::time_point now = clock_();
    const std::string step = detail.step + '\n' + detail.table;
    // Comes before the interval check, so the rate counts from the step's first report even if
    // that one is not shown. The joined text always holds a newline and so never equals a cleared
    // detailStep_.
    if (step != detailStep_) {
        detailStep_ = step;
        detailStart_ = now;
        detailStartDone_ = detail.done;
    }
    // A terminal redraws its line ten times a second at most; a file or pipe gets a line a
    // second at most, so that a long table leaves a readable record.
    const auto interval =
        errIsTerminal_ ? std::chrono::milliseconds(100) : std::chrono::milliseconds(1000);
    if (shownOnce_ && now - lastShown_ < interval)
        return;

    const double elapsed = std::chrono::duration<double>(now - detailStart_).count();
    // Waiting half a second avoids a wild first rate and a division by zero. Rows done before the
    // first report are left out.
    const double rate = elapsed >= 0.5 && detail.done > detailStartDone_
                            ? static_cast<double>(detail.done - detailStartDone_) / elapsed
                            : 0;
    int percent = position_;
    // With position_ at 40, the detail's milestone at 60 and 250 of 1000 rows done, this shows 45.
    if (detail.total > 0 && detail.position > position_)
        percent +=
            static_cast<int>(static_cast<double>(std::min(detail.done, detail.total)) /
                             static_cast<double>(detail.total) * (detail.position - position_));
    PutProgress(percent, ProgressDetailText(detail, rate));
}

void CliPage::EndProgressLine()
{
    if (progressLineOpen_) {
        err_ << '\n';
        progressLineOpen_ = false;
    }
}

namespace {

constexpr char kNoTerminalToConfirm[] =
    "标准输入不是终端，无法确认是否替换目标数据库的内容，已取消。确认要替换时请加 --yes。";

} // namespace

MessageAnswer CliPage::MessageBox(const std::string& text, const std::string&,
                                  MessageButtons buttons)
{
    // The closing question belongs to the desktop; here the last lines name the log instead.
    if (buttons == MessageButtons::YesNo)
        return MessageAnswer::No;
    EndProgressLine();
    // The question before the target is replaced: asked on the terminal, after the target
    // was reached and inspected.
    if (buttons == MessageButtons::YesNoDefaultNo) {
        err_ << text << '\n';
        if (terminalInput_ == nullptr) {
            err_ << kNoTerminalToConfirm << '\n' << std::flush;
            return MessageAnswer::No;
        }
        err_ << "[y/N] " << std::flush;
        std::string answer;
        // End of input counts as a refusal.
        if (!std::getline(*terminalInput_, answer))
            return MessageAnswer::No;
        return answer == "y" || answer == "Y" || answer == "yes" || answer == "是"
                   ? MessageAnswer::Yes
                   : MessageAnswer::No;
    }
    err_ << text << '\n' << std::flush;
    return MessageAnswer::Ok;
}

} // namespace larchway::cli
