#pragma once

#include "engine/ConnectionSettings.h"

#include <string>

namespace larchway {

class ConversionLog;

enum class MessageButtons
{
    Ok,
    YesNo, ///< Yes is the default button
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
