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
    tab_ = new QTabWidget(this);
    tab_->setObjectName(QStringLiteral("tabWidget"));
    page1_ = new CTabChild1(tab_);
    page2_ = new CTabChild2(tab_);
    tab_->addTab(page1_, QString::fromUtf8(text::kConvertTab));
    tab_->addTab(page2_, QString::fromUtf8(text::kUsageTab));
    tab_->setCurrentIndex(0);

    // A Linux window menu takes no extra item, so the About command sits beside the tabs.
    auto* about = new QToolButton(tab_);
    about->setObjectName(QStringLiteral("aboutButton"));
    about->setText(QString::fromUtf8(text::kAboutCommand));
    about->setAutoRaise(true);
    about->setFocusPolicy(Qt::TabFocus);
    tab_->setCornerWidget(about, Qt::TopRightCorner);
    connect(about, &QToolButton::clicked, this, &CLarchwayDlg::OnAbout);

    connect(page1_, &CTabChild1::RunFinished, this, [this] {
        if (closeAfterRun_) {
            closeAfterRun_ = false;
            QDialog::reject();
        }
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tab_);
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
    if (closeAfterRun_)
        return;
    if (page1_->IsConverting()) {
        const bool stop =
            larchway::ui::DesktopServices::ShowMessage(this, text::kAskStopAndClose, std::string(),
                                                       larchway::MessageButtons::YesNoDefaultNo) ==
            larchway::MessageAnswer::Yes;
        if (!stop)
            return;
        // The run may have ended while the question was open.
        if (page1_->IsRunning()) {
            closeAfterRun_ = true;
            page1_->OnStop();
            return;
        }
    } else if (page1_->IsRunning()) {
        closeAfterRun_ = true;
        return;
    }
    QDialog::reject();
}
