#include "LarchwayApp.h"
#include "UiTests.h"

#include <QTest>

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
