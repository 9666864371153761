// Times one conversion through the desktop window, as the operator starts it: the form filled,
// the button pressed, Yes to the question; prints the seconds from the press to the end of the
// run and how the run ended. bench/desktop runs it beside larchway-cli on the same blog.
//
//   larchway-desktop-bench PORT SOURCE_DATABASE TARGET_DATABASE LOG_FOLDER
// The password of both sides comes from LARCHWAY_TARGET_PASSWORD.
#include "DesktopServices.h"
#include "LarchwayDlg.h"
#include "TabChild1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Fill(CLarchwayDlg& dialog, const std::string& side, const char* field, const QString& value)
{
    auto* edit = dialog.findChild<QLineEdit*>(QString::fromStdString(side + field));
    if (!edit) {
        std::fprintf(stderr, "no field %s%s in the window\n", side.c_str(), field);
        std::exit(2);
    }
    edit->setText(value);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s PORT SOURCE_DATABASE TARGET_DATABASE LOG_FOLDER\n",
                     argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    // Never the operator's own remembered form.
    QCoreApplication::setOrganizationName(QStringLiteral("larchway-bench"));
    QCoreApplication::setApplicationName(QStringLiteral("larchway-bench"));
    QSettings().clear();

    const char* password = std::getenv("LARCHWAY_TARGET_PASSWORD");
    CLarchwayDlg dialog;
    dialog.show();
    for (const std::string side : {"source", "target"}) {
        Fill(dialog, side, "Host", QStringLiteral("127.0.0.1"));
        Fill(dialog, side, "Port", QString::fromUtf8(argv[1]));
        Fill(dialog, side, "User", QStringLiteral("root"));
        Fill(dialog, side, "Password", QString::fromUtf8(password ? password : ""));
        Fill(dialog, side, "Database", QString::fromUtf8(side == "source" ? argv[2] : argv[3]));
    }
    larchway::ui::AdvancedSettings advanced;
    advanced.logFolder = argv[4];
    dialog.ConversionPage().SetAdvancedSettings(advanced);
    // Yes to the question before replacing, OK to the ending, No to the log and anything after.
    larchway::ui::DesktopServices::SetNextAnswers(
        {larchway::MessageAnswer::Yes, larchway::MessageAnswer::Ok, larchway::MessageAnswer::No,
         larchway::MessageAnswer::No, larchway::MessageAnswer::No});

    auto* convert = dialog.findChild<QPushButton*>(QStringLiteral("convertButton"));
    if (!convert) {
        std::fprintf(stderr, "no convert button in the window\n");
        return 2;
    }
    QElapsedTimer clock;
    clock.start();
    convert->click();
    QCoreApplication::processEvents();
    // A click that started no run would read the outcome's default, "completed".
    if (!dialog.ConversionPage().IsRunning()) {
        std::fprintf(stderr, "the button started no run\n");
        return 1;
    }
    while (dialog.ConversionPage().IsRunning()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    const bool completed =
        dialog.ConversionPage().LastOutcome().ending == larchway::RunEnding::Completed;
    std::printf("%.2f %s\n", seconds, completed ? "completed" : "not-completed");
    return completed ? 0 : 1;
}
