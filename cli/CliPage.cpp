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

CliPage::CliPage(const CliOptions& options, std::ostream& err, bool errIsTerminal,
                 std::istream* terminalInput)
    : options_(options), err_(err), terminalInput_(terminalInput), errIsTerminal_(errIsTerminal)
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
