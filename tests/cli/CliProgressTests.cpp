// The command line's progress: one line redrawn in place on a terminal, plain lines at most
// once a second (or at a milestone) when standard error is a file or a pipe.
#include "CliPage.h"
#include "engine/model/Milestones.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>

using ::testing::HasSubstr;
using ::testing::Not;

namespace larchway::cli {
namespace {

using namespace std::chrono_literals;

/// A page whose clock the test moves.
struct ProgressPage
{
    explicit ProgressPage(bool terminal, bool quiet = false)
    {
        options.quiet = quiet;
        page = std::make_unique<CliPage>(options, err, terminal, nullptr, [this] { return now; });
    }
    CliOptions options;
    std::ostringstream err;
    CliPage::Clock::time_point now{};
    std::unique_ptr<CliPage> page;
};

ProgressDetail Comments(std::size_t done)
{
    return ProgressDetail{kDone, "写入评论…", "typecho_comments", done, 1000};
}

TEST(CliProgress, DetailTextNamesTheTableTheRowsTheRateAndTheTimeLeft)
{
    EXPECT_EQ(ProgressDetailText(Comments(250), 0), "写入评论… typecho_comments 250/1000 行");
    EXPECT_EQ(ProgressDetailText(Comments(250), 50), "写入评论… typecho_comments 250/1000 行"
                                                     "  50 行/秒  剩余 0:15");
    EXPECT_EQ(ProgressDetailText(Comments(0), 0.5), "写入评论… typecho_comments 0/1000 行"
                                                    "  1 行/秒  剩余 33:20");
    EXPECT_EQ(ProgressDetailText({50, "备份目标表…", "", 0, 0}, 10), "备份目标表…");
}

TEST(CliProgress, PlainLinesAtMostOncePerSecondOrAtAMilestone)
{
    ProgressPage p(false);
    p.page->ProgressSink(90);
    p.now += 200ms;
    // Within the second of the milestone: no line, but the rate is measured from here.
    p.page->ShowProgressDetail(Comments(100));
    p.now += 1s;
    p.page->ShowProgressDetail(Comments(300));
    p.now += 300ms;
    p.page->ShowProgressDetail(Comments(400)); // within the second of the last line
    p.now += 1s;
    p.page->ShowProgressDetail(Comments(600));
    p.page->ProgressSink(100);

    EXPECT_EQ(p.err.str(),
              "进度  90%  写入评论…\n"
              "进度  93%  写入评论… typecho_comments 300/1000 行  200 行/秒  剩余 0:04\n"
              "进度  96%  写入评论… typecho_comments 600/1000 行  217 行/秒  剩余 0:02\n"
              "进度 100%  完成\n");
}

TEST(CliProgress, TerminalRedrawsOneLineInPlace)
{
    ProgressPage p(true);
    p.page->ProgressSink(90);
    p.now += 1s;
    p.page->ShowProgressDetail(Comments(500));
    p.now += 50ms;
    p.page->ShowProgressDetail(Comments(510)); // too soon to redraw
    p.now += 1s;
    p.page->ShowProgressDetail(Comments(1000));
    p.page->ProgressSink(100);

    const std::string out = p.err.str();
    EXPECT_THAT(out, Not(HasSubstr("510/1000")));
    EXPECT_THAT(out, HasSubstr("\r[############################..]  95%  写入评论… "
                               "typecho_comments 500/1000 行\033[K"));
    EXPECT_THAT(out, HasSubstr(" 100%  写入评论… typecho_comments 1000/1000 行  476 行/秒  "
                               "剩余 0:00\033[K"));
    // One line: no line ends until the run is done.
    EXPECT_EQ(out.find('\n'), out.size() - 1) << out;
}

TEST(CliProgress, QuietShowsNothing)
{
    ProgressPage p(false, true);
    p.page->ProgressSink(90);
    p.now += 2s;
    p.page->ShowProgressDetail(Comments(500));
    EXPECT_EQ(p.err.str(), "");
}

} // namespace
} // namespace larchway::cli
