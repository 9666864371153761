#pragma once

#include "engine/ConversionPage.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace larchway::ui {

/// Modal message boxes and opening files with the desktop, in one place so that tests can
/// answer the boxes and see what would have been opened without anything blocking.
class DesktopServices
{
public:
    struct ShownMessage
    {
        std::string text;
        std::string caption; ///< as shown: the application name when none was given
        MessageButtons buttons;
    };

    /// Shows a modal box without icon. An empty caption shows the application's name.
    static MessageAnswer ShowMessage(QWidget* parent, const std::string& text,
                                     const std::string& caption, MessageButtons buttons);
    static void OpenWithDesktop(const std::string& path);

    // For tests: queued answers are used instead of showing a box.
    static void SetNextAnswers(std::deque<MessageAnswer> answers);
    static const std::vector<ShownMessage>& Shown();
    static void ClearShown();
    static void SetOpenerForTesting(std::function<void(const std::string&)> opener);

private:
    static std::deque<MessageAnswer>& NextAnswers();
    static std::vector<ShownMessage>& ShownList();
    static std::function<void(const std::string&)>& Opener();
};

} // namespace larchway::ui
