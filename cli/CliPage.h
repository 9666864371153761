#pragma once

#include "CliOptions.h"
#include "engine/ConversionLog.h"
#include "engine/ConversionPage.h"

#include <istream>
#include <ostream>

namespace larchway::cli {

/// The command line's front end for a run: settings from the options, progress and
/// messages on standard error, no closing question.
class CliPage final : public ConversionPage
{
public:
    /// \a terminalInput, when standard input is a terminal, answers the question before the
    /// target is replaced; without it the question is declined unless --yes answered it.
    CliPage(const CliOptions& options, std::ostream& err, bool errIsTerminal,
            std::istream* terminalInput = nullptr);

    ConnectionSettings ReadSourceSettings() override { return options_.source; }
    ConnectionSettings ReadTargetSettings() override { return options_.target; }
    void ProgressSink(int position) override;
    MessageAnswer MessageBox(const std::string& text, const std::string& caption,
                             MessageButtons buttons) override;
    ConversionLog& Log() override { return log_; }
    void OpenWithDesktop(const std::string&) override {}

private:
    void EndProgressLine();

    const CliOptions& options_;
    std::ostream& err_;
    std::istream* terminalInput_;
    bool errIsTerminal_;
    bool progressLineOpen_ = false;
    ConversionLog log_;
};

/// What the run does after it has reached \a position.
const char* MilestoneText(int position);

} // namespace larchway::cli
