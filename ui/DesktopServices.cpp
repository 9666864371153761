#include "DesktopServices.h"

#include "engine/Platform.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace larchway::ui {

std::deque<MessageAnswer>& DesktopServices::NextAnswers()
{
    static std::deque<MessageAnswer> answers;
    return answers;
}

std::vector<DesktopServices::ShownMessage>& DesktopServices::ShownList()
{
    static std::vector<ShownMessage> shown;
    return shown;
}

std::function<void(const std::string&)>& DesktopServices::Opener()
{
    static std::function<void(const std::string&)> opener;
    return opener;
}

MessageAnswer DesktopServices::ShowMessage(QWidget* parent, const std::string& text,
                                           const std::string& caption, MessageButtons buttons)
{
    const std::string title =
        caption.empty() ? QApplication::applicationName().toStdString() : caption;
    ShownList().push_back({text, title, buttons});
    if (!NextAnswers().empty()) {
        const MessageAnswer answer = NextAnswers().front();
        NextAnswers().pop_front();
        return answer;
    }

    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title),
                    QString::fromStdString(text), QMessageBox::NoButton, parent);
    if (buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoDefaultNo) {
        QPushButton* yes = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
        box.setDefaultButton(buttons == MessageButtons::YesNo ? yes : no);
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == static_cast<QAbstractButton*>(yes) ? MessageAnswer::Yes
                                                                         : MessageAnswer::No;
    }
    box.setDefaultButton(box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole));
    box.exec();
    return MessageAnswer::Ok;
}

void DesktopServices::OpenWithDesktop(const std::string& path)
{
    if (Opener())
        Opener()(path);
    else
        platform::OpenWithDesktop(path);
}

void DesktopServices::SetNextAnswers(std::deque<MessageAnswer> answers)
{
    NextAnswers() = std::move(answers);
}

const std::vector<DesktopServices::ShownMessage>& DesktopServices::Shown()
{
    return ShownList();
}

void DesktopServices::ClearShown()
{
    ShownList().clear();
}

void DesktopServices::SetOpenerForTesting(std::function<void(const std::string&)> opener)
{
    Opener() = std::move(opener);
}

} // namespace larchway::ui
