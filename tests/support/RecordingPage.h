#pragma once

#include "engine/model/ConversionLog.h"
#include "engine/model/ConversionPage.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace larchway::test {

/// A front end for tests: hands out fixed settings, records every progress position and
/// message, answers the closing question and can act at a progress position.
class RecordingPage : public ConversionPage
{
public:
    struct Message
    {
        std::string text;
        std::string caption;
        MessageButtons buttons;
    };

    ConnectionSettings source;
    ConnectionSettings target;
    MessageAnswer answer = MessageAnswer::No;
    /// The answer to the question before the target is emptied.
    MessageAnswer confirmAnswer = MessageAnswer::Yes;
    std::map<int, std::function<void()>> atProgress;

    std::vector<int> positions;
    std::vector<Message> messages;
    std::vector<Message> questions; ///< asked before the target is replaced
    std::vector<ProgressDetail> details;
    std::vector<std::string> opened;
    int sourceReads = 0;
    int targetReads = 0;
    /// Whether the log was open when each message was shown.
    std::vector<bool> logOpenAtMessage;

    ConnectionSettings ReadSourceSettings() override
    {
        ++sourceReads;
        return source;
    }
    ConnectionSettings ReadTargetSettings() override
    {
        ++targetReads;
        return target;
    }
    void ProgressSink(int position) override
    {
        positions.push_back(position);
        const auto action = atProgress.find(position);
        if (action != atProgress.end())
            action->second();
    }
    void ShowProgressDetail(const ProgressDetail& detail) override { details.push_back(detail); }
    MessageAnswer MessageBox(const std::string& text, const std::string& caption,
                             MessageButtons buttons) override
    {
        // The question before the target is replaced is kept apart from the messages.
        if (buttons == MessageButtons::YesNoDefaultNo) {
            questions.push_back({text, caption, buttons});
            return confirmAnswer;
        }
        messages.push_back({text, caption, buttons});
        logOpenAtMessage.push_back(log_.IsOpen());
        return buttons == MessageButtons::YesNo ? answer : MessageAnswer::Ok;
    }
    ConversionLog& Log() override { return log_; }
    void OpenWithDesktop(const std::string& path) override { opened.push_back(path); }

    /// Forgets what earlier runs showed, for a further run with the same page.
    void ClearRecords()
    {
        positions.clear();
        messages.clear();
        questions.clear();
        details.clear();
        opened.clear();
        logOpenAtMessage.clear();
        sourceReads = 0;
        targetReads = 0;
    }

    std::vector<std::string> MessageTexts() const
    {
        std::vector<std::string> texts;
        for (const Message& message : messages)
            texts.push_back(message.text);
        return texts;
    }

private:
    ConversionLog log_;
};

} // namespace larchway::test
