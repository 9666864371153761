/*
 * Shows message boxes and file dialogs and opens paths with the desktop, each of which can be
 * answered without a window. Every call looks first at shared state, a queue of answers, a queue
 * of paths or an opener function, and turns to the real desktop only when that is empty. The state
 * lives in function-local statics for the whole process, so what one test leaves over reaches the
 * next call. Answers and paths must be queued before the call that uses them, since a real dialog
 * blocks until it is closed.
 */
#include "DesktopServices.h"

#include "UiTexts.h"
#include "engine/base/Platform.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace larchway::ui {

namespace text = larchway::ui::text;

// Created on first use, so it does not depend on the order in which static objects are set up.
// Callers change the queue through the reference.
std::deque<MessageAnswer>& DesktopServices::NextAnswers()
{
    static std::deque<MessageAnswer> answers;
    return answers;
}

// Real boxes are recorded here as well as answered ones, so the list grows until ClearShown() is
// called.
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

// One queue serves both AskSavePath() and AskOpenPath(), so paths are used up in the order of the
// calls, whichever of the two is made.
std::deque<std::string>& DesktopServices::SavePaths()
{
    static std::deque<std::string> paths;
    return paths;
}

namespace {

/// A text with a fixed-width table under it and one OK button: a message box whose columns
/// line up.
void ShowWithDetails(QWidget* parent, const std::string& title, const std::string& text,
                     const std::string& details)
{
    // The box lives on the stack and owns its children; exec() returns only once it is closed, so
    // nothing outlives this call.
    QDialog box(parent);
    box.setObjectName(QStringLiteral("reportBox"));
    box.setWindowTitle(QString::fromStdString(title));
    box.setModal(true);
    auto* message = new QLabel(QString::fromStdString(text), &box);
    message->setObjectName(QStringLiteral("reportText"));
    // Without this a label guesses whether its text is markup, and a message with tags in it would
    // not be shown as written.
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* table = new QPlainTextEdit(QString::fromStdString(details), &box);
    table->setObjectName(QStringLiteral("reportDetails"));
    table->setReadOnly(true);
    // Wrapped rows would break the columns, so long ones scroll sideways instead.
    table->setLineWrapMode(QPlainTextEdit::NoWrap);
    table->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    const QFontMetrics metrics(table->font());
    // At least 78 digits wide and 14 lines high; in a fixed-width font the width of "0" stands for
    // one column.
    table->setMinimumSize(metrics.horizontalAdvance(QLatin1Char('0')) * 78,
                          metrics.lineSpacing() * 14);
    auto* buttons = new QDialogButtonBox(&box);
    QPushButton* ok =
        buttons->addButton(QString::fromUtf8(text::kOk), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("reportOk"));
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    auto* layout = new QVBoxLayout(&box);
    layout->addWidget(message);
    layout->addWidget(table, 1);
    layout->addWidget(buttons);
    box.exec();
}

} // namespace

MessageAnswer DesktopServices::ShowMessage(QWidget* parent, const std::string& text,
                                           const std::string& caption, MessageButtons buttons,
                                           const std::string& details)
{
    const std::string title = caption.empty() ? std::string(text::kProgramName) : caption;
    // Recorded before an answer is chosen, so Shown() keeps the order of the calls, with the
    // caption already filled in.
    ShownList().push_back({text, title, buttons, details});
    // A queued answer is returned as it is, without a check that it fits the buttons asked for.
    if (!NextAnswers().empty()) {
        const MessageAnswer answer = NextAnswers().front();
        NextAnswers().pop_front();
        return answer;
    }
    // The table box has a lone OK button, so it serves only messages that ask nothing.
    if (!details.empty() && buttons == MessageButtons::Ok) {
        ShowWithDetails(parent, title, text, details);
        return MessageAnswer::Ok;
    }

    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title),
                    QString::fromStdString(text), QMessageBox::NoButton, parent);
    if (buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoDefaultNo) {
        QPushButton* yes = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
        // With YesNoDefaultNo the Enter key answers No, which suits questions where Yes should be
        // a deliberate choice.
        box.setDefaultButton(buttons == MessageButtons::YesNo ? yes : no);
        // Escape and closing the window count as No.
        box.setEscapeButton(no);
        box.exec();
        // For buttons added with their own text the result of exec() is not a standard button
        // code, so the clicked button itself is compared.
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

std::string DesktopServices::AskSavePath(QWidget* parent, const std::string& caption,
                                         const std::string& suggested, const std::string& filter)
{
    // The queued path is taken once and not checked; an empty one acts like a cancelled dialog.
    if (!SavePaths().empty()) {
        std::string path = SavePaths().front();
        SavePaths().pop_front();
        return path;
    }
    return QFileDialog::getSaveFileName(parent, QString::fromStdString(caption),
                                        QString::fromStdString(suggested),
                                        QString::fromStdString(filter))
        .toStdString();
}

std::string DesktopServices::AskOpenPath(QWidget* parent, const std::string& caption,
                                         const std::string& current, const std::string& filter)
{
    if (!SavePaths().empty()) {
        std::string path = SavePaths().front();
        SavePaths().pop_front();
        return path;
    }
    // A cancelled dialog gives a null QString, which becomes an empty std::string.
    return QFileDialog::getOpenFileName(parent, QString::fromStdString(caption),
                                        QString::fromStdString(current),
                                        QString::fromStdString(filter))
        .toStdString();
}

// Appends, so several calls prepare several dialogs; SetNextAnswers() by contrast replaces its
// queue.
void DesktopServices::SetSavePathForTesting(std::string path)
{
    SavePaths().push_back(std::move(path));
}

// Drops answers still waiting; an empty queue brings the real boxes back.
void DesktopServices::SetNextAnswers(std::deque<MessageAnswer> answers)
{
    NextAnswers() = std::move(answers);
}

// Refers to the live list, so a later ShowMessage() or ClearShown() can invalidate references to
// its elements.
const std::vector<DesktopServices::ShownMessage>& DesktopServices::Shown()
{
    return ShownList();
}

void DesktopServices::ClearShown()
{
    ShownList().clear();
}

// An empty function restores opening with the desktop.
void DesktopServices::SetOpenerForTesting(std::function<void(const std::string&)> opener)
{
    Opener() = std::move(opener);
}

} // namespace larchway::ui
