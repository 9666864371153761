#include "LarchwayDlg.h"

#include "AboutDlg.h"
#include "DesktopServices.h"
#include "UiTexts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace text = larchway::ui::text;

CLarchwayDlg::CLarchwayDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("mainWindow"));
    // A caption with a minimise and a close box, but neither maximise nor resize.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    setWindowTitle(QString::fromUtf8(text::kWindowCaption));
    setWindowIcon(QApplication::windowIcon());
    OnInitDialog();
}

void CLarchwayDlg::OnInitDialog()
{
    m_tab = new QTabWidget(this);
    m_tab->setObjectName(QStringLiteral("tabWidget"));
    m_page1 = new CTabChild1(m_tab);
    m_page2 = new CTabChild2(m_tab);
    m_tab->addTab(m_page1, QString::fromUtf8(text::kConvertTab));
    m_tab->addTab(m_page2, QString::fromUtf8(text::kUsageTab));
    m_tab->setCurrentIndex(0);

    // A Linux window menu takes no extra item, so the About command sits beside the tabs.
    auto* about = new QToolButton(m_tab);
    about->setObjectName(QStringLiteral("aboutButton"));
    about->setText(QString::fromUtf8(text::kAboutCommand));
    about->setAutoRaise(true);
    about->setFocusPolicy(Qt::TabFocus);
    m_tab->setCornerWidget(about, Qt::TopRightCorner);
    connect(about, &QToolButton::clicked, this, &CLarchwayDlg::OnAbout);

    connect(m_page1, &CTabChild1::RunFinished, this, [this] {
        if (m_closeAfterRun) {
            m_closeAfterRun = false;
            QDialog::reject();
        }
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tab);
    // Fixed at the size that fits the larger page, whichever tab is shown.
    setFixedSize(sizeHint());
}

void CLarchwayDlg::OnAbout()
{
    CAboutDlg about(this);
    about.exec();
}

void CLarchwayDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter never closes the main window and does nothing else.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CLarchwayDlg::reject()
{
    // Closing while a run is in progress asks first; Yes stops the run, and the window goes
    // when the run has ended, so that the log is closed and the connections released.
    if (m_closeAfterRun)
        return;
    if (m_page1->IsConverting()) {
        const bool stop =
            larchway::ui::DesktopServices::ShowMessage(this, text::kAskStopAndClose, std::string(),
                                                       larchway::MessageButtons::YesNoDefaultNo) ==
            larchway::MessageAnswer::Yes;
        if (!stop)
            return;
        // The run may have ended while the question was open.
        if (m_page1->IsRunning()) {
            m_closeAfterRun = true;
            m_page1->OnStop();
            return;
        }
    } else if (m_page1->IsRunning()) {
        m_closeAfterRun = true;
        return;
    }
    QDialog::reject();
}
