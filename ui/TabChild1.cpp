#include "TabChild1.h"

#include "DesktopServices.h"
#include "PortText.h"
#include "UiTexts.h"
#include "engine/ConversionRun.h"
#include "engine/DefaultSettings.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace text = larchway::ui::text;

CTabChild1::CTabChild1(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("conversionPage"));

    auto* columns = new QHBoxLayout;
    columns->addWidget(BuildColumn(m_source, text::kSourceGroup, "source"), 1);

    m_convert = new QPushButton(QString::fromUtf8(text::kConvertButton), this);
    m_convert->setObjectName(QStringLiteral("convertButton"));
    m_convert->setAutoDefault(false);
    columns->addWidget(m_convert, 0, Qt::AlignVCenter);
    columns->addWidget(BuildColumn(m_target, text::kTargetGroup, "target"), 1);

    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(new QLabel(QString::fromUtf8(text::kProgressLabel), this));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progressBar"));
    m_progress->setTextVisible(false);
    progressRow->addWidget(m_progress, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(progressRow);

    // Down the source column, down the target column, then the button.
    const QList<QWidget*> order = {m_source.host,        m_source.port,     m_source.user,
                                   m_source.password,    m_source.database, m_source.tablePrefix,
                                   m_source.charset,     m_target.host,     m_target.port,
                                   m_target.user,        m_target.password, m_target.database,
                                   m_target.tablePrefix, m_target.charset,  m_convert};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(m_convert, &QPushButton::clicked, this, &CTabChild1::OnConvert);
    OnInitDialog();
}

CTabChild1::~CTabChild1() = default;

QWidget* CTabChild1::BuildColumn(Column& column, const char* title, const char* objectPrefix)
{
    auto* group = new QGroupBox(QString::fromUtf8(title), this);
    group->setObjectName(QString::fromUtf8(objectPrefix) + QStringLiteral("Group"));
    // Seven evenly spread rows, as tall as the group.
    auto* form = new QGridLayout(group);
    form->setColumnStretch(2, 1);

    auto edit = [&](const char* name) {
        auto* field = new QLineEdit(group);
        field->setObjectName(QString::fromUtf8(objectPrefix) + QString::fromUtf8(name));
        field->setMinimumWidth(140);
        return field;
    };
    column.host = edit("Host");
    // Dotted IPv4 as the classic form took it, and also a host name or an IPv6 address.
    column.host->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[A-Za-z0-9.:\\-_]{0,253}")), column.host));
    column.port = edit("Port");
    column.user = edit("User");
    column.password = edit("Password");
    column.password->setEchoMode(QLineEdit::Password);
    column.database = edit("Database");
    column.tablePrefix = edit("Prefix");
    column.charset = new QComboBox(group);
    column.charset->setObjectName(QString::fromUtf8(objectPrefix) + QStringLiteral("Charset"));
    column.charset->setEditable(false);
    // The one character set offered is the defaults' own.
    column.charset->addItem(QString::fromStdString(larchway::DefaultSourceSettings().charset));

    const std::pair<const char*, QWidget*> rows[] = {
        {text::kHostLabel, column.host},         {text::kPortLabel, column.port},
        {text::kUserLabel, column.user},         {text::kPasswordLabel, column.password},
        {text::kDatabaseLabel, column.database}, {text::kPrefixLabel, column.tablePrefix},
        {text::kCharsetLabel, column.charset}};
    int row = 0;
    for (const auto& [label, field] : rows) {
        auto* caption = new QLabel(QString::fromUtf8(label), group);
        caption->setBuddy(field);
        form->addWidget(caption, row, 0);
        form->addWidget(field, row, 1, Qt::AlignLeft);
        form->setRowStretch(row, 1);
        ++row;
    }
    return group;
}

void CTabChild1::SetDefaults(Column& column, const larchway::ConnectionSettings& defaults)
{
    column.host->setText(QString::fromStdString(defaults.host));
    column.port->setText(QString::number(defaults.port));
    column.user->setText(QString::fromStdString(defaults.user));
    column.password->setText(QString::fromStdString(defaults.password));
    column.database->setText(QString::fromStdString(defaults.database));
    column.tablePrefix->setText(QString::fromStdString(defaults.tablePrefix));
    column.charset->setCurrentIndex(
        column.charset->findText(QString::fromStdString(defaults.charset)));
}

void CTabChild1::OnInitDialog()
{
    SetDefaults(m_source, larchway::DefaultSourceSettings());
    SetDefaults(m_target, larchway::DefaultTargetSettings());
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
}

larchway::ConnectionSettings CTabChild1::ReadColumn(const Column& column)
{
    larchway::ConnectionSettings settings;
    settings.host = column.host->text().toStdString();
    settings.port = larchway::ui::DialogFieldToInt(column.port->text().toStdString());
    settings.user = column.user->text().toStdString();
    settings.password = column.password->text().toStdString();
    settings.database = column.database->text().toStdString();
    settings.tablePrefix = column.tablePrefix->text().toStdString();
    settings.charset = column.charset->currentText().toStdString();
    return settings;
}

larchway::ConnectionSettings CTabChild1::ReadSourceSettings()
{
    return ReadColumn(m_source);
}

larchway::ConnectionSettings CTabChild1::ReadTargetSettings()
{
    return ReadColumn(m_target);
}

void CTabChild1::ProgressSink(int position)
{
    // The run holds the thread, so paint now rather than when the event loop comes back.
    m_progress->setValue(position);
    m_progress->repaint();
}

larchway::MessageAnswer CTabChild1::MessageBox(const std::string& text, const std::string& caption,
                                               larchway::MessageButtons buttons)
{
    return larchway::ui::DesktopServices::ShowMessage(this, text, caption, buttons);
}

void CTabChild1::OpenWithDesktop(const std::string& path)
{
    larchway::ui::DesktopServices::OpenWithDesktop(path);
}

void CTabChild1::OnConvert()
{
    // A message box of a run spins an event loop; a click queued before it must not start
    // a second run inside the first.
    if (m_running)
        return;
    m_running = true;
    // The run's defaults: the batched road, a backup, a log beside the program.
    larchway::RunConversion(*this);
    m_running = false;
    emit RunFinished();
}
