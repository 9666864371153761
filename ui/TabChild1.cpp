#include "TabChild1.h"

#include "AdvancedDlg.h"
#include "CliMain.h"
#include "CliPage.h"
#include "DesktopServices.h"
#include "PortText.h"
#include "RedirectDlg.h"
#include "RedirectFile.h"
#include "Summary.h"
#include "ThreadedPage.h"
#include "UiTexts.h"
#include "engine/ClientThread.h"
#include "engine/DefaultSettings.h"
#include "engine/Messages.h"
#include "engine/Milestones.h"
#include "engine/TextFormat.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSettings>
#include <QVBoxLayout>
#include <chrono>

namespace text = larchway::ui::text;
using larchway::MessageAnswer;
using larchway::MessageButtons;
using larchway::ui::DesktopServices;

CTabChild1::CTabChild1(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("conversionPage"));

    // The two buttons that start a run stand between the columns, the dry run under the run.
    auto* startButtons = new QVBoxLayout;
    m_convert = Button(text::kConvertButton, "convertButton");
    m_dryRun = Button(text::kDryRunButton, "dryRunButton");
    startButtons->addStretch(1);
    startButtons->addWidget(m_convert);
    startButtons->addWidget(m_dryRun);
    // The check of a completed run ("校验") goes here, under the dry run.
    startButtons->addStretch(1);

    auto* columns = new QHBoxLayout;
    m_sourceGroup = BuildColumn(m_source, text::kSourceGroup, "source");
    m_targetGroup = BuildColumn(m_target, text::kTargetGroup, "target");
    columns->addWidget(m_sourceGroup, 1);
    columns->addLayout(startButtons);
    columns->addWidget(m_targetGroup, 1);

    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(new QLabel(QString::fromUtf8(text::kProgressLabel), this));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progressBar"));
    m_progress->setTextVisible(true);
    progressRow->addWidget(m_progress, 1);
    m_stop = Button(text::kStopButton, "stopButton");
    progressRow->addWidget(m_stop);

    m_progressText = new QLabel(QString::fromUtf8(text::kProgressIdle), this);
    m_progressText->setObjectName(QStringLiteral("progressText"));
    m_progressText->setTextFormat(Qt::PlainText);

    auto* commands = new QHBoxLayout;
    m_advanced = Button(text::kAdvancedButton, "advancedButton");
    m_defaults = Button(text::kDefaultsButton, "defaultsButton");
    m_saveRedirects = Button(text::kSaveRedirectsButton, "saveRedirectsButton");
    commands->addWidget(m_advanced);
    commands->addWidget(m_defaults);
    commands->addStretch(1);
    commands->addWidget(m_saveRedirects);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(progressRow);
    layout->addWidget(m_progressText);
    layout->addLayout(commands);

    // Down the source column, down the target column, then the buttons.
    const QList<QWidget*> order = {m_source.host,
                                   m_source.port,
                                   m_source.user,
                                   m_source.password,
                                   m_source.database,
                                   m_source.tablePrefix,
                                   m_source.charset,
                                   m_target.host,
                                   m_target.port,
                                   m_target.user,
                                   m_target.password,
                                   m_target.database,
                                   m_target.tablePrefix,
                                   m_target.charset,
                                   m_convert,
                                   m_dryRun,
                                   m_stop,
                                   m_advanced,
                                   m_defaults,
                                   m_saveRedirects};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(m_convert, &QPushButton::clicked, this, &CTabChild1::OnConvert);
    connect(m_dryRun, &QPushButton::clicked, this, &CTabChild1::OnDryRun);
    connect(m_stop, &QPushButton::clicked, this, &CTabChild1::OnStop);
    connect(m_advanced, &QPushButton::clicked, this, &CTabChild1::OnAdvanced);
    connect(m_defaults, &QPushButton::clicked, this, &CTabChild1::OnDefaults);
    connect(m_saveRedirects, &QPushButton::clicked, this, &CTabChild1::OnSaveRedirects);
    OnInitDialog();
}

CTabChild1::~CTabChild1()
{
    if (m_run.valid()) {
        // The window goes while a run holds it: stop the run, answer its questions with No
        // and wait, so that the log is closed and the connections released.
        m_cancel = true;
        if (m_threadedPage)
            m_threadedPage->Detach();
        while (m_run.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
            QCoreApplication::sendPostedEvents(this);
        m_run.get();
    }
    SaveFields();
}

QPushButton* CTabChild1::Button(const char* caption, const char* name)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), this);
    button->setObjectName(QString::fromUtf8(name));
    button->setAutoDefault(false);
    return button;
}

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

void CTabChild1::ShowColumn(Column& column, const larchway::ui::ColumnFields& fields)
{
    column.host->setText(QString::fromStdString(fields.host));
    column.port->setText(QString::fromStdString(fields.port));
    column.user->setText(QString::fromStdString(fields.user));
    column.database->setText(QString::fromStdString(fields.database));
    column.tablePrefix->setText(QString::fromStdString(fields.tablePrefix));
    const int charset = column.charset->findText(QString::fromStdString(fields.charset));
    column.charset->setCurrentIndex(charset >= 0 ? charset : 0);
}

void CTabChild1::ShowFields(const larchway::ui::FormFields& fields)
{
    ShowColumn(m_source, fields.source);
    ShowColumn(m_target, fields.target);
    m_advancedSettings = fields.advanced;
    m_redirectsFormat = fields.redirectsFormat;
    m_targetUrlRewrite = fields.targetUrlRewrite;
}

larchway::ui::ColumnFields CTabChild1::ColumnOf(const Column& column)
{
    return {column.host->text().toStdString(),        column.port->text().toStdString(),
            column.user->text().toStdString(),        column.database->text().toStdString(),
            column.tablePrefix->text().toStdString(), column.charset->currentText().toStdString()};
}

larchway::ui::FormFields CTabChild1::Fields() const
{
    larchway::ui::FormFields fields;
    fields.source = ColumnOf(m_source);
    fields.target = ColumnOf(m_target);
    fields.advanced = m_advancedSettings;
    fields.redirectsFormat = m_redirectsFormat;
    fields.targetUrlRewrite = m_targetUrlRewrite;
    return fields;
}

void CTabChild1::SaveFields() const
{
    QSettings settings;
    larchway::ui::SaveFormFields(settings, Fields());
}

void CTabChild1::OnInitDialog()
{
    QSettings settings;
    ShowFields(larchway::ui::LoadFormFields(settings, larchway::ui::DefaultFormFields()));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_stop->setEnabled(false);
    // The rules follow what a run wrote: there are none before a completed run.
    m_saveRedirects->setEnabled(false);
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
    larchway::ConnectionSettings settings = ReadColumn(m_source);
    larchway::ui::ApplySide(m_advancedSettings.source, settings);
    return settings;
}

larchway::ConnectionSettings CTabChild1::ReadTargetSettings()
{
    larchway::ConnectionSettings settings = ReadColumn(m_target);
    larchway::ui::ApplySide(m_advancedSettings.target, settings);
    return settings;
}

void CTabChild1::ShowStep(const QString& line)
{
    m_progressText->setText(line);
}

void CTabChild1::ProgressSink(int position)
{
    m_milestone = position;
    m_progress->setValue(position);
    if (!m_cancel)
        ShowStep(QString::fromUtf8(larchway::cli::MilestoneText(position)));
}

namespace {

/// The milestone after \a position (engine/Milestones.h), or kDone.
int NextMilestone(int position)
{
    for (const int milestone :
         {larchway::kConnectingSource, larchway::kCategoriesRead, larchway::kTagsRead,
          larchway::kSourceRead, larchway::kCategoriesWritten, larchway::kPostsWritten,
          larchway::kTagsWritten})
        if (milestone > position)
            return milestone;
    return larchway::kDone;
}

} // namespace

void CTabChild1::ShowProgressDetail(const larchway::ProgressDetail& detail)
{
    // Between the milestone reached and the one the step leads to, as far as its rows go; a
    // table written ahead of its own step (a post's category link) never passes the next
    // milestone, and the bar never moves back.
    const int next = NextMilestone(m_milestone);
    const int towards = std::min(detail.position, next);
    if (detail.total > 0 && towards > m_milestone) {
        const double share = static_cast<double>(std::min(detail.done, detail.total)) /
                             static_cast<double>(detail.total);
        const int value = m_milestone + static_cast<int>(share * (towards - m_milestone));
        if (value > m_progress->value())
            m_progress->setValue(value);
    }
    if (m_cancel)
        return;
    if (detail.table.empty() || detail.total == 0)
        ShowStep(QString::fromStdString(detail.step));
    else
        ShowStep(QString::fromStdString(larchway::FormatText(
            text::kProgressTable, {detail.step, detail.table, std::to_string(detail.done),
                                   std::to_string(detail.total)})));
}

MessageAnswer CTabChild1::MessageBox(const std::string& text, const std::string& caption,
                                     MessageButtons buttons)
{
    if (IsConverting()) {
        // The run's ending: shown with its counts once the run is over.
        if (buttons == MessageButtons::Ok) {
            m_heldMessages.push_back(text);
            return MessageAnswer::Ok;
        }
        // The closing question: asked when the run is over, and only when the log holds
        // rows that did not reach the target.
        if (buttons == MessageButtons::YesNo && text == larchway::message::kAskViewLog) {
            m_logOffered = true;
            return MessageAnswer::No;
        }
    }
    return DesktopServices::ShowMessage(window(), text, caption, buttons);
}

void CTabChild1::OpenWithDesktop(const std::string& path)
{
    DesktopServices::OpenWithDesktop(path);
}

void CTabChild1::LockForm(bool locked)
{
    for (QWidget* widget : {m_sourceGroup, m_targetGroup, static_cast<QWidget*>(m_convert),
                            static_cast<QWidget*>(m_dryRun), static_cast<QWidget*>(m_advanced),
                            static_cast<QWidget*>(m_defaults)})
        widget->setEnabled(!locked);
    if (locked)
        m_saveRedirects->setEnabled(false);
    m_stop->setEnabled(locked && m_converting);
}

void CTabChild1::RunInBackground(std::function<void()> work, std::function<void()> done)
{
    m_afterRun = std::move(done);
    LockForm(true);
    // The run's connections belong to a thread the client library knows; its last act is to
    // tell the window, after every call it queued there.
    m_run = larchway::StartClientThread([this, work = std::move(work)] {
        work();
        QMetaObject::invokeMethod(
            this, [this] { OnWorkDone(); }, Qt::QueuedConnection);
    });
}

void CTabChild1::OnWorkDone()
{
    m_run.get();
    std::function<void()> after = std::move(m_afterRun);
    m_afterRun = nullptr;
    after();
}

void CTabChild1::OnConvert()
{
    StartRun(false);
}

void CTabChild1::OnDryRun()
{
    StartRun(true);
}

void CTabChild1::StartRun(bool dryRun)
{
    // One run at a time: a click queued before the form locked starts nothing.
    if (IsRunning())
        return;
    SaveFields();
    m_runOptions = larchway::ui::RunOptionsFor(m_advancedSettings);
    m_runOptions.dryRun = dryRun;
    m_runOptions.cancel = &m_cancel;
    m_cancel = false;
    m_outcome = larchway::RunOutcome();
    m_heldMessages.clear();
    m_logOffered = false;
    m_milestone = 0;
    m_progress->setValue(0);
    m_converting = true;
    m_threadedPage = std::make_unique<ThreadedPage>(*this, *this);
    RunInBackground([this] { m_outcome = larchway::RunConversion(*m_threadedPage, m_runOptions); },
                    [this] { OnRunEnded(); });
}

void CTabChild1::OnStop()
{
    if (!IsConverting() || m_cancel)
        return;
    m_cancel = true;
    m_stop->setEnabled(false);
    ShowStep(QString::fromUtf8(text::kStopping));
}

void CTabChild1::OnRunEnded()
{
    m_threadedPage.reset();
    // Nothing left to stop while the ending shows.
    m_stop->setEnabled(false);
    const bool stopped = m_cancel;
    const std::string prefix = m_target.tablePrefix->text().toStdString();
    for (std::size_t i = 0; i < m_heldMessages.size(); ++i) {
        std::string message = m_heldMessages[i];
        std::string details;
        // The last message is the run's ending: it gets the counts and what comes next.
        if (i + 1 == m_heldMessages.size()) {
            if (m_outcome.plan)
                details = larchway::cli::FormatPlan(*m_outcome.plan, prefix);
            else if (m_outcome.reachedTarget &&
                     m_outcome.ending != larchway::RunEnding::TargetIncomplete)
                details = larchway::cli::FormatSummary(m_outcome, prefix) +
                          larchway::cli::NarrowTableLines(m_outcome.narrowTables);
            if (!m_runOptions.dryRun && m_outcome.ending == larchway::RunEnding::Completed)
                message += std::string("\n\n") + text::kNextSteps;
        }
        DesktopServices::ShowMessage(window(), message, std::string(), MessageButtons::Ok, details);
    }
    if (m_logOffered && m_outcome.report.RowsNotWritten() > 0 &&
        DesktopServices::ShowMessage(window(), larchway::message::kAskViewLog,
                                     larchway::message::kAskViewLogCaption,
                                     MessageButtons::YesNo) == MessageAnswer::Yes)
        OpenWithDesktop(m_outcome.logPath);

    m_converting = false;
    LockForm(false);
    m_saveRedirects->setEnabled(!m_runOptions.dryRun &&
                                m_outcome.ending == larchway::RunEnding::Completed);
    if (stopped)
        ShowStep(
            QString::fromStdString(m_heldMessages.empty() ? std::string() : m_heldMessages.back()));
    emit RunFinished();
}

void CTabChild1::OnAdvanced()
{
    CAdvancedDlg dialog(m_advancedSettings, window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    SetAdvancedSettings(dialog.Settings());
}

void CTabChild1::SetAdvancedSettings(const larchway::ui::AdvancedSettings& settings)
{
    m_advancedSettings = settings;
    SaveFields();
}

void CTabChild1::OnDefaults()
{
    if (DesktopServices::ShowMessage(window(), text::kAskDefaults, std::string(),
                                     MessageButtons::YesNoDefaultNo) != MessageAnswer::Yes)
        return;
    QSettings settings;
    larchway::ui::ForgetFormFields(settings);
    ShowFields(larchway::ui::DefaultFormFields());
    m_source.password->clear();
    m_target.password->clear();
}

void CTabChild1::OnSaveRedirects()
{
    if (IsRunning())
        return;
    CRedirectDlg choice(m_redirectsFormat, m_targetUrlRewrite, window());
    if (choice.exec() != QDialog::Accepted)
        return;
    m_redirectsFormat = choice.Format();
    m_targetUrlRewrite = choice.UrlRewrite();
    SaveFields();
    const std::string path = DesktopServices::AskSavePath(
        window(), text::kRedirectsCaption, text::kRedirectsFileName, text::kRedirectsFileFilter);
    if (path.empty())
        return;

    struct Job
    {
        larchway::ConnectionSettings source, target;
        std::string format;
        bool urlRewrite = false;
        unsigned int timeout = 0;
        std::string path;
        larchway::ui::RedirectFileResult result;
    };
    auto job = std::make_shared<Job>();
    job->source = ReadSourceSettings();
    job->target = ReadTargetSettings();
    job->format = m_redirectsFormat;
    job->urlRewrite = m_targetUrlRewrite;
    job->timeout = m_advancedSettings.connectTimeoutSeconds;
    job->path = path;
    ShowStep(QString());
    RunInBackground(
        [job] {
            job->result = larchway::ui::SaveRedirectFile(job->source, job->target, job->format,
                                                         job->urlRewrite, job->timeout, job->path);
        },
        [this, job] {
            DesktopServices::ShowMessage(window(), job->result.message, std::string(),
                                         MessageButtons::Ok, job->result.leftOut);
            LockForm(false);
            m_saveRedirects->setEnabled(true);
            emit RunFinished();
        });
}
