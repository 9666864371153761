#include "LarchwayApp.h"

#include "LarchwayDlg.h"
#include "UiTexts.h"
#include "Version.h"

#include <QIcon>

namespace text = larchway::ui::text;

static void InitResources()
{
    Q_INIT_RESOURCE(larchway);
}

CLarchwayApp::CLarchwayApp(int& argc, char** argv) : QApplication(argc, argv)
{
    InitResources();
    setApplicationName(QString::fromUtf8(text::kApplicationName));
    // No display name: the window system would append it to every window's caption.
    setApplicationVersion(QStringLiteral(LARCHWAY_FILE_VERSION));
    // The scope of the remembered form (QSettings).
    setOrganizationName(QString::fromUtf8(text::kOrganization));
    setDesktopFileName(QStringLiteral("larchway"));

    QIcon icon(QStringLiteral(":/icons/larchway.svg"));
    for (int size : {16, 24, 32, 48, 256})
        icon.addFile(QStringLiteral(":/icons/larchway-%1.png").arg(size), QSize(size, size));
    setWindowIcon(icon);
}

bool CLarchwayApp::InitInstance()
{
    CLarchwayDlg dialog;
    dialog.exec();
    return false;
}
