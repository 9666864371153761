// One whole conversion pressed through the button against the private MariaDB, with the
// message boxes answered through the test hook.
#include "DesktopServices.h"
#include "LarchwayDlg.h"
#include "TestDatabase.h"
#include "UiTests.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <functional>

using larchway::MessageAnswer;
using larchway::MessageButtons;
using larchway::test::TestDatabase;
using larchway::test::TestServer;
using larchway::ui::DesktopServices;

namespace {

/// Records the value of the progress bar each time it is painted, and can act at one.
class PaintRecorder : public QObject
{
public:
    explicit PaintRecorder(QProgressBar* bar) : m_bar(bar) { bar->installEventFilter(this); }
    std::vector<int> painted;
    std::function<void(int)> onPaint;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_bar && event->type() == QEvent::Paint) {
            if (painted.empty() || painted.back() != m_bar->value()) {
                painted.push_back(m_bar->value());
                if (onPaint)
                    onPaint(m_bar->value());
            }
        }
        return false;
    }

private:
    QProgressBar* m_bar;
};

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

struct Blog
{
    TestDatabase source{"ui_src"};
    TestDatabase target{"ui_dst"};

    Blog()
    {
        source.LoadFixture("source_classic.sql", {{"prefix", "emlog_"}});
        target.LoadFixture("target.sql",
                           {{"prefix", "typecho_"}, {"engine", "InnoDB"}, {"charset", "utf8mb4"}});
        source.Execute(R"SQL(
INSERT INTO emlog_sort (sid, sortname, alias, description) VALUES (1, '技术', 'tech', '');
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias, sortid) VALUES (1, '你好 Qt', 1, 'x', '', 'hi', 1);
INSERT INTO emlog_tag (tid, tagname, gid) VALUES (1, 'qt', ',1,');
INSERT INTO emlog_comment (cid, gid, pid, date, poster, comment) VALUES (1, 1, 0, 2, 'a', '好')
)SQL");
    }
};

} // namespace

void ConversionThroughTheButtonTests::init()
{
    if (!TestServer::Available()) {
        if (TestServer::Required())
            QFAIL("no test server, but LARCHWAY_REQUIRE_TEST_DB is set");
        QSKIP("no test server: run through scripts/with-private-mariadb");
    }
    DesktopServices::ClearShown();
    m_dialog = OpenMainWindow();
    QVERIFY(m_dialog);
}

void ConversionThroughTheButtonTests::cleanup()
{
    DesktopServices::SetNextAnswers({});
    DesktopServices::SetOpenerForTesting(nullptr);
    delete m_dialog;
    m_dialog = nullptr;
    // The desktop saves a backup beside its log, in the program's folder: drop the ones of
    // these tests' own databases.
    QDir folder(QCoreApplication::applicationDirPath());
    for (const QString& name : folder.entryList({QStringLiteral("larchway-backup-t_ui_*.sql")}))
        folder.remove(name);
}

void ConversionThroughTheButtonTests::wholeRunMovesTheBarThroughEveryMilestone()
{
    Blog blog;
    FillColumn(m_dialog, "source", blog.source.Settings("emlog_"));
    FillColumn(m_dialog, "target", blog.target.Settings("typecho_"));
    auto* bar = Find<QProgressBar>(m_dialog, "progressBar");
    bar->setValue(37); // left over from an earlier run: the next one starts again at 0
    bar->repaint();
    PaintRecorder recorder(bar);
    std::vector<std::string> opened;
    DesktopServices::SetOpenerForTesting([&](const std::string& path) { opened.push_back(path); });
    DesktopServices::SetNextAnswers({MessageAnswer::Yes, MessageAnswer::Ok, MessageAnswer::No});

    QTest::mouseClick(Find<QPushButton>(m_dialog, "convertButton"), Qt::LeftButton);

    QCOMPARE(recorder.painted, (std::vector<int>{0, 10, 20, 30, 50, 60, 80, 90, 100}));
    const auto& shown = DesktopServices::Shown();
    QCOMPARE(shown.size(), std::size_t(3));
    // First the question, with No as its default, once the target's holdings are known.
    QCOMPARE(shown[0].caption, std::string("确认替换目标数据库的内容"));
    QCOMPARE(shown[0].buttons, MessageButtons::YesNoDefaultNo);
    QVERIFY2(shown[0].text.find("现有：文章") != std::string::npos, shown[0].text.c_str());
    // The desktop keeps a backup of the emptied tables and names it; it restores with one
    // client call.
    const std::string saved = "转换完成。\n目标表原有的数据已备份到：";
    QCOMPARE(shown[1].text.substr(0, saved.size()), saved);
    const std::string backup =
        shown[1].text.substr(saved.size(), shown[1].text.find('\n', saved.size()) - saved.size());
    QVERIFY(larchway::test::FileExists(backup));
    QVERIFY2(shown[1].text.find("mariadb " + blog.target.Name() + " < " + backup) !=
                 std::string::npos,
             shown[1].text.c_str());
    QCOMPARE(shown[1].caption, std::string("larchway"));
    QCOMPARE(shown[1].buttons, MessageButtons::Ok);
    QCOMPARE(shown[2].text, std::string("是否查看错误日志？"));
    QCOMPARE(shown[2].caption, std::string("提示"));
    QCOMPARE(shown[2].buttons, MessageButtons::YesNo);
    QVERIFY(opened.empty());
    QVERIFY(!m_dialog->ConversionPage().Log().IsOpen());
    QCOMPARE(
        blog.target.Scalar("SELECT group_concat(concat(cid, ' ', title)) FROM typecho_contents"),
        std::string("1 你好 Qt"));
    QCOMPARE(
        blog.target.Scalar(
            "SELECT group_concat(concat(cid, ':', mid) ORDER BY mid) FROM typecho_relationships"),
        std::string("1:1,1:2"));
    QCOMPARE(blog.target.Scalar("SELECT group_concat(text) FROM typecho_comments"),
             std::string("好"));
    QCOMPARE(bar->value(), 100);
}

void ConversionThroughTheButtonTests::yesOpensTheLog()
{
    Blog blog;
    FillColumn(m_dialog, "source", blog.source.Settings("emlog_"));
    FillColumn(m_dialog, "target", blog.target.Settings("typecho_"));
    std::vector<std::string> opened;
    DesktopServices::SetOpenerForTesting([&](const std::string& path) { opened.push_back(path); });
    DesktopServices::SetNextAnswers({MessageAnswer::Yes, MessageAnswer::Ok, MessageAnswer::Yes});

    QTest::mouseClick(Find<QPushButton>(m_dialog, "convertButton"), Qt::LeftButton);

    QCOMPARE(opened.size(), std::size_t(1));
    QVERIFY(QString::fromStdString(opened[0]).endsWith(QStringLiteral("/log.txt")));
    QVERIFY(larchway::test::FileExists(opened[0]));
}

void ConversionThroughTheButtonTests::closingDuringARunWaitsForItsEnd()
{
    Blog blog;
    FillColumn(m_dialog, "source", blog.source.Settings("emlog_"));
    FillColumn(m_dialog, "target", blog.target.Settings("typecho_"));
    PaintRecorder recorder(Find<QProgressBar>(m_dialog, "progressBar"));
    bool visibleAfterClose = false;
    recorder.onPaint = [&](int value) {
        if (value == 60) {
            m_dialog->reject();
            visibleAfterClose = m_dialog->isVisible();
        }
    };
    DesktopServices::SetNextAnswers({MessageAnswer::Yes, MessageAnswer::Ok, MessageAnswer::No});

    QTest::mouseClick(Find<QPushButton>(m_dialog, "convertButton"), Qt::LeftButton);

    QVERIFY(visibleAfterClose);
    QCOMPARE(recorder.painted.back(), 100);
    QCOMPARE(DesktopServices::Shown().size(), std::size_t(3));
    QVERIFY(!m_dialog->ConversionPage().Log().IsOpen());
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(blog.target.Scalar("SELECT count(*) FROM typecho_comments"), std::string("1"));
}

void ConversionThroughTheButtonTests::noSecondRunStartsInsideARun()
{
    Blog blog;
    FillColumn(m_dialog, "source", blog.source.Settings("emlog_"));
    FillColumn(m_dialog, "target", blog.target.Settings("typecho_"));
    PaintRecorder recorder(Find<QProgressBar>(m_dialog, "progressBar"));
    recorder.onPaint = [&](int value) {
        if (value == 80)
            m_dialog->ConversionPage().OnConvert();
    };
    DesktopServices::SetNextAnswers({MessageAnswer::Yes, MessageAnswer::Ok, MessageAnswer::No});

    QTest::mouseClick(Find<QPushButton>(m_dialog, "convertButton"), Qt::LeftButton);

    // One pass through the milestones, one question before, one completion and one after.
    QCOMPARE(recorder.painted, (std::vector<int>{0, 10, 20, 30, 50, 60, 80, 90, 100}));
    QCOMPARE(DesktopServices::Shown().size(), std::size_t(3));
}

void ConversionThroughTheButtonTests::twoPressesMakeTwoRunsWithTheFieldsAsTheyStand()
{
    Blog blog;
    TestDatabase secondTarget("ui_dst2");
    secondTarget.LoadFixture("target.sql",
                             {{"prefix", "blog_"}, {"engine", "MyISAM"}, {"charset", "utf8"}});
    FillColumn(m_dialog, "source", blog.source.Settings("emlog_"));
    FillColumn(m_dialog, "target", blog.target.Settings("typecho_"));
    auto* button = Find<QPushButton>(m_dialog, "convertButton");
    PaintRecorder recorder(Find<QProgressBar>(m_dialog, "progressBar"));
    DesktopServices::SetNextAnswers({MessageAnswer::Yes, MessageAnswer::Ok, MessageAnswer::No});
    QTest::mouseClick(button, Qt::LeftButton);

    // The next run takes the fields as they are now, and starts again from 0.
    Find<QLineEdit>(m_dialog, "targetDatabase")
        ->setText(QString::fromStdString(secondTarget.Name()));
    Find<QLineEdit>(m_dialog, "targetPrefix")->setText(QStringLiteral("blog_"));
    recorder.painted.clear();
    DesktopServices::SetNextAnswers({MessageAnswer::Yes, MessageAnswer::Ok, MessageAnswer::No});
    QTest::mouseClick(button, Qt::LeftButton);

    QCOMPARE(recorder.painted, (std::vector<int>{0, 10, 20, 30, 50, 60, 80, 90, 100}));
    QCOMPARE(DesktopServices::Shown().size(), std::size_t(6));
    QCOMPARE(blog.target.Scalar("SELECT count(*) FROM typecho_contents"), std::string("1"));
    QCOMPARE(secondTarget.Scalar("SELECT group_concat(title) FROM blog_contents"),
             std::string("你好 Qt"));
    QCOMPARE(Find<QLineEdit>(m_dialog, "sourceDatabase")->text(),
             QString::fromStdString(blog.source.Name()));
}

void ConversionThroughTheButtonTests::authorsSettingsAndAttachmentsArriveThroughTheButton()
{
    Blog blog;
    blog.source.Execute(R"SQL(
INSERT INTO emlog_user (uid, username, password, nickname, role, email) VALUES
  (1, 'founder', '$P$Bf', '站长', 'admin', 'f@example.org'), (2, 'lin', '$P$Bl', '林', 'writer', 'lin@example.org');
INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias, author) VALUES (2, '林的文章', 3, 'y', '', 'lin', 2);
INSERT INTO emlog_attachment (aid, blogid, filename, filesize, filepath, addtime, mimetype) VALUES
  (1, 2, 'a.png', 5, '../content/uploadfile/202401/a.png', 4, 'image/png');
INSERT INTO emlog_options (option_name, option_value) VALUES ('blogname', '桌面 & 博客'), ('timezone', '8')
)SQL");
    FillColumn(m_dialog, "source", blog.source.Settings("emlog_"));
    FillColumn(m_dialog, "target", blog.target.Settings("typecho_"));
    DesktopServices::SetNextAnswers({MessageAnswer::Yes, MessageAnswer::Ok, MessageAnswer::No});

    QTest::mouseClick(Find<QPushButton>(m_dialog, "convertButton"), Qt::LeftButton);

    // Every row written; the rest of the message names the backup of the target's old rows.
    const std::string& done = DesktopServices::Shown()[1].text;
    QVERIFY2(done.rfind("转换完成。\n", 0) == 0 && done.find("未能写入") == std::string::npos,
             done.c_str());
    QCOMPARE(blog.target.Scalar("SELECT group_concat(concat(uid, ':', name, ':', screenName) "
                                "ORDER BY uid) FROM typecho_users"),
             std::string("1:admin:admin,2:lin:林"));
    QCOMPARE(blog.target.Scalar("SELECT group_concat(concat(cid, ':', type, ':', authorId, ':', "
                                "parent) ORDER BY cid) FROM typecho_contents"),
             std::string("1:post:1:0,2:post:2:0,3:attachment:2:2"));
    QCOMPARE(blog.target.Scalar("SELECT value FROM typecho_options WHERE name = 'title'"),
             std::string("桌面 &amp; 博客"));
}

void ConversionThroughTheButtonTests::noToTheQuestionLeavesTheTargetAsItWas()
{
    Blog blog;
    FillColumn(m_dialog, "source", blog.source.Settings("emlog_"));
    FillColumn(m_dialog, "target", blog.target.Settings("typecho_"));
    const std::string before =
        blog.target.Scalar("SELECT group_concat(concat(cid, ' ', title)) FROM typecho_contents");
    DesktopServices::SetNextAnswers({MessageAnswer::No, MessageAnswer::Ok});

    QTest::mouseClick(Find<QPushButton>(m_dialog, "convertButton"), Qt::LeftButton);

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
    FillColumn(m_dialog, "source", blog.source.Settings("emlog_"));
    FillColumn(m_dialog, "target", blog.target.Settings("typecho_"));
    Find<QLineEdit>(m_dialog, "targetPort")->setText(QStringLiteral("99999"));
    const std::string before = blog.target.Scalar("SELECT count(*) FROM typecho_contents");
    DesktopServices::SetNextAnswers({MessageAnswer::Ok});

    QTest::mouseClick(Find<QPushButton>(m_dialog, "convertButton"), Qt::LeftButton);

    const auto& shown = DesktopServices::Shown();
    QCOMPARE(shown.size(), std::size_t(1));
    QCOMPARE(shown[0].text,
             std::string("Typecho的端口“99999”无效：端口必须是0到65535之间的数字（0表示默认端口）。"
                         "没有连接任何数据库。"));
    QCOMPARE(blog.target.Scalar("SELECT count(*) FROM typecho_contents"), before);
}
