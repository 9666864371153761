#include "CliPage.h"

#include "engine/Milestones.h"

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
    return "";
}

CliPage::CliPage(const CliOptions& options, std::ostream& err, bool errIsTerminal)
    : options_(options), err_(err), errIsTerminal_(errIsTerminal)
{
}

void CliPage::ProgressSink(int position)
{
    if (options_.quiet)
        return;
    const int percent = position < 0 ? 0 : position > 100 ? 100 : position;
    char number[8];
    std::snprintf(number, sizeof number, "%3d%%", percent);
    if (errIsTerminal_) {
        constexpr std::size_t kWidth = 30;
        const std::size_t filled = static_cast<std::size_t>(percent) * kWidth / 100;
        // One line that redraws itself: back to its start, then clear what was left.
        err_ << "\r[" << std::string(filled, '#') << std::string(kWidth - filled, '.') << "] "
             << number << "  " << MilestoneText(position) << "\033[K" << std::flush;
        progressLineOpen_ = true;
        if (position >= 100)
            EndProgressLine();
    } else {
        err_ << "进度 " << number << "  " << MilestoneText(position) << '\n' << std::flush;
    }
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
    err_ << text << '\n' << std::flush;
    return MessageAnswer::Ok;
}

} // namespace larchway::cli
