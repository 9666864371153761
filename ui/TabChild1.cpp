#include "TabChild1.h"

#include "AdvancedDlg.h"
#include "CliMain.h"
#include "CliPage.h"
#include "DesktopServices.h"
#include "DumpRoad.h"
#include "FixedSidesPage.h"
#include "PortText.h"
#include "RedirectDlg.h"
#include "RedirectFile.h"
#include "Summary.h"
#include "ThreadedPage.h"
#include "UiTexts.h"
#include "VerifyDlg.h"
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
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSettings>
#include <QVBoxLayout>
#include <chrono>
#include <sstream>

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
    // The check of a completed run, under the dry run.
    m_verify = Button(text::kVerifyButton, "verifyButton");
    startButtons->addWidget(m_verify);
    startButtons->addStretch(1);

    auto* columns = new QHBoxLayout;
    m_sourceGroup = BuildColumn(m_source, text::kSourceGroup, "source", true);
    m_targetGroup = BuildColumn(m_target, text::kTargetGroup, "target", false);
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
    const QList<QWidget*> order = {m_source.server,
                                   m_source.file,
                                   m_source.filePath,
                                   m_source.browse,
                                   m_source.host,
                                   m_source.port,
                                   m_source.user,
                                   m_source.password,
                                   m_source.database,
                                   m_source.tablePrefix,
                                   m_source.charset,
                                   m_target.server,
                                   m_target.file,
                                   m_target.filePath,
                                   m_target.browse,
                                   m_target.host,
                                   m_target.port,
                                   m_target.user,
                                   m_target.password,
                                   m_target.database,
                                   m_target.tablePrefix,
                                   m_target.charset,
                                   m_convert,
                                   m_dryRun,
                                   m_verify,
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
    connect(m_verify, &QPushButton::clicked, this, &CTabChild1::OnVerify);
    for (Column* column : {&m_source, &m_target}) {
        const bool readsFile = column == &m_source;
        connect(column->file, &QRadioButton::toggled, this, [this, column] {
            ShowSideChoice(*column);
            UpdateVerifyButton();
        });
        connect(column->browse, &QPushButton::clicked, this,
                [this, column, readsFile] { OnBrowse(*column, readsFile); });
        for (QLineEdit* field : {column->host, column->database, column->filePath})
            connect(field, &QLineEdit::textChanged, this, [this] { UpdateVerifyButton(); });
    }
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

QWidget* CTabChild1::BuildColumn(Column& column, const char* title, const char* objectPrefix,
                                 bool readsFile)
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

    // Server or file: a file side reads an Emlog backup or writes a SQL file to import.
    column.server = new QRadioButton(QString::fromUtf8(text::kServerChoice), group);
    column.server->setObjectName(QString::fromUtf8(objectPrefix) + QStringLiteral("Server"));
    column.file = new QRadioButton(QString::fromUtf8(text::kFileChoice), group);
    column.file->setObjectName(QString::fromUtf8(objectPrefix) + QStringLiteral("File"));
    column.server->setChecked(true);
    auto* choice = new QWidget(group);
    // As tall as its buttons, like the fields: the rows share the group's height evenly.
    choice->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* choiceRow = new QHBoxLayout(choice);
    choiceRow->setContentsMargins(0, 0, 0, 0);
    choiceRow->addWidget(column.server);
    choiceRow->addWidget(column.file);
    choiceRow->addStretch(1);
    form->addWidget(choice, 0, 0, 1, 3);
    form->setRowStretch(0, 1);
    int row = 1;

    column.filePath = edit("FilePath");
    column.browse = new QPushButton(QString::fromUtf8(text::kBrowse), group);
    column.browse->setObjectName(QString::fromUtf8(objectPrefix) + QStringLiteral("FileBrowse"));
    column.browse->setAutoDefault(false);
    auto* fileCaption = new QLabel(
        QString::fromUtf8(readsFile ? text::kSourceFileLabel : text::kTargetFileLabel), group);
    fileCaption->setBuddy(column.filePath);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(column.filePath, 1);
    fileRow->addWidget(column.browse);
    form->addWidget(fileCaption, row, 0);
    form->addLayout(fileRow, row, 1, 1, 2);
    form->setRowStretch(row, 1);
    ++row;

    const std::pair<const char*, QWidget*> rows[] = {
        {text::kHostLabel, column.host},         {text::kPortLabel, column.port},
        {text::kUserLabel, column.user},         {text::kPasswordLabel, column.password},
        {text::kDatabaseLabel, column.database}, {text::kPrefixLabel, column.tablePrefix},
        {text::kCharsetLabel, column.charset}};
    for (const auto& [label, field] : rows) {
        auto* caption = new QLabel(QString::fromUtf8(label), group);
        caption->setBuddy(field);
        form->addWidget(caption, row, 0);
        form->addWidget(field, row, 1, Qt::AlignLeft);
        form->setRowStretch(row, 1);
        ++row;
    }
    ShowSideChoice(column);
    return group;
}

void CTabChild1::ShowSideChoice(Column& column)
{
    const bool file = column.file->isChecked();
    for (QLineEdit* field :
         {column.host, column.port, column.user, column.password, column.database})
        field->setEnabled(!file);
    column.filePath->setEnabled(file);
    column.browse->setEnabled(file);
}

void CTabChild1::OnBrowse(Column& column, bool readsFile)
{
    const std::string current = column.filePath->text().toStdString();
    const std::string path =
        readsFile ? DesktopServices::AskOpenPath(window(), text::kSourceFileCaption, current,
                                                 text::kSourceFileFilter)
                  : DesktopServices::AskSavePath(window(), text::kTargetFileCaption,
                                                 current.empty() ? text::kTargetFileName : current,
                                                 text::kTargetFileFilter);
    if (!path.empty())
        column.filePath->setText(QString::fromStdString(path));
}

bool CTabChild1::SidesFilledIn() const
{
    for (const Column* column : {&m_source, &m_target}) {
        const bool filled =
            column->file->isChecked()
                ? !column->filePath->text().trimmed().isEmpty()
                : !column->host->text().isEmpty() && !column->database->text().isEmpty();
        if (!filled)
            return false;
    }
    return true;
}

void CTabChild1::UpdateVerifyButton()
{
    m_verify->setEnabled(!IsRunning() && (m_lastRunCompleted || SidesFilledIn()));
}

void CTabChild1::UpdateRedirectsButton()
{
    // The rules are read from both blogs' databases: a file side has none left to read.
    m_saveRedirects->setEnabled(m_lastRunCompleted && !m_source.file->isChecked() &&
                                !m_target.file->isChecked());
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
    column.filePath->setText(QString::fromStdString(fields.file));
    (fields.fromFile ? column.file : column.server)->setChecked(true);
    ShowSideChoice(column);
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
    larchway::ui::ColumnFields fields;
    fields.host = column.host->text().toStdString();
    fields.port = column.port->text().toStdString();
    fields.user = column.user->text().toStdString();
    fields.database = column.database->text().toStdString();
    fields.tablePrefix = column.tablePrefix->text().toStdString();
    fields.charset = column.charset->currentText().toStdString();
    fields.fromFile = column.file->isChecked();
    fields.file = column.filePath->text().trimmed().toStdString();
    return fields;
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
    UpdateVerifyButton();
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
    // Between the milestone reached and the one the step leads to, as far as its rows go. The
    // details are merged on their way here and may arrive ahead of the milestone before them,
    // so the bar never passes the next milestone, and never moves back.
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
    if (locked) {
        m_saveRedirects->setEnabled(false);
        m_verify->setEnabled(false);
    } else {
        UpdateVerifyButton();
    }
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
    auto options = std::make_shared<larchway::cli::CliOptions>(FileRoadOptions(dryRun));
    const bool noSourceFile = m_source.file->isChecked() && options->sourceDumpPath.empty();
    if (noSourceFile || (m_target.file->isChecked() && options->targetDumpPath.empty())) {
        DesktopServices::ShowMessage(
            window(),
            larchway::FormatText(text::kNoFileChosen,
                                 {noSourceFile ? text::kSourceGroup : text::kTargetGroup}),
            std::string(), MessageButtons::Ok);
        return;
    }
    m_lastRunCompleted = false;
    m_fileRoadFailure.clear();
    m_fileRoadText.clear();
    const bool fileRoad = larchway::cli::DumpRoad::Wanted(*options);
    m_progress->setValue(0);
    m_converting = true;
    m_threadedPage = std::make_unique<ThreadedPage>(*this, *this);
    RunInBackground(
        [this, options, fileRoad] {
            // Its private server stops when the work ends, whatever the ending: also when the
            // window goes during the run, since the window waits for this thread.
            larchway::cli::DumpRoad road(text::kSourcePrefixPlace);
            FixedSidesPage page(*m_threadedPage);
            if (fileRoad) {
                std::ostringstream said;
                if (road.Prepare(*options, said, &m_cancel) >= 0) {
                    m_fileRoadFailure = said.str();
                    return;
                }
                if (!options->sourceDumpPath.empty())
                    page.SetSource(options->source);
                // A target file changes nothing of the user's until it is imported: no
                // question before the run replaces its tables.
                if (!options->targetDumpPath.empty()) {
                    page.SetTarget(options->target);
                    m_runOptions.assumeYes = true;
                }
                m_runOptions.backup = options->backup;
            }
            m_outcome = larchway::RunConversion(page, m_runOptions);
            if (fileRoad) {
                std::ostringstream said;
                // A file that could not be written is the run's ending, not a completion.
                if (road.Finish(*options, m_outcome, said, larchway::cli::kExitCompleted) ==
                    larchway::cli::kExitCompleted)
                    m_fileRoadText = said.str();
                else
                    m_fileRoadFailure = said.str();
            }
        },
        [this] { OnRunEnded(); });
    if (fileRoad)
        ShowStep(QString::fromUtf8(text::kPreparingFiles));
}

larchway::cli::CliOptions CTabChild1::FileRoadOptions(bool dryRun)
{
    larchway::cli::CliOptions options;
    options.source = ReadSourceSettings();
    options.target = ReadTargetSettings();
    options.quiet = true;
    options.dryRun = dryRun;
    options.backup = m_advancedSettings.backup;
    if (m_source.file->isChecked()) {
        options.sourceDumpPath = m_source.filePath->text().trimmed().toStdString();
        // An empty prefix is looked for in the file.
        options.sourcePrefixGiven = !options.source.tablePrefix.empty();
    }
    if (m_target.file->isChecked())
        options.targetDumpPath = m_target.filePath->text().trimmed().toStdString();
    return options;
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
    // The file sides could not be readied: nothing was converted.
    if (!m_fileRoadFailure.empty()) {
        std::string reason = m_fileRoadFailure;
        while (!reason.empty() && reason.back() == '\n')
            reason.pop_back();
        m_heldMessages.push_back(reason);
    }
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
            if (m_outcome.verification)
                details += "\n" + larchway::cli::FormatVerifyReport(*m_outcome.verification);
            // The target file's lines: where it is and how to import it.
            if (!m_fileRoadText.empty())
                message += "\n\n" + m_fileRoadText.substr(0, m_fileRoadText.size() - 1);
            if (!m_runOptions.dryRun && m_outcome.ending == larchway::RunEnding::Completed &&
                m_fileRoadFailure.empty())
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
    m_lastRunCompleted = !m_runOptions.dryRun && m_fileRoadFailure.empty() &&
                         m_outcome.ending == larchway::RunEnding::Completed;
    LockForm(false);
    UpdateRedirectsButton();
    if (stopped)
        ShowStep(
            QString::fromStdString(m_heldMessages.empty() ? std::string() : m_heldMessages.back()));
    emit RunFinished();
}

void CTabChild1::OnVerify()
{
    if (IsRunning())
        return;
    if (m_target.file->isChecked()) {
        DesktopServices::ShowMessage(window(), text::kNoCheckOfAFile, std::string(),
                                     MessageButtons::Ok);
        return;
    }
    SaveFields();
    StartVerify();
}

void CTabChild1::StartVerify()
{
    struct Job
    {
        larchway::cli::CliOptions sides;
        larchway::VerifyOptions options;
        std::string logPath;
        std::string logProblem; ///< why the log could not be opened
        std::string fileRoadFailure;
        larchway::VerifyReport report;
    };
    auto job = std::make_shared<Job>();
    job->sides = FileRoadOptions(false);
    if (m_source.file->isChecked() && job->sides.sourceDumpPath.empty()) {
        DesktopServices::ShowMessage(
            window(), larchway::FormatText(text::kNoFileChosen, {text::kSourceGroup}),
            std::string(), MessageButtons::Ok);
        return;
    }
    job->options.siteRoot = m_advancedSettings.siteRoot;
    job->options.urlRewrites = m_advancedSettings.urlRewrites;
    job->options.connectTimeoutSeconds = m_advancedSettings.connectTimeoutSeconds;
    job->logPath = larchway::ui::VerifyLogPathFor(m_advancedSettings);
    m_cancel = false;
    m_threadedPage = std::make_unique<ThreadedPage>(*this, *this);
    ShowStep(QString::fromUtf8(text::kVerifying));
    RunInBackground(
        [this, job] {
            larchway::cli::DumpRoad road(
                text::kSourcePrefixPlace); // a source file's server stops when the check ends
            FixedSidesPage page(*m_threadedPage);
            page.SetSource(job->sides.source);
            page.SetTarget(job->sides.target);
            if (larchway::cli::DumpRoad::Wanted(job->sides)) {
                std::ostringstream said;
                if (road.Prepare(job->sides, said, &m_cancel) >= 0) {
                    job->fileRoadFailure = said.str();
                    return;
                }
                page.SetSource(job->sides.source);
            }
            // The check changes nothing, so a log that cannot be opened costs only its lines.
            if (const larchway::Outcome<> opened = m_logFile.Open(job->logPath); !opened) {
                job->logProblem = opened.Error();
                job->logPath.clear();
            }
            job->report = larchway::VerifyMove(page, job->options);
            m_logFile.Close();
        },
        [this, job] {
            m_threadedPage.reset();
            LockForm(false);
            UpdateRedirectsButton();
            std::string outcome;
            std::string details;
            if (!job->fileRoadFailure.empty())
                outcome = job->fileRoadFailure;
            else if (job->report.ending != larchway::VerifyEnding::Verified)
                outcome = larchway::FormatText(text::kVerifyFailed, {job->report.error});
            else {
                outcome = job->report.Differing() == 0
                              ? std::string(text::kVerifyAllMatch)
                              : larchway::FormatText(text::kVerifyDiffering,
                                                     {std::to_string(job->report.Differing())});
                details = larchway::cli::FormatVerifyReport(job->report);
            }
            if (!job->logPath.empty())
                outcome += "\n" + larchway::FormatText(text::kVerifyLogLine, {job->logPath});
            else if (!job->logProblem.empty())
                outcome +=
                    "\n" + larchway::FormatText(text::kVerifyLogNotOpened,
                                                {larchway::ui::VerifyLogPathFor(m_advancedSettings),
                                                 job->logProblem});
            ShowStep(QString::fromStdString(outcome.substr(0, outcome.find('\n'))));
            emit RunFinished();
            // The window is going: no report to read.
            if (!window()->isVisible())
                return;
            CVerifyDlg dialog(outcome, details, m_advancedSettings.siteRoot, window());
            if (dialog.exec() != QDialog::Accepted)
                return;
            m_advancedSettings.siteRoot = dialog.SiteRoot();
            SaveFields();
            StartVerify();
        });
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
