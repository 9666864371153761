/*
 * Drives the main window and its advanced dialog through their named widgets, then checks what the
 * page hands to a run, what is stored between launches and which controls react. Qt Test calls
 * init() and cleanup() around every test function and data row, so the tests share nothing through
 * dialog_ but its type of window. Questions the program would ask are answered in advance through
 * DesktopServices::SetNextAnswers, which has to come before the click that raises them. Some tests
 * leave the window aside and call the port parser, the option builder or the thread-crossing page
 * directly.
 */
#include "AdvancedDlg.h"
#include "DesktopServices.h"
#include "LarchwayDlg.h"
#include "PortText.h"
#include "ThreadedPage.h"
#include "UiTests.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <thread>

using larchway::MessageAnswer;
using larchway::ui::AdvancedSettings;
using larchway::ui::DesktopServices;

namespace {

/// Opens the advanced dialog through its button, fills it with \a settings and presses OK.
void ChooseAdvanced(CLarchwayDlg* dialog, const AdvancedSettings& settings)
{
    // Set inside the callback and checked after the click, so a dialog that never opened fails the
    // test instead of leaving the settings silently unchanged.
    bool filled = false;
    // Registered before the click, because the click returns only once the modal dialog has
    // closed. The lambda captures locals by reference, which holds because it runs during that
    // click, while this function is still on the stack.
    WhenModalOpens<CAdvancedDlg>([&](CAdvancedDlg* box) {
        Find<QPlainTextEdit>(box, "rewriteRules")
            ->setPlainText(
                QString::fromStdString(larchway::ui::RewriteRulesText(settings.urlRewrites)));
        Find<QLineEdit>(box, "logFolder")->setText(QString::fromStdString(settings.logFolder));
        Find<QLineEdit>(box, "siteRoot")->setText(QString::fromStdString(settings.siteRoot));
        Find<QCheckBox>(box, "backupCheck")->setChecked(settings.backup);
        // QSpinBox takes an int while the setting is unsigned, hence the cast. A value outside the
        // box's range would be clamped by Qt, so callers need one that fits.
        Find<QSpinBox>(box, "connectTimeout")
            ->setValue(static_cast<int>(settings.connectTimeoutSeconds));
        // Both sides have the same set of widgets, told apart only by the name prefix. The
        // pointers refer into the caller's settings, which outlive the callback.
        const std::pair<const char*, const larchway::ui::SideConnection*> sides[] = {
            {"source", &settings.source}, {"target", &settings.target}};
        for (const auto& [name, side] : sides) {
            // Made a std::string so that suffixes can be appended: "target" and "TlsCa" give the
            // widget name "targetTlsCa". Each temporary behind c_str() lives until the end of its
            // full statement, long enough for the lookup.
            const std::string prefix = name;
            Find<QLineEdit>(box, (prefix + "Socket").c_str())
                ->setText(QString::fromStdString(side->socket));
            Find<QCheckBox>(box, (prefix + "Tls").c_str())->setChecked(side->tls);
            Find<QLineEdit>(box, (prefix + "TlsCa").c_str())
                ->setText(QString::fromStdString(side->tlsCa));
            Find<QLineEdit>(box, (prefix + "DefaultsFile").c_str())
                ->setText(QString::fromStdString(side->defaultsFile));
        }
        filled = true;
        // Pressing OK comes last, since it closes the dialog and the click on the main window's
        // button can then return.
        QTest::mouseClick(Find<QPushButton>(box, "advancedOk"), Qt::LeftButton);
    });
    QTest::mouseClick(Find<QPushButton>(dialog, "advancedButton"), Qt::LeftButton);
    // QVERIFY returns only from this helper. The calling test is marked as failed but still runs
    // on to its next line.
    QVERIFY(filled);
}

} // namespace

void FormTests::init()
{
    // Each test function, and each row of a data-driven one, starts with its own window.
    dialog_ = OpenMainWindow();
    QVERIFY(dialog_);
}

void FormTests::cleanup()
{
    // Drops answers a test queued but did not use, so they cannot answer a question raised by the
    // next test.
    DesktopServices::SetNextAnswers({});
    // Also runs after a failed check. If init() got no window the pointer is null and the delete
    // does nothing.
    delete dialog_;
    dialog_ = nullptr;
}

void FormTests::defaultsAreSetWhenThePageIsCreated()
{
    // Expected start values by widget name. The passwords are listed with empty text, so a preset
    // password would fail here too.
    struct Field
    {
        const char* name;
        const char* text;
    } fields[] = {
        {"sourceHost", "127.0.0.1"}, {"sourcePort", "3306"},        {"sourceUser", "root"},
        {"sourcePassword", ""},      {"sourceDatabase", "emlog"},   {"sourcePrefix", "emlog_"},
        {"targetHost", "127.0.0.1"}, {"targetPort", "3306"},        {"targetUser", "root"},
        {"targetPassword", ""},      {"targetDatabase", "typecho"}, {"targetPrefix", "typecho_"},
    };
    for (const Field& field : fields) {
        auto* edit = Find<QLineEdit>(dialog_, field.name);
        // The field's name is passed as the message, because the failing line is the same for
        // every row of the table.
        QVERIFY2(edit, field.name);
        QCOMPARE(edit->text(), QString::fromUtf8(field.text));
    }
    // Each character set box offers exactly one entry and takes no typed text, so a run started
    // from this page can only get UTF8.
    for (const char* name : {"sourceCharset", "targetCharset"}) {
        auto* charset = Find<QComboBox>(dialog_, name);
        QVERIFY(charset);
        QCOMPARE(charset->count(), 1);
        QCOMPARE(charset->currentText(), QStringLiteral("UTF8"));
        QVERIFY(!charset->isEditable());
    }
    auto* progress = Find<QProgressBar>(dialog_, "progressBar");
    QCOMPARE(progress->minimum(), 0);
    QCOMPARE(progress->maximum(), 100);
    QCOMPARE(progress->value(), 0);
}

// Rows for DialogFieldToInt: the text in the field and the number it has to yield. Blanks around
// the number are ignored and a minus sign is accepted, but the text must be a number as a whole,
// so "33a" gives 0 and not 33. Text that cannot be read gives 0, the same as an empty field.
void FormTests::portTextIsReadLikeTheClassicDialogField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("port");
    QTest::newRow("number") << "3306" << 3306;
    QTest::newRow("letters") << "abc" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("minus one") << "-1" << -1;
    QTest::newRow("blanks around") << " 42 " << 42;
    QTest::newRow("trailing letters") << "33a" << 0;
    QTest::newRow("lone minus") << "-" << 0;
    // One above the largest 32-bit signed value, 2147483647. The result is 0, neither wrapped
    // round to a negative number nor clamped to the maximum.
    QTest::newRow("too large") << "2147483648" << 0;
    // The lowest 32-bit value still fits. It has no positive counterpart in 32 bits, so reading
    // the digits first and negating afterwards in an int would overflow.
    QTest::newRow("smallest") << "-2147483648" << int(INT32_MIN);
}

void FormTests::portTextIsReadLikeTheClassicDialogField()
{
    QFETCH(QString, text);
    QFETCH(int, port);
    QCOMPARE(larchway::ui::DialogFieldToInt(text.toStdString()), port);
}

// Checks that the page uses the same reading rules as the rows above: letters become port 0, and
// -1 is passed on unchanged instead of being rejected or clamped by the form.
void FormTests::portFieldReachesTheSettings()
{
    Find<QLineEdit>(dialog_, "sourcePort")->setText(QStringLiteral("letters"));
    Find<QLineEdit>(dialog_, "targetPort")->setText(QStringLiteral("-1"));
    QCOMPARE(dialog_->ConversionPage().ReadSourceSettings().port, 0);
    QCOMPARE(dialog_->ConversionPage().ReadTargetSettings().port, -1);
}

void FormTests::passwordsAreMaskedAndReachTheRun()
{
    for (const char* name : {"sourcePassword", "targetPassword"}) {
        auto* password = Find<QLineEdit>(dialog_, name);
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        password->setFocus();
        // Typed key by key, as a user would, instead of set in one go. The closing quote shows
        // that the password reaches the settings as typed, with no escaping added on the way.
        QTest::keyClicks(password, QStringLiteral("s3cret'"));
        // displayText() is what the field paints, while text() would still return the real
        // password and prove nothing about the masking.
        QVERIFY(password->displayText() != QStringLiteral("s3cret'"));
    }
    QCOMPARE(dialog_->ConversionPage().ReadSourceSettings().password, std::string("s3cret'"));
    QCOMPARE(dialog_->ConversionPage().ReadTargetSettings().password, std::string("s3cret'"));
}

void FormTests::fieldsAreReadWhenTheRunAsks()
{
    Find<QLineEdit>(dialog_, "sourceHost")->setText(QStringLiteral("db.example.org"));
    Find<QLineEdit>(dialog_, "sourceUser")->setText(QStringLiteral("blog"));
    Find<QLineEdit>(dialog_, "sourceDatabase")->setText(QStringLiteral("old_blog"));
    // An emptied prefix has to stay empty in the settings. It is a valid choice and must not fall
    // back to the default "emlog_".
    Find<QLineEdit>(dialog_, "sourcePrefix")->clear();
    // Text outside ASCII, to show that the std::string in the settings holds the UTF-8 bytes of
    // what the field shows.
    Find<QLineEdit>(dialog_, "targetDatabase")->setText(QStringLiteral("新博客"));

    const larchway::ConnectionSettings source = dialog_->ConversionPage().ReadSourceSettings();
    QCOMPARE(source.host, std::string("db.example.org"));
    QCOMPARE(source.port, 3306);
    QCOMPARE(source.user, std::string("blog"));
    QCOMPARE(source.database, std::string("old_blog"));
    QCOMPARE(source.tablePrefix, std::string());
    QCOMPARE(source.charset, std::string("UTF8"));
    const larchway::ConnectionSettings target = dialog_->ConversionPage().ReadTargetSettings();
    QCOMPARE(target.database, std::string("新博客"));
    QCOMPARE(target.tablePrefix, std::string("typecho_"));
}

void FormTests::fieldsAreRememberedAfterARestartButNeverThePasswords()
{
    Find<QLineEdit>(dialog_, "sourceHost")->setText(QStringLiteral("db.example.org"));
    Find<QLineEdit>(dialog_, "sourcePort")->setText(QStringLiteral("3307"));
    Find<QLineEdit>(dialog_, "targetDatabase")->setText(QStringLiteral("新博客"));
    Find<QLineEdit>(dialog_, "targetPrefix")->setText(QStringLiteral("tc_"));
    // Both passwords contain "s3cret", so the one search of the stored file further down covers
    // both of them.
    Find<QLineEdit>(dialog_, "sourcePassword")->setText(QStringLiteral("source-s3cret"));
    Find<QLineEdit>(dialog_, "targetPassword")->setText(QStringLiteral("target-s3cret"));
    Find<QRadioButton>(dialog_, "sourceFile")->setChecked(true);
    Find<QLineEdit>(dialog_, "sourceFilePath")->setText(QStringLiteral("/home/blog/emlog.zip"));
    Find<QLineEdit>(dialog_, "targetFilePath")->setText(QStringLiteral("/home/blog/typecho.sql"));
    // The two sides get different values on purpose: a socket only for the source, TLS and a
    // defaults file only for the target. Values stored or loaded under the wrong side would show
    // up below.
    AdvancedSettings advanced;
    advanced.urlRewrites = {{"http://old.example.org/", "https://new.example.org/"}};
    advanced.logFolder = "/var/tmp/larchway";
    advanced.siteRoot = "/var/www/typecho";
    advanced.backup = false;
    advanced.connectTimeoutSeconds = 42;
    advanced.source.socket = "/run/mysqld/mysqld.sock";
    advanced.target.tls = true;
    advanced.target.tlsCa = "/etc/ssl/db-ca.pem";
    advanced.target.defaultsFile = "/home/blog/typecho.cnf";
    ChooseAdvanced(dialog_, advanced);

    // Closing the window keeps the fields; the next launch shows them.
    delete dialog_;
    // Takes the place of the deleted window in dialog_, so the checks below read the second launch
    // and cleanup() deletes that one. No check stands between the delete and this line, so a
    // failing check cannot leave a dangling pointer for cleanup().
    dialog_ = new CLarchwayDlg;
    dialog_->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog_));

    QCOMPARE(Find<QLineEdit>(dialog_, "sourceHost")->text(), QStringLiteral("db.example.org"));
    QCOMPARE(Find<QLineEdit>(dialog_, "sourcePort")->text(), QStringLiteral("3307"));
    QCOMPARE(Find<QLineEdit>(dialog_, "targetDatabase")->text(), QStringLiteral("新博客"));
    QCOMPARE(Find<QLineEdit>(dialog_, "targetPrefix")->text(), QStringLiteral("tc_"));
    QCOMPARE(Find<QLineEdit>(dialog_, "sourcePassword")->text(), QString());
    QCOMPARE(Find<QLineEdit>(dialog_, "targetPassword")->text(), QString());
    // The source's choice of a file, with both sides' paths; a file side's server fields rest.
    QVERIFY(Find<QRadioButton>(dialog_, "sourceFile")->isChecked());
    QVERIFY(Find<QRadioButton>(dialog_, "targetServer")->isChecked());
    QCOMPARE(Find<QLineEdit>(dialog_, "sourceFilePath")->text(),
             QStringLiteral("/home/blog/emlog.zip"));
    QCOMPARE(Find<QLineEdit>(dialog_, "targetFilePath")->text(),
             QStringLiteral("/home/blog/typecho.sql"));
    // With a file as source the host is disabled, yet the table prefix stays editable because it
    // applies to a file as well. The target is still a server, so its remembered path is shown but
    // disabled.
    QVERIFY(!Find<QLineEdit>(dialog_, "sourceHost")->isEnabled());
    QVERIFY(Find<QLineEdit>(dialog_, "sourcePrefix")->isEnabled());
    QVERIFY(!Find<QLineEdit>(dialog_, "targetFilePath")->isEnabled());
    const larchway::ui::FormFields fields = dialog_->ConversionPage().Fields();
    QCOMPARE(fields.advanced.urlRewrites.size(), std::size_t(1));
    QCOMPARE(fields.advanced.urlRewrites[0].from, std::string("http://old.example.org/"));
    QCOMPARE(fields.advanced.urlRewrites[0].to, std::string("https://new.example.org/"));
    QCOMPARE(fields.advanced.logFolder, std::string("/var/tmp/larchway"));
    QCOMPARE(fields.advanced.siteRoot, std::string("/var/www/typecho"));
    QCOMPARE(fields.advanced.backup, false);
    QCOMPARE(fields.advanced.connectTimeoutSeconds, 42u);
    const larchway::ConnectionSettings source = dialog_->ConversionPage().ReadSourceSettings();
    QCOMPARE(source.socket, std::string("/run/mysqld/mysqld.sock"));
    QCOMPARE(source.tls, false);
    const larchway::ConnectionSettings target = dialog_->ConversionPage().ReadTargetSettings();
    QCOMPARE(target.tls, true);
    QCOMPARE(target.tlsCa, std::string("/etc/ssl/db-ca.pem"));
    QCOMPARE(target.defaultsFile, std::string("/home/blog/typecho.cnf"));

    // Nowhere in the stored settings, under any key.
    QSettings settings;
    // Brings this object and the file in step before the file is read as raw bytes below.
    settings.sync();
    QFile file(settings.fileName());
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(settings.fileName()));
    const QByteArray stored = file.readAll();
    // Guards the next check: in an empty or wrong file the password would be missing too, and the
    // test would pass without proving anything.
    QVERIFY(stored.contains("db.example.org"));
    QVERIFY(!stored.contains("s3cret"));
    // Looks at the key names as well, so that even an empty or encoded password entry is caught,
    // which the search for the plain text would miss.
    for (const QString& key : settings.allKeys())
        QVERIFY2(!key.contains(QStringLiteral("password"), Qt::CaseInsensitive), qPrintable(key));
}

void FormTests::defaultsButtonBringsEveryFieldBack()
{
    Find<QLineEdit>(dialog_, "sourceDatabase")->setText(QStringLiteral("old"));
    Find<QLineEdit>(dialog_, "targetPassword")->setText(QStringLiteral("pw"));
    Find<QRadioButton>(dialog_, "sourceFile")->setChecked(true);
    Find<QLineEdit>(dialog_, "sourceFilePath")->setText(QStringLiteral("/tmp/emlog.zip"));
    // Changed in the advanced dialog too, so the test shows that the button also resets the
    // settings that are not visible on the main page.
    AdvancedSettings advanced;
    advanced.backup = false;
    advanced.target.socket = "/tmp/s.sock";
    ChooseAdvanced(dialog_, advanced);
    auto* defaults = Find<QPushButton>(dialog_, "defaultsButton");

    // No is the default answer and changes nothing.
    DesktopServices::SetNextAnswers({MessageAnswer::No});
    QTest::mouseClick(defaults, Qt::LeftButton);
    QCOMPARE(Find<QLineEdit>(dialog_, "sourceDatabase")->text(), QStringLiteral("old"));
    // The last message shown must have been the question with No preselected, so that pressing
    // Enter by accident does not wipe the form.
    QCOMPARE(DesktopServices::Shown().back().buttons, larchway::MessageButtons::YesNoDefaultNo);

    DesktopServices::SetNextAnswers({MessageAnswer::Yes});
    QTest::mouseClick(defaults, Qt::LeftButton);
    QCOMPARE(Find<QLineEdit>(dialog_, "sourceDatabase")->text(), QStringLiteral("emlog"));
    QCOMPARE(Find<QLineEdit>(dialog_, "targetPassword")->text(), QString());
    QVERIFY(Find<QRadioButton>(dialog_, "sourceServer")->isChecked());
    QCOMPARE(Find<QLineEdit>(dialog_, "sourceFilePath")->text(), QString());
    const larchway::ui::FormFields fields = dialog_->ConversionPage().Fields();
    QCOMPARE(fields.advanced.backup, true);
    QCOMPARE(fields.advanced.target.socket, std::string());
    // Compared with a default-constructed RunOptions and not with a number, so the form and the
    // run cannot drift apart in their default timeout.
    QCOMPARE(fields.advanced.connectTimeoutSeconds, larchway::RunOptions{}.connectTimeoutSeconds);
    // Resetting also empties the store. Old values would otherwise come back at the next launch.
    QVERIFY(QSettings().allKeys().isEmpty());
}

void FormTests::advancedDialogWarnsWithoutBackupAndRefusesABadRule()
{
    // Shown without a modal loop, so the test keeps control between the clicks. dialog_ is the
    // parent and deletes the box in cleanup() if a check returns before the explicit delete below.
    auto* dialog = new CAdvancedDlg(AdvancedSettings{}, dialog_);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    auto* backup = Find<QCheckBox>(dialog, "backupCheck");
    auto* warning = Find<QLabel>(dialog, "backupWarning");
    QVERIFY(backup->isChecked());
    QVERIFY(!warning->isVisible());
    // mouseClick aims at the middle of the widget by default, which in a wide check box can lie
    // beyond the label and have no effect. A point near the left edge hits the box itself.
    QTest::mouseClick(backup, Qt::LeftButton, {}, QPoint(8, backup->height() / 2));
    QVERIFY(!backup->isChecked());
    // isVisible() is true only if the parents are visible as well, which is why the dialog had to
    // be shown first.
    QVERIFY(warning->isVisible());
    QVERIFY(warning->text().contains(QStringLiteral("无法恢复")));

    Find<QPlainTextEdit>(dialog, "rewriteRules")
        ->setPlainText(QStringLiteral("http://a/=http://b/\n\n=http://c/\n"));
    DesktopServices::SetNextAnswers({MessageAnswer::Ok});
    QTest::mouseClick(Find<QPushButton>(dialog, "advancedOk"), Qt::LeftButton);
    // A refused rule keeps the dialog open with the text in place, so the user can correct it.
    QVERIFY(dialog->isVisible());
    QCOMPARE(
        DesktopServices::Shown().back().text,
        std::string("网址替换的第3行“=http://c/”无效：应写成“旧地址=新地址”，旧地址不能为空。"));

    // An empty right side is allowed and means the old address is replaced by nothing. Only the
    // left side must not be empty.
    Find<QPlainTextEdit>(dialog, "rewriteRules")
        ->setPlainText(QStringLiteral("http://a/=http://b/\nhttp://x/=\n"));
    QTest::mouseClick(Find<QPushButton>(dialog, "advancedOk"), Qt::LeftButton);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    const AdvancedSettings& chosen = dialog->Settings();
    QCOMPARE(chosen.urlRewrites.size(), std::size_t(2));
    QCOMPARE(chosen.urlRewrites[1].from, std::string("http://x/"));
    QCOMPARE(chosen.urlRewrites[1].to, std::string());
    QCOMPARE(chosen.backup, false);
    // Taken while the dialog still exists, since chosen is a reference that may point into it.
    // Without a log folder the log path stays empty and does not become "/log.txt".
    const larchway::RunOptions run = larchway::ui::RunOptionsFor(chosen);
    QCOMPARE(run.backup, false);
    QCOMPARE(run.logPath, std::string());
    delete dialog;

    AdvancedSettings folder;
    folder.logFolder = "/var/tmp/larchway";
    QCOMPARE(larchway::ui::RunOptionsFor(folder).logPath, std::string("/var/tmp/larchway/log.txt"));
}

void FormTests::pageCallsFromTheRunThreadReachTheWindowThread()
{
    // A page that records on which thread each call arrives.
    struct Recording : larchway::ConversionPage
    {
        // Both pointers start as null, so a call that never arrived cannot pass for one that came
        // in on the right thread.
        QThread* settingsThread = nullptr;
        QThread* messageThread = nullptr;
        std::vector<std::size_t> details;
        larchway::ConversionLog log;
        larchway::ConnectionSettings ReadSourceSettings() override
        {
            settingsThread = QThread::currentThread();
            larchway::ConnectionSettings settings;
            settings.database = "from the window";
            return settings;
        }
        larchway::ConnectionSettings ReadTargetSettings() override { return {}; }
        void ProgressSink(int) override {}
        void ShowProgressDetail(const larchway::ProgressDetail& detail) override
        {
            // Runs on the window's thread for each detail that is delivered. Keeping only the row
            // count is enough to check order and merging afterwards.
            details.push_back(detail.done);
        }
        MessageAnswer MessageBox(const std::string&, const std::string&,
                                 larchway::MessageButtons) override
        {
            messageThread = QThread::currentThread();
            return MessageAnswer::Yes;
        }
        larchway::ConversionLog& Log() override { return log; }
    } recording;
    QObject owner;
    // Declared after recording and owner, so it is destroyed before them. The test expects
    // forwarded calls to arrive on the thread that created owner, which is this one.
    ThreadedPage page(recording, owner);

    std::string database;
    // Starts as Ok, a value the recording page never returns, so Yes below proves that the answer
    // travelled back to the run thread.
    MessageAnswer answer = MessageAnswer::Ok;
    std::atomic<bool> done{false};
    std::thread run([&] {
        database = page.ReadSourceSettings().database;
        for (std::size_t i = 1; i <= 1000; ++i)
            page.ShowProgressDetail({60, "写入评论…", "typecho_comments", i, 1000});
        answer = page.MessageBox("?", "", larchway::MessageButtons::YesNoDefaultNo);
        done = true;
    });
    // Waits with the event loop running, because the calls from the run thread are carried out on
    // this thread and the run waits for their results. A plain join() here would leave both
    // threads waiting for each other.
    QTRY_VERIFY(done.load());
    run.join();
    // Delivers a detail that may still be queued after the run has ended. The join before it also
    // makes database and answer, written by the other thread, fit to read here.
    QCoreApplication::processEvents();

    QCOMPARE(database, std::string("from the window"));
    QCOMPARE(recording.settingsThread, QThread::currentThread());
    QCOMPARE(recording.messageThread, QThread::currentThread());
    QCOMPARE(answer, MessageAnswer::Yes);
    // Coalesced, in order, ending with the last.
    QVERIFY(!recording.details.empty());
    // 1000 details were sent and fewer must arrive, so at least one was replaced by a newer one
    // before the window got to it. The final one may not be lost, or the display would stop short
    // of 1000.
    QVERIFY(recording.details.size() < 1000u);
    QVERIFY(std::is_sorted(recording.details.begin(), recording.details.end()));
    QCOMPARE(recording.details.back(), std::size_t(1000));

    // Detached, the page answers No without asking the window.
    page.Detach();
    recording.messageThread = nullptr;
    std::thread late(
        [&] { answer = page.MessageBox("?", "", larchway::MessageButtons::YesNoDefaultNo); });
    // Joined without running the event loop. That works only because a detached page answers on
    // the calling thread; if it still waited for the window, this line would hang.
    late.join();
    QCOMPARE(answer, MessageAnswer::No);
    QCOMPARE(recording.messageThread, static_cast<QThread*>(nullptr));
}

void FormTests::progressDetailShowsTheTableAndMovesTheBar()
{
    CTabChild1& page = dialog_->ConversionPage();
    // Sets the start of the current step. A detail then carries the step's end and the rows done,
    // and the bar moves between the two: 80 + (90 - 80) * 250 / 1000 is 82.5, shown as 82. With
    // all 1000 rows done it reaches 90.
    page.ProgressSink(80);
    page.ShowProgressDetail({90, "写入标签…", "typecho_metas", 250, 1000});
    QCOMPARE(Find<QLabel>(dialog_, "progressText")->text(),
             QStringLiteral("写入标签…  typecho_metas：250 / 1000 行"));
    QCOMPARE(Find<QProgressBar>(dialog_, "progressBar")->value(), 82);
    page.ShowProgressDetail({90, "写入标签…", "typecho_metas", 1000, 1000});
    QCOMPARE(Find<QProgressBar>(dialog_, "progressBar")->value(), 90);
    // Entering the next step replaces the table's row count with the text of that step, though the
    // bar stays at 90.
    page.ProgressSink(90);
    QCOMPARE(Find<QLabel>(dialog_, "progressText")->text(), QStringLiteral("写入评论…"));
}

void FormTests::checkButtonWaitsForBothSides()
{
    auto* check = Find<QPushButton>(dialog_, "verifyButton");
    // The defaults fill both sides in.
    QVERIFY(check->isEnabled());
    // One empty server field on either side is enough to disable the button, and it reacts at
    // once, without leaving the field.
    Find<QLineEdit>(dialog_, "targetDatabase")->clear();
    QVERIFY(!check->isEnabled());
    // A file side needs its file, not the server's fields.
    Find<QRadioButton>(dialog_, "targetFile")->setChecked(true);
    QVERIFY(!check->isEnabled());
    // The target database is still empty here, yet the button comes back, since a file target is
    // judged by its path alone.
    Find<QLineEdit>(dialog_, "targetFilePath")->setText(QStringLiteral("/tmp/typecho.sql"));
    QVERIFY(check->isEnabled());
    // The source is still a server, so its missing host counts even though the target is now
    // complete.
    Find<QLineEdit>(dialog_, "sourceHost")->clear();
    QVERIFY(!check->isEnabled());
}
