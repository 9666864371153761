#include "LarchwayApp.h"
#include "LarchwayDlg.h"
#include "UiTests.h"

#include <QTest>

CLarchwayDlg* OpenMainWindow()
{
    auto* dialog = new CLarchwayDlg;
    dialog->show();
    if (!QTest::qWaitForWindowExposed(dialog)) {
        delete dialog;
        return nullptr;
    }
    return dialog;
}

int main(int argc, char** argv)
{
    CLarchwayApp app(argc, argv);
    int failures = 0;
    {
        FormTests tests;
        failures += QTest::qExec(&tests, argc, argv);
    }
    {
        WindowTests tests;
        failures += QTest::qExec(&tests, argc, argv);
    }
    {
        ConversionThroughTheButtonTests tests;
        failures += QTest::qExec(&tests, argc, argv);
    }
    return failures == 0 ? 0 : 1;
}
