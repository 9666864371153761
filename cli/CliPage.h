#pragma once

#include "CliOptions.h"
#include "engine/model/ConversionLog.h"
#include "engine/model/ConversionPage.h"

#include <chrono>
#include <functional>
#include <istream>
#include <ostream>
#include <string>

namespace larchway::cli {

/// The command line's front end for a run: settings from the options, progress and
/// messages on standard error, no closing question.
class CliPage final : public ConversionPage
{
public:
    using Clock = std::chrono::steady_clock;

    /// \a terminalInput, when standard input is a terminal, answers the question before the
    /// target is replaced; without it the question is declined unless --yes answered it.
    /// \a clock tells the time for the rate and the time left (tests give their own).
    CliPage(const CliOptions& options, std::ostream& err, bool errIsTerminal,
            std::istream* terminalInput = nullptr,
            std::function<Clock::time_point()> clock = Clock::now);

    ConnectionSettings ReadSourceSettings() override { return options_.source; }
    ConnectionSettings ReadTargetSettings() override { return options_.target; }
    void ProgressSink(int position) override;
    void ShowProgressDetail(const ProgressDetail& detail) override;
    MessageAnswer MessageBox(const std::string& text, const std::string& caption,
                             MessageButtons buttons) override;
    ConversionLog& Log() override { return log_; }
    void OpenWithDesktop(const std::string&) override {}

private:
    void EndProgressLine();
    /// The terminal's line redrawn in place, or one more plain line.
    void PutProgress(int percent, const std::string& what);

    const CliOptions& options_;
    std::ostream& err_;
    std::istream* terminalInput_;
    bool errIsTerminal_;
    std::function<Clock::time_point()> clock_;
    bool progressLineOpen_ = false;
    ConversionLog log_;

    int position_ = 0;                ///< the last milestone reached
    std::string detailStep_;          ///< the step and table the rate is measured on
    Clock::time_point detailStart_{}; ///< when that step's first detail came
    std::size_t detailStartDone_ = 0;
    Clock::time_point lastShown_{}; ///< when a line was last put out
    bool shownOnce_ = false;
};

/// The progress text of a long step: the step, the table and its rows done of the rows to do,
/// then the rate and the time left once \a rowsPerSecond is known (above 0).
std::string ProgressDetailText(const ProgressDetail& detail, double rowsPerSecond);

/// What the run does after it has reached \a position.
const char* MilestoneText(int position);

} // namespace larchway::cli
