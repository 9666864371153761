#include "LarchwayDlg.h"
#include "PortText.h"
#include "UiTests.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>

void FormTests::init()
{
    m_dialog = OpenMainWindow();
    QVERIFY(m_dialog);
}

void FormTests::cleanup()
{
    delete m_dialog;
    m_dialog = nullptr;
}

void FormTests::defaultsAreSetWhenThePageIsCreated()
{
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
        auto* edit = Find<QLineEdit>(m_dialog, field.name);
        QVERIFY2(edit, field.name);
        QCOMPARE(edit->text(), QString::fromUtf8(field.text));
    }
    for (const char* name : {"sourceCharset", "targetCharset"}) {
        auto* charset = Find<QComboBox>(m_dialog, name);
        QVERIFY(charset);
        QCOMPARE(charset->count(), 1);
        QCOMPARE(charset->currentText(), QStringLiteral("UTF8"));
        QVERIFY(!charset->isEditable());
    }
    auto* progress = Find<QProgressBar>(m_dialog, "progressBar");
    QCOMPARE(progress->minimum(), 0);
    QCOMPARE(progress->maximum(), 100);
    QCOMPARE(progress->value(), 0);
}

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
    QTest::newRow("too large") << "2147483648" << 0;
    QTest::newRow("smallest") << "-2147483648" << int(INT32_MIN);
}

void FormTests::portTextIsReadLikeTheClassicDialogField()
{
    QFETCH(QString, text);
    QFETCH(int, port);
    QCOMPARE(larchway::ui::DialogFieldToInt(text.toStdString()), port);
}

void FormTests::portFieldReachesTheSettings()
{
    Find<QLineEdit>(m_dialog, "sourcePort")->setText(QStringLiteral("letters"));
    Find<QLineEdit>(m_dialog, "targetPort")->setText(QStringLiteral("-1"));
    QCOMPARE(m_dialog->ConversionPage().ReadSourceSettings().port, 0);
    QCOMPARE(m_dialog->ConversionPage().ReadTargetSettings().port, -1);
}

void FormTests::passwordsAreMaskedAndReachTheRun()
{
    for (const char* name : {"sourcePassword", "targetPassword"}) {
        auto* password = Find<QLineEdit>(m_dialog, name);
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        password->setFocus();
        QTest::keyClicks(password, QStringLiteral("s3cret'"));
        QVERIFY(password->displayText() != QStringLiteral("s3cret'"));
    }
    QCOMPARE(m_dialog->ConversionPage().ReadSourceSettings().password, std::string("s3cret'"));
    QCOMPARE(m_dialog->ConversionPage().ReadTargetSettings().password, std::string("s3cret'"));
}

void FormTests::fieldsAreReadWhenTheRunAsks()
{
    Find<QLineEdit>(m_dialog, "sourceHost")->setText(QStringLiteral("db.example.org"));
    Find<QLineEdit>(m_dialog, "sourceUser")->setText(QStringLiteral("blog"));
    Find<QLineEdit>(m_dialog, "sourceDatabase")->setText(QStringLiteral("old_blog"));
    Find<QLineEdit>(m_dialog, "sourcePrefix")->clear();
    Find<QLineEdit>(m_dialog, "targetDatabase")->setText(QStringLiteral("新博客"));

    const larchway::ConnectionSettings source = m_dialog->ConversionPage().ReadSourceSettings();
    QCOMPARE(source.host, std::string("db.example.org"));
    QCOMPARE(source.port, 3306);
    QCOMPARE(source.user, std::string("blog"));
    QCOMPARE(source.database, std::string("old_blog"));
    QCOMPARE(source.tablePrefix, std::string());
    QCOMPARE(source.charset, std::string("UTF8"));
    const larchway::ConnectionSettings target = m_dialog->ConversionPage().ReadTargetSettings();
    QCOMPARE(target.database, std::string("新博客"));
    QCOMPARE(target.tablePrefix, std::string("typecho_"));
}
