// A run long enough to watch, under a real X server with a window manager: the window
// repaints and answers clicks (sent through the X server) while the run works, and Stop ends
// it. Run by under-x.sh, which starts Xvfb and openbox.
#include "DesktopServices.h"
#include "LarchwayDlg.h"
#include "TestDatabase.h"
#include "UiTests.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <fstream>
#include <sstream>

using larchway::MessageAnswer;
using larchway::test::TestDatabase;
using larchway::test::TestServer;
using larchway::ui::DesktopServices;

namespace {

/// A click through the X server at \a point of \a widget, as the operator's mouse makes it.
void ClickThroughX(QWidget* widget, QPoint point)
{
    const QPoint global = widget->mapToGlobal(point);
    const int status = QProcess::execute(QStringLiteral("xdotool"),
                                         {QStringLiteral("mousemove"), QString::number(global.x()),
                                          QString::number(global.y()), QStringLiteral("click"),
                                          QStringLiteral("1")});
    if (status != 0)
        qFatal("xdotool failed with status %d", status);
}

void ClickThroughX(QWidget* widget)
{
    ClickThroughX(widget, widget->rect().center());
}

/// Counts the paint events of a widget, and the longest time the event loop went without a
/// timer tick while it is watched.
class Watcher : public QObject
{
public:
    explicit Watcher(QWidget* painted) : painted_(painted)
    {
        painted->installEventFilter(this);
        clock_.start();
        tick_.setInterval(20);
        connect(&tick_, &QTimer::timeout, this, [this] {
            const qint64 now = clock_.elapsed();
            longestGap = std::max(longestGap, now - last_);
            last_ = now;
        });
        last_ = clock_.elapsed();
        tick_.start();
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == painted_ && event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    int paints = 0;
    qint64 longestGap = 0;

private:
    QWidget* painted_;
    QElapsedTimer clock_;
    QTimer tick_;
    qint64 last_ = 0;
};

/// Saves the window as the pictures of docs/ show it, when LARCHWAY_UI_SCREENSHOTS names a
/// folder: the fields as a blogger fills them in rather than the test's own databases (the
/// run has read both sides by then).
void SaveScreenshot(CLarchwayDlg* window, const char* name)
{
    const QByteArray folder = qgetenv("LARCHWAY_UI_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    for (const char* side : {"source", "target"}) {
        const std::string prefix = side;
        Find<QLineEdit>(window, (prefix + "Port").c_str())->setText(QStringLiteral("3306"));
        Find<QLineEdit>(window, (prefix + "Database").c_str())
            ->setText(prefix == "source" ? QStringLiteral("emlog") : QStringLiteral("typecho"));
    }
    // Painted on the X server before its pixels are read.
    QTest::qWait(400);
    // The frame as the window manager draws it, from the X server's own pixels.
    const QRect frame = window->frameGeometry();
    const QPixmap shot =
        window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    shot.save(QString::fromUtf8(folder) + QLatin1Char('/') + QString::fromUtf8(name));
}

void FillColumn(CLarchwayDlg* dialog, const char* side,
                const larchway::ConnectionSettings& settings)
{
    auto field = [&](const char* name) {
        return Find<QLineEdit>(dialog, (std::string(side) + name).c_str());
    };
    field("Host")->setText(QString::fromStdString(settings.host));
    field("Port")->setText(QString::number(settings.port));
    field("User")->setText(QString::fromStdString(settings.user));
    field("Password")->setText(QString::fromStdString(settings.password));
    field("Database")->setText(QString::fromStdString(settings.database));
    field("Prefix")->setText(QString::fromStdString(settings.tablePrefix));
}

std::string BenchScript()
{
    std::ifstream file(LARCHWAY_SOURCE_DIR "/bench/generate-source.sql");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

void LongRunTests::init()
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        QSKIP("needs an X server: run through tests/ui/under-x.sh");
    if (!TestServer::Available()) {
        if (TestServer::Required())
            QFAIL("no test server, but LARCHWAY_REQUIRE_TEST_DB is set");
        QSKIP("no test server: run through scripts/with-private-mariadb");
    }
    DesktopServices::ClearShown();
    dialog_ = OpenMainWindow();
    QVERIFY(dialog_);
    QVERIFY(QTest::qWaitForWindowActive(dialog_));
}

void LongRunTests::cleanup()
{
    DesktopServices::SetNextAnswers({});
    delete dialog_;
    dialog_ = nullptr;
}

void LongRunTests::windowAnswersDuringALongRunAndStopEndsIt()
{
    TestDatabase source("ui_long_src");
    TestDatabase target("ui_long_dst");
    source.LoadFixture("source_current.sql", {{"prefix", "emlog_"}});
    target.LoadFixture("target.sql",
                       {{"prefix", "typecho_"}, {"engine", "InnoDB"}, {"charset", "utf8mb4"}});
    // Big enough that writing the comments lasts several seconds.
    source.Execute("SET @posts = 30000, @comments = 400000, @tags = 2000, @categories = 50;\n" +
                   BenchScript());
    FillColumn(dialog_, "source", source.Settings("emlog_"));
    FillColumn(dialog_, "target", target.Settings("typecho_"));
    // Backups of these databases would only fill the build folder.
    larchway::ui::AdvancedSettings advanced;
    advanced.backup = false;
    dialog_->ConversionPage().SetAdvancedSettings(advanced);
    // Yes to the question before emptying, OK to the ending, No to the log.
    DesktopServices::SetNextAnswers(
        {MessageAnswer::Yes, MessageAnswer::Ok, MessageAnswer::No, MessageAnswer::No});

    auto* bar = Find<QProgressBar>(dialog_, "progressBar");
    auto* tabs = Find<QTabWidget>(dialog_, "tabWidget");
    Watcher watcher(bar);
    ClickThroughX(Find<QPushButton>(dialog_, "convertButton"));
    QTRY_VERIFY(dialog_->ConversionPage().IsRunning());

    // The write phase is under way: the window repaints its bar and switches tabs.
    QTRY_VERIFY_WITH_TIMEOUT(bar->value() >= 60, 120000);
    QTest::qWait(500);
    SaveScreenshot(dialog_, "screenshot-conversion.png");
    QVERIFY(dialog_->ConversionPage().IsRunning());
    QTabBar* tabBar = tabs->tabBar();
    ClickThroughX(tabBar, tabBar->tabRect(1).center());
    QTRY_COMPARE(tabs->currentIndex(), 1);
    SaveScreenshot(dialog_, "screenshot-usage.png");
    ClickThroughX(tabBar, tabBar->tabRect(0).center());
    QTRY_COMPARE(tabs->currentIndex(), 0);
    QVERIFY2(dialog_->ConversionPage().IsRunning(), "the run ended before Stop: make it longer");

    const int paintsBeforeStop = watcher.paints;
    ClickThroughX(Find<QPushButton>(dialog_, "stopButton"));
    QElapsedTimer stopping;
    stopping.start();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog_->ConversionPage().IsRunning(), 60000);

    QCOMPARE(dialog_->ConversionPage().LastOutcome().ending, larchway::RunEnding::Interrupted);
    QVERIFY2(stopping.elapsed() < 30000, "Stop took too long");
    QVERIFY2(paintsBeforeStop >= 5, qPrintable(QString::number(paintsBeforeStop)));
    // The event loop never went a second without running: the window answered throughout.
    QVERIFY2(watcher.longestGap < 1000, qPrintable(QString::number(watcher.longestGap)));
    QVERIFY(Find<QPushButton>(dialog_, "convertButton")->isEnabled());
    // Fewer comments than the source has: the run ended before their end.
    QVERIFY(std::stoul(target.Scalar("SELECT count(*) FROM typecho_comments")) < 400000u);
}
