// One whole conversion pressed through the button against the private MariaDB, with the
// message boxes answered through the test hook.
#include "DesktopServices.h"
#include "LarchwayDlg.h"
#include "RedirectDlg.h"
#include "TestDatabase.h"
#include "UiTests.h"
#include "UiTexts.h"
#include "VerifyDlg.h"
#include "WebServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <arpa/inet.h>
#include <cstdlib>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using larchway::MessageAnswer;
using larchway::MessageButtons;
using larchway::test::HttpAnswer;
using larchway::test::ServerKind;
using larchway::test::TestDatabase;
using larchway::test::TestServer;
using larchway::test::WebServer;
using larchway::ui::DesktopServices;

namespace {

/// Records every value the progress bar takes, and can act at one.
class BarRecorder
{
public:
    // Qt emits valueChanged only when the value really changes, so setting the same number twice
    // leaves one entry. The lambda holds a plain pointer to the recorder, which must therefore
    // outlive every change of the bar.
    explicit BarRecorder(QProgressBar* bar)
    {
        QObject::connect(bar, &QProgressBar::valueChanged, bar, [this](int value) {
            // The value is stored before the action runs, so an action that causes further
            // progress cannot put later values ahead of this one.
            values.push_back(value);
            if (onValue)
                onValue(value);
        });
    }
    std::vector<int> values;
    std::function<void(int)> onValue;

    /// The milestones of a whole run, in order, whatever the steps show between them.
    bool PassedEveryMilestone() const
    {
        const std::vector<int> milestones = {10, 20, 30, 50, 60, 80, 90, 100};
        std::size_t next = 0;
        for (std::size_t i = 0; i < values.size(); ++i) {
            // The bar may rise or jump back to 0 for a new run, but any other drop fails: 100, 0,
            // 10 is accepted, 60, 50 is not.
            if (i > 0 && values[i] < values[i - 1] && values[i] != 0)
                return false;
            // Milestones are ticked off strictly in order. If 50 never appears, next stays at 3
            // after 10, 20 and 30, and the result is false whatever follows.
            if (next < milestones.size() && values[i] == milestones[next])
                ++next;
        }
        return next == milestones.size();
    }
    /// The values seen, for a failure's message.
    QByteArray Seen() const
    {
        QByteArray seen;
        for (const int value : values)
            seen += QByteArray::number(value) + ' ';
        return seen;
    }
};

/// Presses a button of the window and waits until the run it starts has ended.
void PressAndWait(CLarchwayDlg* dialog, const char* button)
{
    QTest::mouseClick(Find<QPushButton>(dialog, button), Qt::LeftButton);
    // Checked straight after the click, so a press that started nothing fails here and is not
    // mistaken for a run that has already ended.
    QVERIFY(dialog->ConversionPage().IsRunning());
    // The waiting macro keeps processing events, which the run needs to show its progress and to
    // get its settings and answers from this thread. The limit is two minutes.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->ConversionPage().IsRunning(), 120000);
}

void FillColumn(CLarchwayDlg* dialog, const char* side,
                const larchway::ConnectionSettings& settings)
{
    // The widget names are put together from side and field: "target" and "Port" give targetPort.
    // Renaming a field in the form breaks this lookup.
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

// The smallest blog that touches every main table: one category, one post in it, one tag on the
// post and one comment. Both databases are dropped when the object goes, so it has to live until a
// test's last query.
struct Blog
{
    TestDatabase source{"ui_src"};
    TestDatabase target{"ui_dst"};

    Blog()
    {
        source.LoadFixture("source_classic.sql", {{"prefix", "emlog_"}});
        // The target starts with the installer's sample rows, so a run finds something to replace
        // and has to ask first.
        target.LoadFixture("target.sql",
                           {{"prefix", "typecho_"}, {"engine", "InnoDB"}, {"charset", "utf8mb4"}});
        source.Execute(R"SQL(
INSERT INTO emlog_sort (sid, sortname, alias, description) VALUES (1, '技术', 'tech', '');
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias, sortid) VALUES (1, '你好 Qt', 1, 'x', '', 'hi', 1);
INSERT INTO emlog_tag (tid, tagname, gid) VALUES (1, 'qt', ',1,');
INSERT INTO emlog_comment (cid, gid, pid, date, poster, comment) VALUES (1, 1, 0, 2, 'a', '好')
)SQL");
    }

    /// A comment on a post the source does not have: skipped, with a line in the log.
    void AddOrphanComment()
    {
        // Post 99 does not exist, since the blog holds only post 1, so exactly one row cannot be
        // written.
        source.Execute("INSERT INTO emlog_comment (cid, gid, pid, date, poster, comment) VALUES "
                       "(2, 99, 0, 3, 'b', '孤儿')");
    }
};

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The paths below are built from this string during start-up, in the order of their definition, so
// it must stay above them.
const std::string kSourceDir = LARCHWAY_SOURCE_DIR;
/// Made by Emlog pro 2.6.9's own backup page over the current-generation sample blog.
const std::string kEmlogBackup = kSourceDir + "/tests/fixtures/emlog-backup-current.zip";
const std::string kSampleBlog = kSourceDir + "/scripts/sample-blog/emlog-sample.sql";

/// Loads \a file into \a database with the mariadb client, as an owner imports a SQL file.
bool ImportWithClient(const TestDatabase& database, const std::string& file)
{
    const TestServer server = TestServer::FromEnvironment();
    ::setenv("MYSQL_PWD", server.password.c_str(), 1);
    // The client takes the password from MYSQL_PWD, which keeps it off the command line. The
    // option --no-defaults has to come first, and stops option files on the machine from changing
    // the result.
    const std::string command =
        "mariadb --no-defaults -h " + server.host + " -P " + std::to_string(server.port) + " -u " +
        server.user + " --default-character-set=utf8mb4 " + database.Name() + " < '" + file + "'";
    // The shell passes on the client's exit status, so zero means the client ran through the file
    // without stopping at an error.
    return std::system(command.c_str()) == 0;
}

/// Every row of the six target tables a run writes.
larchway::test::Rows Everything(TestDatabase& database)
{
    // Each table's rows follow a row holding the statement itself, so a difference cannot slide
    // from one table into the next. The fixed order makes two databases comparable however the
    // server stores their rows. The table names assume the prefix typecho_.
    larchway::test::Rows all;
    for (const char* statement :
         {"SELECT * FROM typecho_metas ORDER BY mid", "SELECT * FROM typecho_contents ORDER BY cid",
          "SELECT * FROM typecho_relationships ORDER BY cid, mid",
          "SELECT * FROM typecho_comments ORDER BY coid",
          "SELECT * FROM typecho_users ORDER BY uid",
          "SELECT * FROM typecho_options ORDER BY name, user"}) {
        all.push_back({statement});
        const larchway::test::Rows rows = database.Query(statement);
        all.insert(all.end(), rows.begin(), rows.end());
    }
    return all;
}

// Uses the same prefix, engine and character set as the target in Blog, so the contents of both
// can be compared with Everything.
void LoadTarget(TestDatabase& database)
{
    database.LoadFixture("target.sql",
                         {{"prefix", "typecho_"}, {"engine", "InnoDB"}, {"charset", "utf8mb4"}});
}

/// The private servers of file runs go into a folder of the test's own while this lives, so
/// that the test sees whether one was left behind.
class ServerFolder
{
public:
    ServerFolder()
    {
        // The old value is copied before setenv runs, because the pointer from getenv may no
        // longer be valid once the variable changes.
        const char* old = std::getenv("TMPDIR");
        old_ = old ? old : "";
        ::setenv("TMPDIR", qPrintable(folder_.path()), 1);
    }
    ~ServerFolder()
    {
        // An unset and an empty TMPDIR are both remembered as empty text, and both end up unset
        // again.
        if (old_.empty())
            ::unsetenv("TMPDIR");
        else
            ::setenv("TMPDIR", old_.c_str(), 1);
    }
    ServerFolder(const ServerFolder&) = delete;
    ServerFolder& operator=(const ServerFolder&) = delete;

    QStringList Left() const
    {
        // Leaves out the entries for the folder itself and its parent, so an empty list means that
        // no visible file or folder remains.
        return QDir(folder_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

private:
    // Members are built before the constructor's body and destroyed after the destructor's, so the
    // folder exists for as long as TMPDIR points to it.
    QTemporaryDir folder_;
    std::string old_;
};

/// Chooses a file for one side of the form.
void ChooseFile(CLarchwayDlg* dialog, const char* side, const std::string& path)
{
    // Selects the file choice of that side and then fills in its path: for "source" these are the
    // widgets sourceFile and sourceFilePath.
    Find<QRadioButton>(dialog, (std::string(side) + "File").c_str())->setChecked(true);
    Find<QLineEdit>(dialog, (std::string(side) + "FilePath").c_str())
        ->setText(QString::fromStdString(path));
}

/// What the check's dialog showed.
struct CheckSeen
{
    QString outcome;
    QString report;
};

/// Presses 校验 and reads the report's dialog, closing it.
CheckSeen PressCheck(CLarchwayDlg* dialog)
{
    CheckSeen seen;
    bool opened = false;
    // Set up before the press, because the dialog opens while PressAndWait is still waiting. The
    // handler writes into local variables and closes the dialog, without which the wait could not
    // end.
    WhenModalOpens<CVerifyDlg>([&](CVerifyDlg* box) {
        opened = true;
        seen.outcome = Find<QLabel>(box, "verifyOutcome")->text();
        seen.report = Find<QPlainTextEdit>(box, "verifyReport")->toPlainText();
        QTest::mouseClick(Find<QPushButton>(box, "verifyClose"), Qt::LeftButton);
    });
    PressAndWait(dialog, "verifyButton");
    // Both texts stay empty in this case, so the caller's comparisons fail; the warning says why.
    if (!opened)
        qWarning("the check's dialog never opened");
    return seen;
}

} // namespace

// Qt Test calls this before each test function. A skip or failure here keeps the test function
// itself from running.
void ConversionThroughTheButtonTests::init()
{
    if (!TestServer::Available()) {
        if (TestServer::Required())
            QFAIL("no test server, but LARCHWAY_REQUIRE_TEST_DB is set");
        QSKIP("no test server: run through scripts/with-private-mariadb");
    }
    // The list of shown boxes is shared by all tests, and most of them check its exact length, so
    // it has to start empty.
    DesktopServices::ClearShown();
    dialog_ = OpenMainWindow();
    QVERIFY(dialog_);
}

void ConversionThroughTheButtonTests::cleanup()
{
    // Answers and opener are static and would leak into the next test. The opener also refers to a
    // local vector of the test that set it, so it must go even when that test failed.
    DesktopServices::SetNextAnswers({});
    DesktopServices::SetOpenerForTesting(nullptr);
    // Tests that destroy the window themselves set the pointer to null, which makes this delete do
    // nothing.
    delete dialog_;
    dialog_ = nullptr;
    // The desktop saves a backup beside its log, in the program's folder: drop the ones of
    // these tests' own databases.
    QDir folder(QCoreApplication::applicationDirPath());
    // The pattern fits because every database here has a purpose starting with "ui_": "ui_dst"
    // gives a name such as t_ui_dst_4711_1.
    for (const QString& name : folder.entryList({QStringLiteral("larchway-backup-t_ui_*.sql")}))
        folder.remove(name);
}

void ConversionThroughTheButtonTests::wholeRunMovesTheBarThroughEveryMilestone()
{
    Blog blog;
    FillColumn(dialog_, "source", blog.source.Settings("emlog_"));
    FillColumn(dialog_, "target", blog.target.Settings("typecho_"));
    auto* bar = Find<QProgressBar>(dialog_, "progressBar");
    bar->setValue(37); // left over from an earlier run: the next one starts again at 0
    // Connected only after the bar was set to 37, so that value is not recorded and the first
    // entry can be the reset to 0.
    BarRecorder recorder(bar);
    // While the run lasts the form is locked and Stop can be pressed.
    bool lockedDuringTheRun = false;
    // The form is looked at in the middle of the run. The flag starts as false, so the test also
    // fails if the bar never shows 60.
    recorder.onValue = [&](int value) {
        if (value == 60)
            lockedDuringTheRun = !Find<QPushButton>(dialog_, "convertButton")->isEnabled() &&
                                 !Find<QPushButton>(dialog_, "dryRunButton")->isEnabled() &&
                                 !Find<QWidget>(dialog_, "sourceGroup")->isEnabled() &&
                                 Find<QPushButton>(dialog_, "stopButton")->isEnabled();
    };
    std::vector<std::string> opened;
    DesktopServices::SetOpenerForTesting([&](const std::string& path) { opened.push_back(path); });
    // Answers are used up in the order of the boxes: Yes to replacing the target, then Ok to the
    // completion message.
    DesktopServices::SetNextAnswers({MessageAnswer::Yes, MessageAnswer::Ok});

    PressAndWait(dialog_, "convertButton");

    // The bar stood at 37, so the reset to 0 is a real change and gets recorded. Had it stood at 0
    // already, no signal would have come.
    QCOMPARE(recorder.values.front(), 0);
    QVERIFY2(recorder.PassedEveryMilestone(), recorder.Seen().constData());
    QVERIFY(lockedDuringTheRun);
    QVERIFY(Find<QPushButton>(dialog_, "convertButton")->isEnabled());
    QVERIFY(!Find<QPushButton>(dialog_, "stopButton")->isEnabled());
    // Every row written, so the log holds nothing to look at: no closing question.
    const auto& shown = DesktopServices::Shown();
    QCOMPARE(shown.size(), std::size_t(2));
    // First the question, with No as its default, once the target's holdings are known.
    QCOMPARE(shown[0].caption, std::string("确认替换目标数据库的内容"));
    QCOMPARE(shown[0].buttons, MessageButtons::YesNoDefaultNo);
    QVERIFY2(shown[0].text.find("现有：文章") != std::string::npos, shown[0].text.c_str());
    // The desktop keeps a backup of the emptied tables and names it; it restores with one
    // client call.
    const std::string saved = "转换完成。\n目标表原有的数据已备份到：";
    QCOMPARE(shown[1].text.substr(0, saved.size()), saved);
    // The path is what lies between the fixed opening and the next line break. If the opening
    // takes 60 bytes and the break is at byte 100, 40 bytes are cut out.
    const std::string backup =
        shown[1].text.substr(saved.size(), shown[1].text.find('\n', saved.size()) - saved.size());
    QVERIFY(larchway::test::FileExists(backup));
    QVERIFY2(Contains(shown[1].text, "mariadb " + blog.target.Name() + " < " + backup),
             shown[1].text.c_str());
    // The next steps, and the counts of every table.
    for (const char* step : {"content/uploadfile", "保存跳转规则", "检查文章"})
        QVERIFY2(Contains(shown[1].text, step), step);
    QVERIFY2(Contains(shown[1].details, "typecho_contents"), shown[1].details.c_str());
    QVERIFY2(Contains(shown[1].details, "已写入"), shown[1].details.c_str());
    QCOMPARE(shown[1].caption, std::string("Larchway"));
    QCOMPARE(shown[1].buttons, MessageButtons::Ok);
    // The opener is called only after a Yes to the question about the log, and that question does
    // not come up here.
    QVERIFY(opened.empty());
    QVERIFY(!dialog_->ConversionPage().Log().IsOpen());
    // Only the blog's own post is left, which shows that the sample posts were removed and not
    // merely added to.
    QCOMPARE(
        blog.target.Scalar("SELECT group_concat(concat(cid, ' ', title)) FROM typecho_contents"),
        std::string("1 你好 Qt"));
    // Two pairs for the one post: it keeps its link to the category as well as the one to the tag.
    QCOMPARE(
        blog.target.Scalar(
            "SELECT group_concat(concat(cid, ':', mid) ORDER BY mid) FROM typecho_relationships"),
        std::string("1:1,1:2"));
    QCOMPARE(blog.target.Scalar("SELECT group_concat(text) FROM typecho_comments"),
             std::string("好"));
    QCOMPARE(bar->value(), 100);
    QVERIFY(Find<QPushButton>(dialog_, "saveRedirectsButton")->isEnabled());
}

void ConversionThroughTheButtonTests::skippedRowsBringTheLogQuestionAndYesOpensTheLog()
{
    Blog blog;
    blog.AddOrphanComment();
    FillColumn(dialog_, "source", blog.source.Settings("emlog_"));
    FillColumn(dialog_, "target", blog.target.Settings("typecho_"));
    std::vector<std::string> opened;
    DesktopServices::SetOpenerForTesting([&](const std::string& path) { opened.push_back(path); });
    // The third answer is for the question about the log, which follows the completion message
    // because a row was skipped.
    DesktopServices::SetNextAnswers({MessageAnswer::Yes, MessageAnswer::Ok, MessageAnswer::Yes});

    PressAndWait(dialog_, "convertButton");

    const auto& shown = DesktopServices::Shown();
    QCOMPARE(shown.size(), std::size_t(3));
    // Searching backwards from position 0 can match only at the very start, so this tests how the
    // message begins.
    QVERIFY2(shown[1].text.rfind("转换完成。\n有1条记录未能写入", 0) == 0, shown[1].text.c_str());
    QCOMPARE(shown[2].text, std::string("是否查看错误日志？"));
    QCOMPARE(shown[2].caption, std::string("提示"));
    QCOMPARE(shown[2].buttons, MessageButtons::YesNo);
    QCOMPARE(opened.size(), std::size_t(1));
    QVERIFY(QString::fromStdString(opened[0]).endsWith(QStringLiteral("/log.txt")));
    QVERIFY(larchway::test::FileExists(opened[0]));
    // The count in the outcome has to agree with the one in the message, which comes from the
    // orphan comment alone.
    QCOMPARE(dialog_->ConversionPage().LastOutcome().report.RowsNotWritten(), std::size_t(1));
}

void ConversionThroughTheButtonTests::closingDuringARunAsksThenStopsItBeforeWriting()
{
    Blog blog;
    FillColumn(dialog_, "source", blog.source.Settings("emlog_"));
    FillColumn(dialog_, "target", blog.target.Settings("typecho_"));
    BarRecorder recorder(Find<QProgressBar>(dialog_, "progressBar"));
    bool visibleAfterClose = false;
    // The source is read; the run waits for the target's settings, which this thread gives
    // after the close.
    recorder.onValue = [&](int value) {
        // The recorder stays connected for both runs, so each of them tries to close the window
        // when the bar reaches 50. Only the queued answers make them end differently.
        if (value == 50) {
            dialog_->reject();
            visibleAfterClose = dialog_->isVisible();
        }
    };
    // No keeps the run going to its end (through the question before the target is
    // replaced); the second close's Yes stops it, and the question is not asked then.
    DesktopServices::SetNextAnswers({MessageAnswer::No, MessageAnswer::Yes, MessageAnswer::Ok});
    PressAndWait(dialog_, "convertButton");
    // Three boxes: the closing question answered No, the question about replacing the target, and
    // the completion message.
    QCOMPARE(DesktopServices::Shown().size(), std::size_t(3));
    QCOMPARE(DesktopServices::Shown()[0].text, std::string(larchway::ui::text::kAskStopAndClose));
    QCOMPARE(DesktopServices::Shown()[1].caption, std::string("确认替换目标数据库的内容"));
    QVERIFY(dialog_->isVisible());
    QVERIFY2(recorder.PassedEveryMilestone(), recorder.Seen().constData());
    QCOMPARE(dialog_->ConversionPage().LastOutcome().ending, larchway::RunEnding::Completed);

    DesktopServices::ClearShown();
    // Boxes and bar values of the first run are dropped, so the checks below see the second run
    // alone.
    recorder.values.clear();
    DesktopServices::SetNextAnswers({MessageAnswer::Yes, MessageAnswer::Ok});
    // The first run filled these tables. Emptying them means that any row found at the end must
    // have been written by the interrupted run.
    blog.target.Execute("DELETE FROM typecho_contents;\nDELETE FROM typecho_metas");
    QTest::mouseClick(Find<QPushButton>(dialog_, "convertButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog_->ConversionPage().IsRunning(), 60000);

    // The flag now comes from the second run: even after Yes the window is still there when reject
    // returns, because it closes only once the run has ended.
    QVERIFY(visibleAfterClose);
    const auto& shown = DesktopServices::Shown();
    QCOMPARE(shown.size(), std::size_t(2));
    QCOMPARE(shown[0].text, std::string(larchway::ui::text::kAskStopAndClose));
    QCOMPARE(shown[1].text, std::string("转换被中断，目标数据库没有改动。"));
    QCOMPARE(dialog_->ConversionPage().LastOutcome().ending, larchway::RunEnding::Interrupted);
    QVERIFY(!dialog_->ConversionPage().Log().IsOpen());
    // The window hides some time after the run has stopped, so this waits for it and does not test
    // only once.
    QTRY_VERIFY(!dialog_->isVisible());
    // Both counts are joined into one text, so a failure shows at once which of the tables
    // received rows.
    QCOMPARE(blog.target.Scalar("SELECT count(*) FROM typecho_contents") + "," +
                 blog.target.Scalar("SELECT count(*) FROM typecho_metas"),
             std::string("0,0"));
}

void ConversionThroughTheButtonTests::windowAnswersAServerThatNeverGreetsAndCloses()
{
    // A server that accepts the connection and never says a word: the run waits for the
    // whole connect timeout.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(listener >= 0);
    // The address is zeroed, so the port is 0 and the system picks a free one on bind. getsockname
    // reads the chosen port back, and ntohs turns it into the host's byte order for the form.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    QVERIFY(::bind(listener, reinterpret_cast<sockaddr*>(&address), length) == 0);
    // The system completes connections for a listening socket by itself. Nothing here calls accept
    // or sends a byte, so the client connects and then waits for a greeting.
    QVERIFY(::listen(listener, 4) == 0);
    QVERIFY(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0);
    larchway::ConnectionSettings silent;
    silent.host = "127.0.0.1";
    silent.port = ntohs(address.sin_port);
    silent.user = "root";
    silent.database = "emlog";
    silent.tablePrefix = "emlog_";
    FillColumn(dialog_, "source", silent);
    larchway::ui::AdvancedSettings advanced;
    // Long enough for the checks below to happen during the wait, and short enough to keep the
    // test quick.
    advanced.connectTimeoutSeconds = 3;
    dialog_->ConversionPage().SetAdvancedSettings(advanced);

    QTest::mouseClick(Find<QPushButton>(dialog_, "convertButton"), Qt::LeftButton);
    // Processes events for 300 ms, a tenth of the connect timeout, so the run is still waiting
    // when the next line looks.
    QTest::qWait(300);
    QVERIFY(dialog_->ConversionPage().IsRunning());
    // The window answers meanwhile: its tabs switch.
    auto* tabs = Find<QTabWidget>(dialog_, "tabWidget");
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
    QCOMPARE(tabs->currentIndex(), 1);
    // Still running after the tab has changed, so the click was handled during the wait and not
    // after it.
    QVERIFY(dialog_->ConversionPage().IsRunning());

    // The window goes during the run: it stops the run and waits for it, showing nothing.
    QElapsedTimer closing;
    closing.start();
    // The destructor has to end the run before it returns. The pointer is cleared afterwards so
    // that cleanup does not delete the window again.
    delete dialog_;
    dialog_ = nullptr;
    ::close(listener);
    // The limit leaves ample room above the timeout of 3 seconds and still catches a window that
    // hangs.
    QVERIFY2(closing.elapsed() < 20000, qPrintable(QString::number(closing.elapsed())));
    QVERIFY(DesktopServices::Shown().empty());
}

void ConversionThroughTheButtonTests::noSecondRunStartsInsideARun()
{
    Blog blog;
    FillColumn(dialog_, "source", blog.source.Settings("emlog_"));
    FillColumn(dialog_, "target", blog.target.Settings("typecho_"));
    BarRecorder recorder(Find<QProgressBar>(dialog_, "progressBar"));
    // The buttons are locked during a run, so both handlers are called directly. This happens at
    // 80, when the question has been answered and the run is well under way.
    recorder.onValue = [&](int value) {
        if (value == 80) {
            dialog_->ConversionPage().OnConvert();
            dialog_->ConversionPage().OnDryRun();
        }
    };
    DesktopServices::SetNextAnswers({MessageAnswer::Yes, MessageAnswer::Ok});

    PressAndWait(dialog_, "convertButton");

    // One pass through the milestones, one question and one completion.
    QCOMPARE(std::count(recorder.values.begin(), recorder.values.end(), 100), 1);
    QVERIFY2(recorder.PassedEveryMilestone(), recorder.Seen().constData());
    // A second conversion or a dry run would have shown boxes of its own and raised this count.
    QCOMPARE(DesktopServices::Shown().size(), std::size_t(2));
}

void ConversionThroughTheButtonTests::twoPressesMakeTwoRunsWithTheFieldsAsTheyStand()
{
    Blog blog;
    TestDatabase secondTarget("ui_dst2");
    // Prefix, engine and character set all differ from the first target, so settings kept from the
    // first run would show up in the second.
    secondTarget.LoadFixture("target.sql",
                             {{"prefix", "blog_"}, {"engine", "MyISAM"}, {"charset", "utf8"}});
    FillColumn(dialog_, "source", blog.source.Settings("emlog_"));
    FillColumn(dialog_, "target", blog.target.Settings("typecho_"));
    BarRecorder recorder(Find<QProgressBar>(dialog_, "progressBar"));
    DesktopServices::SetNextAnswers({MessageAnswer::Yes, MessageAnswer::Ok});
    PressAndWait(dialog_, "convertButton");

    // The next run takes the fields as they are now, and starts again from 0.
    Find<QLineEdit>(dialog_, "targetDatabase")
        ->setText(QString::fromStdString(secondTarget.Name()));
    Find<QLineEdit>(dialog_, "targetPrefix")->setText(QStringLiteral("blog_"));
    // Without this, front() would still be the first value of the first run.
    recorder.values.clear();
    DesktopServices::SetNextAnswers({MessageAnswer::Yes, MessageAnswer::Ok});
    PressAndWait(dialog_, "convertButton");

    QCOMPARE(recorder.values.front(), 0);
    QVERIFY2(recorder.PassedEveryMilestone(), recorder.Seen().constData());
    // The list was not cleared between the runs, so it holds two boxes from each.
    QCOMPARE(DesktopServices::Shown().size(), std::size_t(4));
    // The first target still has its single post, so the second run left it alone.
    QCOMPARE(blog.target.Scalar("SELECT count(*) FROM typecho_contents"), std::string("1"));
    QCOMPARE(secondTarget.Scalar("SELECT group_concat(title) FROM blog_contents"),
             std::string("你好 Qt"));
    QCOMPARE(Find<QLineEdit>(dialog_, "sourceDatabase")->text(),
             QString::fromStdString(blog.source.Name()));
}

void ConversionThroughTheButtonTests::dryRunShowsThePlanAndWritesNothing()
{
    Blog blog;
    blog.AddOrphanComment();
    FillColumn(dialog_, "source", blog.source.Settings("emlog_"));
    FillColumn(dialog_, "target", blog.target.Settings("typecho_"));
    // A row that a real conversion would remove, which makes it a witness that the dry run kept
    // its hands off the target.
    blog.target.Execute("INSERT INTO typecho_metas (mid, name, slug, type) VALUES "
                        "(7, 'old', 'old', 'category')");
    const std::string metas =
        blog.target.Scalar("SELECT group_concat(name ORDER BY mid) FROM typecho_metas");
    QVERIFY(Contains(metas, "old"));
    const std::string contents = blog.target.Scalar("SELECT count(*) FROM typecho_contents");

    // The real dialog, as the operator sees it.
    QString seenText, seenDetails, seenCaption;
    // No answers are queued in this test; the box opens for real and this handler reads it and
    // presses its button. It has to be in place before the run starts.
    WhenModalOpens<QDialog>([&](QDialog* box) {
        seenCaption = box->windowTitle();
        seenText = Find<QLabel>(box, "reportText")->text();
        seenDetails = Find<QPlainTextEdit>(box, "reportDetails")->toPlainText();
        QTest::mouseClick(Find<QPushButton>(box, "reportOk"), Qt::LeftButton);
    });
    PressAndWait(dialog_, "dryRunButton");

    QCOMPARE(seenCaption, QStringLiteral("Larchway"));
    QCOMPARE(seenText, QStringLiteral("试运行完成，没有写入任何数据。"));
    QVERIFY2(seenDetails.contains(QStringLiteral("将写入的行")), qPrintable(seenDetails));
    // The one comment counted here is the orphan on post 99.
    QVERIFY2(seenDetails.contains(QStringLiteral("将跳过的评论（其文章不在源数据中）：1")),
             qPrintable(seenDetails));
    QVERIFY(dialog_->ConversionPage().LastOutcome().plan.has_value());
    QCOMPARE(dialog_->ConversionPage().LastOutcome().plan->rows[1], std::size_t(1));
    // Nothing written, no log question, and no rules to save from a dry run.
    QCOMPARE(DesktopServices::Shown().size(), std::size_t(1));
    // Compared with the names taken before the run, so both a removed and an added row would show.
    QCOMPARE(blog.target.Scalar("SELECT group_concat(name ORDER BY mid) FROM typecho_metas"),
             metas);
    QCOMPARE(blog.target.Scalar("SELECT count(*) FROM typecho_contents"), contents);
    QVERIFY(!Find<QPushButton>(dialog_, "saveRedirectsButton")->isEnabled());
}

void ConversionThroughTheButtonTests::redirectRulesSavedFromTheWindowLoadInNginx()
{
    Blog blog;
    FillColumn(dialog_, "source", blog.source.Settings("emlog_"));
    FillColumn(dialog_, "target", blog.target.Settings("typecho_"));
    DesktopServices::SetNextAnswers({MessageAnswer::Yes, MessageAnswer::Ok});
    PressAndWait(dialog_, "convertButton");

    const QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const std::string rules =
        folder.filePath(QStringLiteral("larchway-redirects.conf")).toStdString();
    // Accepts the dialog with its preset choice, after checking that this is nginx, whose syntax
    // the rest of the test relies on.
    WhenModalOpens<CRedirectDlg>([](CRedirectDlg* box) {
        QVERIFY(Find<QRadioButton>(box, "redirectNginx")->isChecked());
        QTest::mouseClick(Find<QPushButton>(box, "redirectOk"), Qt::LeftButton);
    });
    // Stands in for the file dialog: the rules go to this path, inside a folder that is removed
    // with the test.
    DesktopServices::SetSavePathForTesting(rules);
    DesktopServices::SetNextAnswers({MessageAnswer::Ok});
    PressAndWait(dialog_, "saveRedirectsButton");

    const auto& shown = DesktopServices::Shown();
    // The list still holds the two boxes of the conversion, so the message about the saved rules
    // is the third, at index 2.
    QCOMPARE(shown.size(), std::size_t(3));
    QVERIFY2(shown[2].text.rfind("跳转规则已写入 " + rules, 0) == 0, shown[2].text.c_str());
    QVERIFY2(Contains(shown[2].text, "include " + rules + ";"), shown[2].text.c_str());
    QVERIFY2(Contains(shown[2].text, "return 301 $larchway_redirect;"), shown[2].text.c_str());
    const std::string written = larchway::test::ReadFile(rules);
    QVERIFY2(Contains(written, "/index.php/archives/1/"), written.c_str());

    // The skip comes only here, so the message and the written file are checked even on machines
    // without nginx.
    if (!WebServer::Installed(ServerKind::Nginx))
        QSKIP("nginx is not installed");
    WebServer nginx(ServerKind::Nginx, rules);
    std::string output;
    QVERIFY2(nginx.Start(&output), output.c_str());
    // Asks for the post under its old Emlog address. The server must answer with a permanent
    // redirect to the same post's Typecho address, which proves that the rules load and also
    // match.
    const HttpAnswer answer = nginx.Get("/?post=1");
    QCOMPARE(answer.status, 301);
    QCOMPARE(answer.location, std::string("/index.php/archives/1/"));
}

void ConversionThroughTheButtonTests::authorsSettingsAndAttachmentsArriveThroughTheButton()
{
    Blog blog;
    // Adds a second author with a post of his own, an attachment on that post and two blog
    // settings. The statements run one by one, because each semicolon stands at a line end.
    blog.source.Execute(R"SQL(
INSERT INTO emlog_user (uid, username, password, nickname, role, email) VALUES
  (1, 'founder', '$P$Bf', '站长', 'admin', 'f@example.org'), (2, 'lin', '$P$Bl', '林', 'writer', 'lin@example.org');
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias, author) VALUES (2, '林的文章', 3, 'y', '', 'lin', 2);
INSERT INTO emlog_attachment (aid, blogid, filename, filesize, filepath, addtime, mimetype) VALUES
  (1, 2, 'a.png', 5, '../content/uploadfile/202401/a.png', 4, 'image/png');
INSERT INTO emlog_options (option_name, option_value) VALUES ('blogname', '桌面 & 博客'), ('timezone', '8')
)SQL");
    FillColumn(dialog_, "source", blog.source.Settings("emlog_"));
    FillColumn(dialog_, "target", blog.target.Settings("typecho_"));
    DesktopServices::SetNextAnswers({MessageAnswer::Yes, MessageAnswer::Ok});

    PressAndWait(dialog_, "convertButton");

    // Every row written; the rest of the message names the backup of the target's old rows.
    const std::string& done = DesktopServices::Shown()[1].text;
    QVERIFY2(done.rfind("转换完成。\n", 0) == 0 && done.find("未能写入") == std::string::npos,
             done.c_str());
    // User 1 keeps the target's login name admin but takes the display name from the source, where
    // the login was founder. User 2 arrives with both of his names.
    QCOMPARE(blog.target.Scalar("SELECT group_concat(concat(uid, ':', name, ':', screenName) "
                                "ORDER BY uid) FROM typecho_users"),
             std::string("1:admin:站长,2:lin:林"));
    // Each entry reads id, type, author, parent. The attachment had id 1 in the source and gets 3,
    // behind the two posts; its parent is post 2, and so is its author's id.
    QCOMPARE(blog.target.Scalar("SELECT group_concat(concat(cid, ':', type, ':', authorId, ':', "
                                "parent) ORDER BY cid) FROM typecho_contents"),
             std::string("1:post:1:0,2:post:2:0,3:attachment:2:2"));
    // The ampersand has to arrive as a plain character, not as an HTML entity.
    QCOMPARE(blog.target.Scalar("SELECT value FROM typecho_options WHERE name = 'title'"),
             std::string("桌面 & 博客"));
}

void ConversionThroughTheButtonTests::noToTheQuestionLeavesTheTargetAsItWas()
{
    Blog blog;
    FillColumn(dialog_, "source", blog.source.Settings("emlog_"));
    FillColumn(dialog_, "target", blog.target.Settings("typecho_"));
    // Ids and titles are taken together, so even a replacement with the same number of rows would
    // be noticed.
    const std::string before =
        blog.target.Scalar("SELECT group_concat(concat(cid, ' ', title)) FROM typecho_contents");
    // Ok answers the message that follows the No and says that the target is unchanged.
    DesktopServices::SetNextAnswers({MessageAnswer::No, MessageAnswer::Ok});

    PressAndWait(dialog_, "convertButton");

    const auto& shown = DesktopServices::Shown();
    QCOMPARE(shown.size(), std::size_t(2));
    QCOMPARE(shown[0].buttons, MessageButtons::YesNoDefaultNo);
    QCOMPARE(shown[1].text, std::string("已取消，目标数据库没有改变。"));
    QCOMPARE(
        blog.target.Scalar("SELECT group_concat(concat(cid, ' ', title)) FROM typecho_contents"),
        before);
}

void ConversionThroughTheButtonTests::portOutsideTheRangeIsRefusedBeforeConnecting()
{
    // The client library would take 99999 as 34463 and reach another server.
    Blog blog;
    FillColumn(dialog_, "source", blog.source.Settings("emlog_"));
    FillColumn(dialog_, "target", blog.target.Settings("typecho_"));
    Find<QLineEdit>(dialog_, "targetPort")->setText(QStringLiteral("99999"));
    const std::string before = blog.target.Scalar("SELECT count(*) FROM typecho_contents");
    DesktopServices::SetNextAnswers({MessageAnswer::Ok});

    PressAndWait(dialog_, "convertButton");

    const auto& shown = DesktopServices::Shown();
    // A single box means that the question about the target was never reached, as it needs the
    // target's holdings and so a connection.
    QCOMPARE(shown.size(), std::size_t(1));
    QCOMPARE(shown[0].text,
             std::string("Typecho的端口“99999”无效：端口必须是0到65535之间的数字（0表示默认端口）。"
                         "没有连接任何数据库。"));
    QCOMPARE(blog.target.Scalar("SELECT count(*) FROM typecho_contents"), before);
}

void ConversionThroughTheButtonTests::checkAfterARunMatchesThenNamesABrokenRow()
{
    Blog blog;
    FillColumn(dialog_, "source", blog.source.Settings("emlog_"));
    FillColumn(dialog_, "target", blog.target.Settings("typecho_"));
    DesktopServices::SetNextAnswers({MessageAnswer::Yes, MessageAnswer::Ok});
    PressAndWait(dialog_, "convertButton");
    const std::string runLog = dialog_->ConversionPage().LastOutcome().logPath;
    // The text is kept to prove later that the check has not written into the run's log.
    const std::string runLogText = larchway::test::ReadFile(runLog);
    QVERIFY(!runLogText.empty());
    QVERIFY(Find<QPushButton>(dialog_, "verifyButton")->isEnabled());

    const CheckSeen clean = PressCheck(dialog_);
    // Only the start is compared, because the rest of the line names the check's log.
    QVERIFY2(clean.outcome.startsWith(QString::fromUtf8(larchway::ui::text::kVerifyAllMatch)),
             qPrintable(clean.outcome));
    // Each group with its counts: the post, its category and tag, its comment.
    for (const char* group : {"文章", "评论", "分类", "标签", "设置"})
        QVERIFY2(clean.report.contains(QString::fromUtf8(group)), group);
    QVERIFY2(!clean.report.contains(QStringLiteral("不一致：")), qPrintable(clean.report));
    // The check's log goes beside the run's and leaves the run's as it was.
    const QString checkLog = QString::fromStdString(runLog).replace(
        QStringLiteral("/log.txt"), QStringLiteral("/verify-log.txt"));
    QVERIFY2(clean.outcome.contains(checkLog), qPrintable(clean.outcome));
    QVERIFY(larchway::test::FileExists(checkLog.toStdString()));
    QCOMPARE(larchway::test::ReadFile(runLog), runLogText);

    // A row the writer got wrong is named with its id, field and both values.
    blog.target.Execute("UPDATE typecho_contents SET title = '坏了' WHERE cid = 1");
    // The title was changed behind the window's back, so the difference can be found only by
    // reading the target again, not from what the run remembered.
    const CheckSeen broken = PressCheck(dialog_);
    QVERIFY2(broken.outcome.contains(QStringLiteral("1行与原博客不一致")),
             qPrintable(broken.outcome));
    QVERIFY2(broken.report.contains(QStringLiteral("不一致：文章 1 的 title，原博客为“你好 "
                                                   "Qt”，新博客为“坏了”")),
             qPrintable(broken.report));
    // Nothing but the report: no message box beyond the run's question and completion, the
    // form free again.
    QCOMPARE(DesktopServices::Shown().size(), std::size_t(2));
    QVERIFY(Find<QPushButton>(dialog_, "convertButton")->isEnabled());
    QVERIFY(Find<QPushButton>(dialog_, "saveRedirectsButton")->isEnabled());
    QVERIFY(!dialog_->ConversionPage().Log().IsOpen());
}

void ConversionThroughTheButtonTests::checkAgainWithTheTypechoFolderLooksForTheUploads()
{
    Blog blog;
    // Only the table row names the upload; the file itself does not exist anywhere yet.
    blog.source.Execute(
        "INSERT INTO emlog_attachment (aid, blogid, filename, filesize, filepath, addtime, "
        "mimetype) VALUES (1, 1, 'a.png', 5, '../content/uploadfile/202401/a.png', 4, "
        "'image/png')");
    FillColumn(dialog_, "source", blog.source.Settings("emlog_"));
    FillColumn(dialog_, "target", blog.target.Settings("typecho_"));
    DesktopServices::SetNextAnswers({MessageAnswer::Yes, MessageAnswer::Ok});
    PressAndWait(dialog_, "convertButton");

    // The first check knows no folder; the second is given one in the dialog, where the
    // upload's file is missing.
    const QTemporaryDir site;
    QString first, second, secondReport;
    WhenModalOpens<CVerifyDlg>([&](CVerifyDlg* box) {
        first = Find<QLabel>(box, "verifyOutcome")->text();
        Find<QLineEdit>(box, "verifySiteRoot")->setText(site.path());
        // The second handler is set up inside the first, before the button that starts the second
        // check is pressed, because the first dialog's handler is still at work then.
        WhenModalOpens<CVerifyDlg>([&](CVerifyDlg* again) {
            second = Find<QLabel>(again, "verifyOutcome")->text();
            secondReport = Find<QPlainTextEdit>(again, "verifyReport")->toPlainText();
            // The folder typed into the first dialog must already stand in the second, so that
            // further checks need not ask for it again.
            QCOMPARE(Find<QLineEdit>(again, "verifySiteRoot")->text(), site.path());
            QTest::mouseClick(Find<QPushButton>(again, "verifyClose"), Qt::LeftButton);
        });
        QTest::mouseClick(Find<QPushButton>(box, "verifyAgain"), Qt::LeftButton);
    });
    PressAndWait(dialog_, "verifyButton");
    // Without a folder the check does not look for files, so the missing upload does not count as
    // a difference yet.
    QVERIFY2(first.startsWith(QString::fromUtf8(larchway::ui::text::kVerifyAllMatch)),
             qPrintable(first));
    // The folder is empty, so the single attachment is the one row that differs.
    QVERIFY2(second.contains(QStringLiteral("1行与原博客不一致")), qPrintable(second));
    QVERIFY2(secondReport.contains(QStringLiteral("不一致：附件 1 ")), qPrintable(secondReport));
    // The folder is kept as if chosen in 高级, and reaches the next check.
    QCOMPARE(dialog_->ConversionPage().Fields().advanced.siteRoot, site.path().toStdString());

    // With the uploads copied where the next steps say, the check finds the file.
    QVERIFY(QDir(site.path()).mkpath(QStringLiteral("content/uploadfile/202401")));
    // The source path ../content/uploadfile/202401/a.png is looked up below the site folder,
    // without its leading "../".
    QFile file(site.filePath(QStringLiteral("content/uploadfile/202401/a.png")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Five bytes, the same as the file size in the source's attachment row.
    file.write("12345");
    file.close();
    const CheckSeen copied = PressCheck(dialog_);
    QVERIFY2(copied.outcome.startsWith(QString::fromUtf8(larchway::ui::text::kVerifyAllMatch)),
             qPrintable(copied.outcome + copied.report));
}

void ConversionThroughTheButtonTests::sourceFileConvertsLikeTheBlogOnItsServer()
{
    // The same blog on a server, converted directly through the window.
    TestDatabase source("ui_srcsample");
    // The tables come first, since the sample file is then loaded into them by the client.
    source.LoadFixture("source_current.sql", {{"prefix", "emlog_"}});
    QVERIFY(ImportWithClient(source, kSampleBlog));
    TestDatabase direct("ui_direct");
    LoadTarget(direct);
    FillColumn(dialog_, "source", source.Settings("emlog_"));
    FillColumn(dialog_, "target", direct.Settings("typecho_"));
    // The third answer covers the question about the log, which is asked only if some rows could
    // not be written.
    DesktopServices::SetNextAnswers({MessageAnswer::Yes, MessageAnswer::Ok, MessageAnswer::No});
    PressAndWait(dialog_, "convertButton");
    QCOMPARE(dialog_->ConversionPage().LastOutcome().ending, larchway::RunEnding::Completed);

    // Emlog's own backup file, its table prefix found in the file.
    const QTemporaryDir folder; // before the servers' folder, which must stay empty
    const ServerFolder servers;
    TestDatabase fromFile("ui_fromfile");
    LoadTarget(fromFile);
    ChooseFile(dialog_, "source", kEmlogBackup);
    // With the field empty, the run cannot succeed unless it finds the prefix in the file by
    // itself.
    Find<QLineEdit>(dialog_, "sourcePrefix")->clear();
    // Choosing a file locks the server fields of that side, so the values left in them from the
    // first run cannot be taken for current ones.
    QVERIFY(!Find<QLineEdit>(dialog_, "sourceHost")->isEnabled());
    FillColumn(dialog_, "target", fromFile.Settings("typecho_"));
    DesktopServices::ClearShown();
    DesktopServices::SetNextAnswers({MessageAnswer::Yes, MessageAnswer::Ok, MessageAnswer::No});
    PressAndWait(dialog_, "convertButton");

    QCOMPARE(dialog_->ConversionPage().LastOutcome().ending, larchway::RunEnding::Completed);
    QVERIFY2(DesktopServices::Shown()[1].text.rfind("转换完成。", 0) == 0,
             DesktopServices::Shown()[1].text.c_str());
    // Users, settings and all content must agree row by row with the direct conversion, ids
    // included.
    QCOMPARE(Everything(fromFile), Everything(direct));
    // The private server that held the file is gone.
    QVERIFY2(servers.Left().isEmpty(), qPrintable(servers.Left().join(QLatin1Char(' '))));

    // A file that is no backup: the reason, and nothing written.
    const std::string bad = folder.filePath(QStringLiteral("bad.sql")).toStdString();
    {
        std::FILE* file = std::fopen(bad.c_str(), "w");
        QVERIFY(file);
        // The second statement never closes its bracket, so the file fails at its second line,
        // after a table has already been created from it.
        std::fputs("CREATE TABLE t (a INT);\nINSERT INTO t VALUES (1;\n", file);
        std::fclose(file);
    }
    ChooseFile(dialog_, "source", bad);
    // Taken after the successful file run, so the comparison below is against a filled target and
    // would show if it had been emptied.
    const larchway::test::Rows before = Everything(fromFile);
    DesktopServices::ClearShown();
    DesktopServices::SetNextAnswers({MessageAnswer::Ok});
    PressAndWait(dialog_, "convertButton");
    QCOMPARE(DesktopServices::Shown().size(), std::size_t(1));
    QVERIFY2(Contains(DesktopServices::Shown()[0].text, bad),
             DesktopServices::Shown()[0].text.c_str());
    QCOMPARE(Everything(fromFile), before);
    QVERIFY2(servers.Left().isEmpty(), qPrintable(servers.Left().join(QLatin1Char(' '))));
    // A failed run must unlock the form as well, or the operator could not choose another file.
    QVERIFY(Find<QPushButton>(dialog_, "convertButton")->isEnabled());
}

void ConversionThroughTheButtonTests::targetFileImportsLikeADirectRun()
{
    Blog blog;
    FillColumn(dialog_, "source", blog.source.Settings("emlog_"));
    FillColumn(dialog_, "target", blog.target.Settings("typecho_"));
    // This direct run fills the blog's target, which serves as the model for the imported file
    // further down.
    DesktopServices::SetNextAnswers({MessageAnswer::Yes, MessageAnswer::Ok});
    PressAndWait(dialog_, "convertButton");

    const QTemporaryDir folder;
    const ServerFolder servers;
    const std::string file = folder.filePath(QStringLiteral("typecho.sql")).toStdString();
    // Chosen through the file dialog.
    Find<QRadioButton>(dialog_, "targetFile")->setChecked(true);
    QVERIFY(!Find<QLineEdit>(dialog_, "targetHost")->isEnabled());
    // The browse button takes this path in place of a choice in the file dialog, and the field
    // must then show it.
    DesktopServices::SetSavePathForTesting(file);
    QTest::mouseClick(Find<QPushButton>(dialog_, "targetFileBrowse"), Qt::LeftButton);
    QCOMPARE(Find<QLineEdit>(dialog_, "targetFilePath")->text(), QString::fromStdString(file));
    DesktopServices::ClearShown();
    // One answer is enough: a new file has no old rows, so no question about replacing them is
    // asked.
    DesktopServices::SetNextAnswers({MessageAnswer::Ok});
    PressAndWait(dialog_, "convertButton");

    // The completion box names the file and says how to import it.
    const auto& shown = DesktopServices::Shown();
    QCOMPARE(shown.size(), std::size_t(1));
    QVERIFY2(shown[0].text.rfind("转换完成。", 0) == 0, shown[0].text.c_str());
    for (const std::string& part :
         {file, std::string("phpMyAdmin"), std::string("mariadb 数据库名 < ")})
        QVERIFY2(Contains(shown[0].text, part), shown[0].text.c_str());
    QVERIFY2(servers.Left().isEmpty(), qPrintable(servers.Left().join(QLatin1Char(' '))));
    // No rules from a file: the target's rows are only in the file.
    QVERIFY(!Find<QPushButton>(dialog_, "saveRedirectsButton")->isEnabled());

    TestDatabase imported("ui_imported");
    LoadTarget(imported);
    QVERIFY(ImportWithClient(imported, file));
    // The file has to replace the sample rows of the fresh target when it is imported; otherwise
    // they would remain beside the converted ones and the comparison would fail.
    QCOMPARE(Everything(imported), Everything(blog.target));

    // A file to write cannot be checked: the check says what to do instead.
    DesktopServices::ClearShown();
    DesktopServices::SetNextAnswers({MessageAnswer::Ok});
    // Clicked directly and not through PressAndWait, which would fail because no run starts here.
    QTest::mouseClick(Find<QPushButton>(dialog_, "verifyButton"), Qt::LeftButton);
    QCOMPARE(DesktopServices::Shown().size(), std::size_t(1));
    QCOMPARE(DesktopServices::Shown()[0].text, std::string(larchway::ui::text::kNoCheckOfAFile));
}

void ConversionThroughTheButtonTests::closingDuringAFileRunStopsItsPrivateServer()
{
    const ServerFolder servers;
    TestDatabase target("ui_closing");
    LoadTarget(target);
    // The target already holds its sample rows, so a run that began to replace them before it was
    // stopped would leave a difference.
    const larchway::test::Rows before = Everything(target);
    ChooseFile(dialog_, "source", kEmlogBackup);
    FillColumn(dialog_, "target", target.Settings("typecho_"));
    // Not PressAndWait: the window has to go while the run is still busy.
    QTest::mouseClick(Find<QPushButton>(dialog_, "convertButton"), Qt::LeftButton);
    // The server is starting (its folder is there): the window goes.
    QTRY_VERIFY_WITH_TIMEOUT(!servers.Left().isEmpty(), 30000);
    QVERIFY(dialog_->ConversionPage().IsRunning());
    // The destructor waits for the run to end, so the private server's folder must be gone as soon
    // as it returns and the next check needs no waiting.
    delete dialog_;
    dialog_ = nullptr;

    QVERIFY2(servers.Left().isEmpty(), qPrintable(servers.Left().join(QLatin1Char(' '))));
    // A window that is destroyed has nobody left to answer, so neither the closing question nor an
    // interruption message may appear.
    QVERIFY(DesktopServices::Shown().empty());
    QCOMPARE(Everything(target), before);
}
