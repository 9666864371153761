#pragma once

#include "engine/model/ConversionPage.h"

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
        std::string details; ///< the table shown under the text in a fixed-width font
    };

    /// Shows a modal box without icon. An empty caption shows the program's name. \a details,
    /// when given, is shown under the text in a fixed-width font, so that its columns line up.
    static MessageAnswer ShowMessage(QWidget* parent, const std::string& text,
                                     const std::string& caption, MessageButtons buttons,
                                     const std::string& details = {});
    static void OpenWithDesktop(const std::string& path);
    /// Asks where to save a file; empty when the operator cancels.
    static std::string AskSavePath(QWidget* parent, const std::string& caption,
                                   const std::string& suggested, const std::string& filter);

    /// Asks for a file to read; empty when the operator cancels.
    static std::string AskOpenPath(QWidget* parent, const std::string& caption,
                                   const std::string& current, const std::string& filter);

    // For tests: queued answers are used instead of showing a box.
    static void SetNextAnswers(std::deque<MessageAnswer> answers);
    static const std::vector<ShownMessage>& Shown();
    static void ClearShown();
    static void SetOpenerForTesting(std::function<void(const std::string&)> opener);
    /// The next AskSavePath or AskOpenPath answers this instead of showing the file dialog.
    static void SetSavePathForTesting(std::string path);

private:
    static std::deque<MessageAnswer>& NextAnswers();
    static std::vector<ShownMessage>& ShownList();
    static std::function<void(const std::string&)>& Opener();
    static std::deque<std::string>& SavePaths();
};

} // namespace larchway::ui
