/*
 * Drives the main window with simulated clicks and key presses, then compares what its widgets
 * show and how the dialog ends. Each test works on a fresh window held in dialog_, opened by init
 * and deleted by cleanup, so changes to the form do not carry over to the next test. A modal
 * window holds up the call that opens it, so those tests start a polling timer first; the timer
 * fires inside the nested event loop, finds the window there and closes it. Results come back
 * through variables captured by reference, which must outlive the polling.
 */
#include "AboutDlg.h"
#include "LarchwayApp.h"
#include "LarchwayDlg.h"
#include "UiTests.h"
#include "UiTexts.h"
#include "Version.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

namespace {

/// What an About box showed while it was open.
struct AboutSeen
{
    // Stays false when no box came up, which tells that case apart from a box that came up with
    // empty texts.
    bool seen = false;
    bool modal = false;
    QString caption, name, rights, ok;
    bool hasIcon = false;
};

/// Looks at the modal box as soon as it is up, then presses its OK button. Gives up after
/// a few seconds so that a box that never comes cannot hang the test.
void InspectAndCloseAboutBox(AboutSeen& seen)
{
    // The timer has no parent and outlives this function, so each way out of the polling has to
    // schedule its deletion.
    auto* poll = new QTimer;
    poll->setInterval(10);
    // Shared because the lambda runs after this function has returned; the count lives as long as
    // the connection does.
    auto attempts = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [&seen, poll, attempts] {
        auto* box = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
        if (!box) {
            // At 10 ms a tick, 500 misses are let through and the 501st ends the polling, after
            // about five seconds.
            if (++*attempts > 500)
                poll->deleteLater();
            return;
        }
        // Stopped before the box is touched, so that no later tick can inspect it a second time.
        // Deletion is deferred because this code runs inside the timer's own signal.
        poll->stop();
        poll->deleteLater();
        seen.seen = true;
        seen.modal = box->isModal();
        seen.caption = box->windowTitle();
        seen.name = Find<QLabel>(box, "aboutName")->text();
        seen.rights = Find<QLabel>(box, "aboutRights")->text();
        auto* ok = Find<QPushButton>(box, "aboutOk");
        seen.ok = ok->text();
        seen.hasIcon = !Find<QLabel>(box, "aboutIcon")->pixmap().isNull();
        // Comes last: pressing OK closes the box, so everything to be compared has been copied
        // into seen by now.
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    poll->start();
}

} // namespace

void WindowTests::init()
{
    // A null window fails the check below, and Qt Test then skips the test function, so the tests
    // can use dialog_ without checking it.
    dialog_ = OpenMainWindow();
    QVERIFY(dialog_);
}

void WindowTests::cleanup()
{
    delete dialog_;
    dialog_ = nullptr;
}

void WindowTests::captionIconAndFixedSize()
{
    // One version text everywhere: the caption, the About box, the usage page, --version.
    const QString version = QStringLiteral(LARCHWAY_FILE_VERSION);
    // Pins the macro to a literal, so a version change has to be made here as well.
    QCOMPARE(version, QStringLiteral("1.0.0.1"));
    const QString caption = QStringLiteral("Larchway迁移工具 v") + version + QStringLiteral("  ");
    QVERIFY2(dialog_->windowTitle().startsWith(caption), qPrintable(dialog_->windowTitle()));
    // The caption must go on after the two trailing spaces; the prefix alone is not enough.
    QVERIFY(dialog_->windowTitle().size() > caption.size());
    QVERIFY(!dialog_->windowIcon().isNull());
    // Equal minimum and maximum sizes are what keep the window from being resized.
    QCOMPARE(dialog_->minimumSize(), dialog_->maximumSize());
    QVERIFY(dialog_->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(dialog_->windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(QApplication::applicationName(), QStringLiteral("larchway"));
    QCOMPARE(QApplication::applicationVersion(), version);
    // The remembered form lives under the program's own names.
    QCOMPARE(QApplication::organizationName(), QStringLiteral("Larchway"));
}

void WindowTests::tabsSwitchBothWays()
{
    auto* tabs = Find<QTabWidget>(dialog_, "tabWidget");
    auto* conversion = Find<QWidget>(dialog_, "conversionPage");
    auto* usage = Find<QWidget>(dialog_, "usagePage");
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabText(0), QStringLiteral("数据库转换"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("使用说明"));
    QCOMPARE(tabs->currentIndex(), 0);
    QVERIFY(conversion->isVisible());
    QVERIFY(!usage->isVisible());

    QTabBar* bar = tabs->tabBar();
    // tabRect is in the tab bar's own coordinates, so the click goes to the bar and not to the tab
    // widget.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    QCOMPARE(tabs->currentIndex(), 1);
    QVERIFY(!conversion->isVisible());
    QVERIFY(usage->isVisible());

    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    QCOMPARE(tabs->currentIndex(), 0);
    QVERIFY(conversion->isVisible());
    QVERIFY(!usage->isVisible());
}

void WindowTests::usagePageShowsItsTexts()
{
    auto* usageGroup = Find<QGroupBox>(dialog_, "usageGroup");
    auto* aboutGroup = Find<QGroupBox>(dialog_, "aboutGroup");
    QCOMPARE(usageGroup->title(), QStringLiteral("使用说明"));
    QCOMPARE(aboutGroup->title(), QStringLiteral("关于"));

    // Today's move, step by step and numbered in order: install, back up, check, convert,
    // uploads, redirect rules, check the new blog.
    const QStringList lines =
        Find<QLabel>(usageGroup, "usageText")->text().split(QLatin1Char('\n'));
    // One heading plus seven steps. Empty parts are kept by split, so a trailing newline would
    // make nine.
    QCOMPARE(lines.size(), 8);
    QCOMPARE(lines[0], QStringLiteral("使用："));
    const char* steps[] = {"Typecho",      "备份", "检查", "转换>>>", "content/uploadfile",
                           "保存跳转规则", "校验"};
    // Step i stands on line i + 1, below the heading: for i = 2, lines[3] must start with "3. "
    // and contain the third entry of steps.
    for (int i = 0; i < 7; ++i) {
        QVERIFY2(lines[i + 1].startsWith(QString::number(i + 1) + QStringLiteral(". ")),
                 qPrintable(lines[i + 1]));
        QVERIFY2(lines[i + 1].contains(QString::fromUtf8(steps[i])), qPrintable(lines[i + 1]));
    }
    const QString usage = Find<QLabel>(usageGroup, "usageText")->text();
    QVERIFY2(!usage.contains(QStringLiteral("导入")), qPrintable(usage));
    // Splitting at the newline would leave a carriage return at the end of each line, where the
    // checks above would not notice it.
    QVERIFY2(!usage.contains(QLatin1Char('\r')), qPrintable(usage));
    // The road for shared hosting: a file on each side, and how the written one is imported.
    const QString files = Find<QLabel>(usageGroup, "fileRoadLine")->text();
    for (const char* part : {"“文件”", ".zip", ".sql.gz", "phpMyAdmin", "mariadb-server"})
        QVERIFY2(files.contains(QString::fromUtf8(part)), part);
    const QString privacy = Find<QLabel>(usageGroup, "privacyLine")->text();
    QVERIFY2(privacy.contains(QStringLiteral("草稿")), qPrintable(privacy));
    // Compared with the shared constant, so this proves that the label shows that text, not what
    // the text says.
    QCOMPARE(Find<QLabel>(usageGroup, "heldCommentsLine")->text(),
             QString::fromUtf8(larchway::ui::text::kHeldCommentsLine));
    const QString writeMode = Find<QLabel>(usageGroup, "writeModeLine")->text();
    QVERIFY2(writeMode.contains(QStringLiteral("批量写入")), qPrintable(writeMode));

    const QString credits = Find<QLabel>(aboutGroup, "creditsText")->text();
    for (const char* library : {"Qt", "MySQL++", "MariaDB Connector/C"})
        QVERIFY2(credits.contains(QString::fromUtf8(library)), library);
    QCOMPARE(Find<QLabel>(aboutGroup, "versionLine")->text(),
             QStringLiteral("版本：") + QStringLiteral(LARCHWAY_FILE_VERSION));
    const QString author = Find<QLabel>(aboutGroup, "authorLine")->text();
    QVERIFY2(author.contains(QStringLiteral("Larchway 开发组")), qPrintable(author));
}

void WindowTests::aboutBoxOpensModallyAndLeavesTheFormAsItWas()
{
    auto* database = Find<QLineEdit>(dialog_, "sourceDatabase");
    database->setText(QStringLiteral("changed"));
    auto* about = Find<QToolButton>(dialog_, "aboutButton");
    QCOMPARE(about->text(), QStringLiteral("关于 Larchway(&A)..."));

    // The second round shows that the box opens again after being closed. A fresh AboutSeen each
    // time keeps the first round's results from passing for the second's.
    for (int time = 0; time < 2; ++time) {
        AboutSeen seen;
        InspectAndCloseAboutBox(seen);
        // The polling is already running, and the checks follow without waiting, so this click
        // must not return before the box has been closed.
        QTest::mouseClick(about, Qt::LeftButton);
        QVERIFY(seen.seen);
        QVERIFY(seen.modal);
        QCOMPARE(seen.caption, QStringLiteral("关于 Larchway"));
        QCOMPARE(seen.name, QStringLiteral("Larchway，" LARCHWAY_FILE_VERSION " 版"));
        QVERIFY(!seen.rights.isEmpty());
        QCOMPARE(seen.ok, QStringLiteral("确定"));
        QVERIFY(seen.hasIcon);
    }
    QVERIFY(dialog_->isVisible());
    QCOMPARE(Find<QTabWidget>(dialog_, "tabWidget")->currentIndex(), 0);
    QCOMPARE(database->text(), QStringLiteral("changed"));
    // The main window is a dialog too and may itself be the active modal widget; only some other
    // one would mean a box was left open.
    QVERIFY(!QApplication::activeModalWidget() || QApplication::activeModalWidget() == dialog_);
}

void WindowTests::aboutMnemonicOpensTheBox()
{
    QApplication::setActiveWindow(dialog_);
    QVERIFY(QTest::qWaitForWindowActive(dialog_));
    AboutSeen seen;
    InspectAndCloseAboutBox(seen);
    // Through the window, as a real key press goes, so that shortcuts see it.
    QTest::keyClick(dialog_->windowHandle(), Qt::Key_A, Qt::AltModifier);
    QTRY_VERIFY(seen.seen);
    // seen is set before OK is pressed, so the box's closing needs a wait of its own.
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY(dialog_->isVisible());
}

void WindowTests::enterNeverClosesTheWindow()
{
    QApplication::setActiveWindow(dialog_);
    QVERIFY(QTest::qWaitForWindowActive(dialog_));
    auto* tabs = Find<QTabWidget>(dialog_, "tabWidget");
    QWidget* targets[] = {tabs->tabBar(), Find<QLineEdit>(dialog_, "sourcePort"),
                          Find<QLineEdit>(dialog_, "targetPassword")};
    for (QWidget* target : targets) {
        target->setFocus();
        // Return and the keypad's Enter are separate key codes in Qt, so both are pressed for each
        // focused widget.
        QTest::keyClick(target, Qt::Key_Return);
        QTest::keyClick(target, Qt::Key_Enter);
        QVERIFY(dialog_->isVisible());
        // Rules out an accepted dialog only: 0 is both the initial result and Rejected. The
        // visibility check covers a rejected one.
        QCOMPARE(dialog_->result(), 0);
    }
}

void WindowTests::escapeClosesTheWindow()
{
    QApplication::setActiveWindow(dialog_);
    QVERIFY(QTest::qWaitForWindowActive(dialog_));
    QTest::keyClick(dialog_, Qt::Key_Escape);
    // This is the proof of closing, since the result compared next has the same value before the
    // key press.
    QTRY_VERIFY(!dialog_->isVisible());
    QCOMPARE(dialog_->result(), int(QDialog::Rejected));
}

void WindowTests::initInstanceRunsTheWindowUntilItIsClosed()
{
    // Close the program's own main window as soon as it is up, as the operator would.
    bool closed = false;
    // Started before InitInstance, which keeps control until its window is closed; the ticks
    // arrive in the event loop it runs.
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [this, poll, &closed] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* main = qobject_cast<CLarchwayDlg*>(window);
            // The window from init is of the same type and also visible. Without the comparison it
            // could be closed instead, leaving InitInstance running.
            if (main && main != dialog_ && main->isVisible()) {
                main->reject();
                closed = true;
                poll->stop();
                poll->deleteLater();
                // Leaves the loop at once, since the remaining pointers need not be looked at
                // after a window has closed.
                return;
            }
        }
    });
    poll->start();
    auto* app = qobject_cast<CLarchwayApp*>(QCoreApplication::instance());
    QVERIFY(app);
    QCOMPARE(app->InitInstance(), false);
    QVERIFY(closed);
}
