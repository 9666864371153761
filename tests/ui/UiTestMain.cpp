#include "LarchwayApp.h"
#include "LarchwayDlg.h"
#include "UiTests.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

CLarchwayDlg* OpenMainWindow()
{
    // Every test starts as a first launch: nothing remembered.
    QSettings().clear();
    auto* dialog = new CLarchwayDlg;
    dialog->show();
    if (!QTest::qWaitForWindowExposed(dialog)) {
        delete dialog;
        return nullptr;
    }
    return dialog;
}

namespace {

/// Runs one test class when LARCHWAY_UI_SUITE names it, or when it is not set.
template <typename Tests> int RunSuite(const char* name, int argc, char** argv)
{
    const QByteArray chosen = qgetenv("LARCHWAY_UI_SUITE");
    if (!chosen.isEmpty() && !chosen.split(',').contains(name))
        return 0;
    Tests tests;
    return QTest::qExec(&tests, argc, argv);
}

} // namespace

int main(int argc, char** argv)
{
    CLarchwayApp app(argc, argv);
    // The remembered form goes to a folder of the tests' own, never the user's settings.
    QTemporaryDir settingsFolder;
    if (!settingsFolder.isValid())
        qFatal("no temporary folder for the settings");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
    int failures = 0;
    failures += RunSuite<FormTests>("form", argc, argv);
    failures += RunSuite<WindowTests>("window", argc, argv);
    failures += RunSuite<ConversionThroughTheButtonTests>("button", argc, argv);
    failures += RunSuite<LongRunTests>("long", argc, argv);
    return failures == 0 ? 0 : 1;
}
