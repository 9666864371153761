#pragma once

#include "engine/model/ConnectionSettings.h"

#include <cstddef>
#include <string>

namespace larchway {

class ConversionLog;

/// Where a long step stands: what the front ends show beside the milestone position, so that
/// a long table visibly moves. `total` is 0 when the step has no row count.
struct ProgressDetail
{
    int position = 0;  ///< the milestone the step leads to (engine/model/Milestones.h)
    std::string step;  ///< what is being done, in the operator's words (engine/model/Messages.h)
    std::string table; ///< the table being read or written, when there is one
    std::size_t done = 0;
    std::size_t total = 0;
};

enum class MessageButtons
{
    Ok,
    YesNo,          ///< Yes is the default button
    YesNoDefaultNo, ///< No is the default button: a question whose Yes cannot be taken back
};

enum class MessageAnswer
{
    Ok,
    Yes,
    No,
};

/// What a conversion run needs of its front end. The desktop form and the command line
/// each implement it once; the tests implement it to record what a run shows.
class ConversionPage
{
public:
    virtual ~ConversionPage() = default;

    /// The source (Emlog) side's settings at the moment of the call.
    virtual ConnectionSettings ReadSourceSettings() = 0;
    /// The target (Typecho) side's settings at the moment of the call.
    virtual ConnectionSettings ReadTargetSettings() = 0;
    /// Shows a progress position from 0 to 100; the position is visible when the call returns.
    virtual void ProgressSink(int position) = 0;
    /// Shows how far the current step is; called often (at most about ten times a second is
    /// worth showing). Front ends that show only positions ignore it.
    virtual void ShowProgressDetail(const ProgressDetail& detail) { (void)detail; }
    /// Shows a modal message and returns the button pressed. An empty caption means the
    /// application's name.
    virtual MessageAnswer MessageBox(const std::string& text, const std::string& caption,
                                     MessageButtons buttons) = 0;
    /// The log file object that the run opens, writes and closes.
    virtual ConversionLog& Log() = 0;
    /// Opens a file with the desktop's default program, without waiting for it.
    virtual void OpenWithDesktop(const std::string& path);
};

} // namespace larchway
