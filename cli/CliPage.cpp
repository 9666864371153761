#include "CliPage.h"

#include "CliTexts.h"
#include "engine/base/TextFormat.h"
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
        return text::kStartedStep;
    case kConnectingSource:
        return text::kConnectingSourceStep;
    case kCategoriesRead:
        return text::kCategoriesReadStep;
    case kTagsRead:
        return text::kTagsReadStep;
    case kSourceRead:
        return text::kSourceReadStep;
    case kCategoriesWritten:
        return text::kCategoriesWrittenStep;
    case kPostsWritten:
        return text::kPostsWrittenStep;
    case kTagsWritten:
        return text::kTagsWrittenStep;
    case kDone:
        return text::kDoneStep;
    }
    return "";
}

std::string ProgressDetailText(const ProgressDetail& detail, double rowsPerSecond)
{
    std::string line = detail.step;
    if (!detail.table.empty())
        line += " " + detail.table;
    if (detail.total == 0)
        return line;
    line +=
        FormatText(text::kRowsDone, {std::to_string(detail.done), std::to_string(detail.total)});
    if (rowsPerSecond > 0) {
        line += FormatText(text::kRowsPerSecond,
                           {std::to_string(static_cast<long long>(std::llround(rowsPerSecond)))});
        const std::size_t left = detail.total > detail.done ? detail.total - detail.done : 0;
        const auto seconds =
            static_cast<long long>(std::ceil(static_cast<double>(left) / rowsPerSecond));
        const std::string secondsOfMinute = std::to_string(seconds % 60);
        line += FormatText(text::kTimeLeft,
                           {std::to_string(seconds / 60),
                            (secondsOfMinute.size() < 2 ? "0" : "") + secondsOfMinute});
    }
    return line;
}

CliPage::CliPage(const CliOptions& options, std::ostream& err, bool errIsTerminal,
                 std::istream* terminalInput, std::function<Clock::time_point()> clock)
    : options_(options), err_(err), terminalInput_(terminalInput), errIsTerminal_(errIsTerminal),
      clock_(std::move(clock))
{
}

void CliPage::PutProgress(int percent, const std::string& what)
{
    percent = std::clamp(percent, 0, 100);
    char number[8];
    std::snprintf(number, sizeof number, "%3d%%", percent);
    lastShown_ = clock_();
    shownOnce_ = true;
    if (errIsTerminal_) {
        constexpr std::size_t kWidth = 30;
        const std::size_t filled = static_cast<std::size_t>(percent) * kWidth / 100;
        // One line that redraws itself: back to its start, then clear what was left.
        err_ << "\r[" << std::string(filled, '#') << std::string(kWidth - filled, '.') << "] "
             << number << "  " << what << "\033[K" << std::flush;
        progressLineOpen_ = true;
    } else {
        err_ << FormatText(text::kProgressLine, {number, what}) << std::flush;
    }
}

void CliPage::ProgressSink(int position)
{
    if (options_.quiet)
        return;
    position_ = position;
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
    const double rate = elapsed >= 0.5 && detail.done > detailStartDone_
                            ? static_cast<double>(detail.done - detailStartDone_) / elapsed
                            : 0;
    int percent = position_;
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
            err_ << text::kNoTerminalToConfirm << '\n' << std::flush;
            return MessageAnswer::No;
        }
        err_ << "[y/N] " << std::flush;
        std::string answer;
        if (!std::getline(*terminalInput_, answer))
            return MessageAnswer::No;
        return answer == "y" || answer == "Y" || answer == "yes" || answer == text::kYesAnswer
                   ? MessageAnswer::Yes
                   : MessageAnswer::No;
    }
    err_ << text << '\n' << std::flush;
    return MessageAnswer::Ok;
}

} // namespace larchway::cli
