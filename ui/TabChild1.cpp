/*
 * Runs the conversion form: it shows and keeps the operator's fields, starts the long jobs and
 * presents their results. A conversion, a check and the writing of redirect rules take the same
 * path: the input is gathered on the window's thread, RunInBackground locks the form and starts
 * the work on another thread, and a queued OnWorkDone brings the finishing step back to the
 * window's thread. The buttons follow from the state of the current job and from
 * lastRunCompleted_, while cancel_ carries a stop request to the work. One job runs at a time, and
 * RunFinished tells the owner that it has ended.
 */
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
#include "engine/base/TextFormat.h"
#include "engine/connect/ClientThread.h"
#include "engine/model/DefaultSettings.h"
#include "engine/model/Messages.h"
#include "engine/model/Milestones.h"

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
    convert_ = Button(text::kConvertButton, "convertButton");
    dryRun_ = Button(text::kDryRunButton, "dryRunButton");
    startButtons->addStretch(1);
    startButtons->addWidget(convert_);
    startButtons->addWidget(dryRun_);
    // The check of a completed run, under the dry run.
    verify_ = Button(text::kVerifyButton, "verifyButton");
    startButtons->addWidget(verify_);
    startButtons->addStretch(1);

    auto* columns = new QHBoxLayout;
    sourceGroup_ = BuildColumn(source_, text::kSourceGroup, "source", true);
    targetGroup_ = BuildColumn(target_, text::kTargetGroup, "target", false);
    columns->addWidget(sourceGroup_, 1);
    columns->addLayout(startButtons);
    columns->addWidget(targetGroup_, 1);

    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(new QLabel(QString::fromUtf8(text::kProgressLabel), this));
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("progressBar"));
    progress_->setTextVisible(true);
    progressRow->addWidget(progress_, 1);
    stop_ = Button(text::kStopButton, "stopButton");
    progressRow->addWidget(stop_);

    progressText_ = new QLabel(QString::fromUtf8(text::kProgressIdle), this);
    progressText_->setObjectName(QStringLiteral("progressText"));
    progressText_->setTextFormat(Qt::PlainText);

    auto* commands = new QHBoxLayout;
    advanced_ = Button(text::kAdvancedButton, "advancedButton");
    defaults_ = Button(text::kDefaultsButton, "defaultsButton");
    saveRedirects_ = Button(text::kSaveRedirectsButton, "saveRedirectsButton");
    commands->addWidget(advanced_);
    commands->addWidget(defaults_);
    commands->addStretch(1);
    commands->addWidget(saveRedirects_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(progressRow);
    layout->addWidget(progressText_);
    layout->addLayout(commands);

    // Down the source column, down the target column, then the buttons.
    const QList<QWidget*> order = {source_.server,
                                   source_.file,
                                   source_.filePath,
                                   source_.browse,
                                   source_.host,
                                   source_.port,
                                   source_.user,
                                   source_.password,
                                   source_.database,
                                   source_.tablePrefix,
                                   source_.charset,
                                   target_.server,
                                   target_.file,
                                   target_.filePath,
                                   target_.browse,
                                   target_.host,
                                   target_.port,
                                   target_.user,
                                   target_.password,
                                   target_.database,
                                   target_.tablePrefix,
                                   target_.charset,
                                   convert_,
                                   dryRun_,
                                   verify_,
                                   stop_,
                                   advanced_,
                                   defaults_,
                                   saveRedirects_};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(convert_, &QPushButton::clicked, this, &CTabChild1::OnConvert);
    connect(dryRun_, &QPushButton::clicked, this, &CTabChild1::OnDryRun);
    connect(stop_, &QPushButton::clicked, this, &CTabChild1::OnStop);
    connect(advanced_, &QPushButton::clicked, this, &CTabChild1::OnAdvanced);
    connect(defaults_, &QPushButton::clicked, this, &CTabChild1::OnDefaults);
    connect(saveRedirects_, &QPushButton::clicked, this, &CTabChild1::OnSaveRedirects);
    connect(verify_, &QPushButton::clicked, this, &CTabChild1::OnVerify);
    // The lambdas keep the address of source_ or target_, both members that live as long as the
    // page. toggled fires when the file button is checked and also when it is unchecked, so the
    // server button needs no connection of its own.
    for (Column* column : {&source_, &target_}) {
        const bool readsFile = column == &source_;
        connect(column->file, &QRadioButton::toggled, this, [this, column] {
            ShowSideChoice(*column);
            UpdateVerifyButton();
        });
        connect(column->browse, &QPushButton::clicked, this,
                [this, column, readsFile] { OnBrowse(*column, readsFile); });
        for (QLineEdit* field : {column->host, column->database, column->filePath})
            connect(field, &QLineEdit::textChanged, this, [this] { UpdateVerifyButton(); });
    }
    // Comes after the connections, so that loading the kept fields already goes through the slots
    // that enable and disable the controls.
    OnInitDialog();
}

CTabChild1::~CTabChild1()
{
    if (run_.valid()) {
        // The window goes while a run holds it: stop the run, answer its questions with No
        // and wait, so that the log is closed and the connections released.
        cancel_ = true;
        if (threadedPage_)
            threadedPage_->Detach();
        while (run_.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
            QCoreApplication::sendPostedEvents(this);
        run_.get();
    }
    // Saved here as well as at the start of a job, so fields typed without running anything are
    // kept. The widgets can still be read because Qt deletes the children after this body.
    SaveFields();
}

// In a QDialog a push button is auto-default unless told otherwise, and Enter in a field could
// then press one, which here might start a conversion. With the property off, a button reacts to a
// click or to a key pressed while it has the focus.
QPushButton* CTabChild1::Button(const char* caption, const char* name)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), this);
    button->setObjectName(QString::fromUtf8(name));
    button->setAutoDefault(false);
    return button;
}

// Fills the column's pointers and returns the group that owns the widgets through Qt's parent
// chain. Row 0 holds the server-or-file choice, row 1 the file path and rows 2 to 8 the seven
// labelled fields. Object names are the prefix plus a suffix, so "source" and "Host" give
// sourceHost; readsFile changes just the caption of the file row.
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

// Prefix and character set stay enabled for a file side; an empty source prefix there means that
// it has to be looked for in the file. Disabled fields keep their text, so switching back to the
// server brings the earlier entries back.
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

// A file side counts as filled in when its path holds more than blanks, so "  " does not; a server
// side needs a host and a database. Port and user are not looked at, so a side that passes here
// may still fail to connect.
bool CTabChild1::SidesFilledIn() const
{
    for (const Column* column : {&source_, &target_}) {
        const bool filled =
            column->file->isChecked()
                ? !column->filePath->text().trimmed().isEmpty()
                : !column->host->text().isEmpty() && !column->database->text().isEmpty();
        if (!filled)
            return false;
    }
    return true;
}

// The check is offered after a completed run, or as soon as both sides are filled in, so an
// earlier move can be checked without converting again. Edits of the host, database and file
// fields lead here, and so does LockForm when a job ends.
void CTabChild1::UpdateVerifyButton()
{
    verify_->setEnabled(!IsRunning() && (lastRunCompleted_ || SidesFilledIn()));
}

void CTabChild1::UpdateRedirectsButton()
{
    // The rules are read from both blogs' databases: a file side has none left to read.
    saveRedirects_->setEnabled(lastRunCompleted_ && !source_.file->isChecked() &&
                               !target_.file->isChecked());
}

// Leaves the password alone, as ColumnFields carries none. A kept character set that the list does
// not offer makes findText return -1 and falls back to entry 0. ShowSideChoice is called directly
// because setChecked emits no signal when the loaded choice is the one already shown.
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

// The reverse of Fields(). The advanced settings, the redirect format and the URL rewrite choice
// have no widget on the page, so they live in members between loading and saving. A field added to
// FormFields needs a line in both methods, or it does not survive a load followed by a save.
void CTabChild1::ShowFields(const larchway::ui::FormFields& fields)
{
    ShowColumn(source_, fields.source);
    ShowColumn(target_, fields.target);
    advancedSettings_ = fields.advanced;
    redirectsFormat_ = fields.redirectsFormat;
    targetUrlRewrite_ = fields.targetUrlRewrite;
}

// The port stays text here, so a half-typed or invalid entry comes back as it was typed;
// ReadColumn turns it into a number for a job. The file path is trimmed, in line with the test in
// SidesFilledIn.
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
    fields.source = ColumnOf(source_);
    fields.target = ColumnOf(target_);
    fields.advanced = advancedSettings_;
    fields.redirectsFormat = redirectsFormat_;
    fields.targetUrlRewrite = targetUrlRewrite_;
    return fields;
}

// A QSettings built without arguments uses the organisation and application names that
// CLarchwayApp's constructor sets, so the application object has to be set up before the form is
// loaded or saved.
void CTabChild1::SaveFields() const
{
    QSettings settings;
    larchway::ui::SaveFormFields(settings, Fields());
}

void CTabChild1::OnInitDialog()
{
    QSettings settings;
    ShowFields(larchway::ui::LoadFormFields(settings, larchway::ui::DefaultFormFields()));
    progress_->setRange(0, 100);
    progress_->setValue(0);
    stop_->setEnabled(false);
    // The rules follow what a run wrote: there are none before a completed run.
    saveRedirects_->setEnabled(false);
    UpdateVerifyButton();
}

// Unlike ColumnOf this includes the password, as its result is for a job and not for storage. The
// port goes through DialogFieldToInt, so " 3306 " gives 3306, while "3306x" or an empty field
// gives 0.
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

// The advanced settings of the side are applied after the column is read, so where ApplySide sets
// a value that the column also filled, the advanced one stands.
larchway::ConnectionSettings CTabChild1::ReadSourceSettings()
{
    larchway::ConnectionSettings settings = ReadColumn(source_);
    larchway::ui::ApplySide(advancedSettings_.source, settings);
    return settings;
}

larchway::ConnectionSettings CTabChild1::ReadTargetSettings()
{
    larchway::ConnectionSettings settings = ReadColumn(target_);
    larchway::ui::ApplySide(advancedSettings_.target, settings);
    return settings;
}

void CTabChild1::ShowStep(const QString& line)
{
    progressText_->setText(line);
}

// Remembers the milestone as the starting point from which ShowProgressDetail fills in the rows
// that follow. After a stop the bar still moves, but the text stays on the line that OnStop put
// there.
void CTabChild1::ProgressSink(int position)
{
    milestone_ = position;
    progress_->setValue(position);
    if (!cancel_)
        ShowStep(QString::fromUtf8(larchway::cli::MilestoneText(position)));
}

namespace {

/// The milestone after \a position (engine/model/Milestones.h), or kDone.
int NextMilestone(int position)
{
    // The list has to stay in ascending order, because the first entry beyond the position is
    // returned. From kTagsWritten on, no entry is left and kDone is the answer.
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
    const int next = NextMilestone(milestone_);
    const int towards = std::min(detail.position, next);
    if (detail.total > 0 && towards > milestone_) {
        // If the milestone were 20 and the step led to 40, 50 of 200 rows would give a share of
        // 0.25 and put the bar at 20 + 5 = 25. Capping done at total holds the share at 1 when
        // more rows arrive than were counted. A total of 0 does not get here, so nothing is
        // divided by zero.
        const double share = static_cast<double>(std::min(detail.done, detail.total)) /
                             static_cast<double>(detail.total);
        const int value = milestone_ + static_cast<int>(share * (towards - milestone_));
        if (value > progress_->value())
            progress_->setValue(value);
    }
    if (cancel_)
        return;
    if (detail.table.empty() || detail.total == 0)
        ShowStep(QString::fromStdString(detail.step));
    else
        ShowStep(QString::fromStdString(larchway::FormatText(
            text::kProgressTable, {detail.step, detail.table, std::to_string(detail.done),
                                   std::to_string(detail.total)})));
}

// During a conversion two kinds of box are answered at once without being shown, and OnRunEnded
// brings them up later. Other questions are shown straight away, since their answer decides how
// the run goes on. The log question is recognised by its text, so it has to be passed with exactly
// that constant or it would appear in the middle of the run.
MessageAnswer CTabChild1::MessageBox(const std::string& text, const std::string& caption,
                                     MessageButtons buttons)
{
    if (IsConverting()) {
        // The run's ending: shown with its counts once the run is over.
        if (buttons == MessageButtons::Ok) {
            heldMessages_.push_back(text);
            return MessageAnswer::Ok;
        }
        // The closing question: asked when the run is over, and only when the log holds
        // rows that did not reach the target.
        if (buttons == MessageButtons::YesNo && text == larchway::message::kAskViewLog) {
            logOffered_ = true;
            return MessageAnswer::No;
        }
    }
    return DesktopServices::ShowMessage(window(), text, caption, buttons);
}

void CTabChild1::OpenWithDesktop(const std::string& path)
{
    DesktopServices::OpenWithDesktop(path);
}

// Unlocking does not bring back saveRedirects_, because whether rules can be read depends on the
// job that ended; the finishing steps decide that themselves. Stop is enabled for a conversion
// alone, so converting_ has to be set before this is called with true: a check or a redirect job
// offers no stop on the page.
void CTabChild1::LockForm(bool locked)
{
    for (QWidget* widget : {sourceGroup_, targetGroup_, static_cast<QWidget*>(convert_),
                            static_cast<QWidget*>(dryRun_), static_cast<QWidget*>(advanced_),
                            static_cast<QWidget*>(defaults_)})
        widget->setEnabled(!locked);
    if (locked) {
        saveRedirects_->setEnabled(false);
        verify_->setEnabled(false);
    } else {
        UpdateVerifyButton();
    }
    stop_->setEnabled(locked && converting_);
}

// No job may be running when this is called, since run_ and afterRun_ hold one at a time. The work
// runs on the other thread and must not touch widgets. The finishing step runs on the window's
// thread after the work has returned, so results left in members or in a shared Job can be read
// there without a lock.
void CTabChild1::RunInBackground(std::function<void()> work, std::function<void()> done)
{
    afterRun_ = std::move(done);
    LockForm(true);
    // The run's connections belong to a thread the client library knows; its last act is to
    // tell the window, after every call it queued there.
    run_ = larchway::StartClientThread([this, work = std::move(work)] {
        work();
        QMetaObject::invokeMethod(
            this, [this] { OnWorkDone(); }, Qt::QueuedConnection);
    });
}

void CTabChild1::OnWorkDone()
{
    run_.get();
    // The callback is moved out before it runs, because it may start the next job: the check's
    // callback can call StartVerify again, which assigns afterRun_ and would otherwise destroy the
    // function being executed. By then get() has already emptied run_, so the new job can take its
    // place.
    std::function<void()> after = std::move(afterRun_);
    afterRun_ = nullptr;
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
    runOptions_ = larchway::ui::RunOptionsFor(advancedSettings_);
    runOptions_.dryRun = dryRun;
    // The run gets a pointer to the member, so a stop set later on the window's thread reaches it.
    // The flag is cleared next, or an earlier stop would still stand when the new run begins.
    runOptions_.cancel = &cancel_;
    cancel_ = false;
    outcome_ = larchway::RunOutcome();
    heldMessages_.clear();
    logOffered_ = false;
    milestone_ = 0;
    // Shared because the worker goes on using the options after this method has returned.
    auto options = std::make_shared<larchway::cli::CliOptions>(FileRoadOptions(dryRun));
    // A missing path ends the attempt before the form is locked and before lastRunCompleted_ is
    // cleared, so an earlier completed run keeps its standing. When both files are missing, the
    // message names the source.
    const bool noSourceFile = source_.file->isChecked() && options->sourceDumpPath.empty();
    if (noSourceFile || (target_.file->isChecked() && options->targetDumpPath.empty())) {
        DesktopServices::ShowMessage(
            window(),
            larchway::FormatText(text::kNoFileChosen,
                                 {noSourceFile ? text::kSourceGroup : text::kTargetGroup}),
            std::string(), MessageButtons::Ok);
        return;
    }
    lastRunCompleted_ = false;
    fileRoadFailure_.clear();
    fileRoadText_.clear();
    const bool fileRoad = larchway::cli::DumpRoad::Wanted(*options);
    progress_->setValue(0);
    converting_ = true;
    // Has to outlive the work, which reaches the page through it; that is why it is released in
    // the finishing step and not when this method ends.
    threadedPage_ = std::make_unique<ThreadedPage>(*this, *this);
    RunInBackground(
        [this, options, fileRoad] {
            // Its private server stops when the work ends, whatever the ending: also when the
            // window goes during the run, since the window waits for this thread.
            larchway::cli::DumpRoad road(text::kSourcePrefixPlace);
            FixedSidesPage page(*threadedPage_);
            if (fileRoad) {
                std::ostringstream said;
                // A result of 0 or more ends the work here, and what Prepare said becomes the
                // reason. RunConversion is then skipped, so outcome_ keeps the fresh value set
                // above and OnRunEnded shows that reason as the ending.
                if (road.Prepare(*options, said, &cancel_) >= 0) {
                    fileRoadFailure_ = said.str();
                    return;
                }
                // Read after Prepare, so the run gets the side as Prepare left it and not as the
                // form held it.
                if (!options->sourceDumpPath.empty())
                    page.SetSource(options->source);
                // A target file changes nothing of the user's until it is imported: no
                // question before the run replaces its tables.
                if (!options->targetDumpPath.empty()) {
                    page.SetTarget(options->target);
                    runOptions_.assumeYes = true;
                }
                runOptions_.backup = options->backup;
            }
            outcome_ = larchway::RunConversion(page, runOptions_);
            // Finish is given the outcome whatever the ending was. Its text goes to one of two
            // places: fileRoadText_ is added to the ending message, while a fileRoadFailure_ with
            // text in it makes OnRunEnded count the run as not completed.
            if (fileRoad) {
                std::ostringstream said;
                // A file that could not be written is the run's ending, not a completion.
                if (road.Finish(*options, outcome_, said, larchway::cli::kExitCompleted) ==
                    larchway::cli::kExitCompleted)
                    fileRoadText_ = said.str();
                else
                    fileRoadFailure_ = said.str();
            }
        },
        [this] { OnRunEnded(); });
    if (fileRoad)
        ShowStep(QString::fromUtf8(text::kPreparingFiles));
}

// A conversion and a check both read the form through this method. An empty dump path stands for a
// server side, so a file side whose path is blank after trimming has to be caught by the caller,
// as StartRun does for both sides and StartVerify for the source.
larchway::cli::CliOptions CTabChild1::FileRoadOptions(bool dryRun)
{
    larchway::cli::CliOptions options;
    options.source = ReadSourceSettings();
    options.target = ReadTargetSettings();
    options.quiet = true;
    options.dryRun = dryRun;
    options.backup = advancedSettings_.backup;
    if (source_.file->isChecked()) {
        options.sourceDumpPath = source_.filePath->text().trimmed().toStdString();
        // An empty prefix is looked for in the file.
        options.sourcePrefixGiven = !options.source.tablePrefix.empty();
    }
    if (target_.file->isChecked())
        options.targetDumpPath = target_.filePath->text().trimmed().toStdString();
    return options;
}

// Sets the flag and returns; the run ends in its own time and reports through OnWorkDone. A second
// call changes nothing. CLarchwayDlg::reject calls this too, when the operator agrees to stop a
// run by closing the window.
void CTabChild1::OnStop()
{
    if (!IsConverting() || cancel_)
        return;
    cancel_ = true;
    stop_->setEnabled(false);
    ShowStep(QString::fromUtf8(text::kStopping));
}

void CTabChild1::OnRunEnded()
{
    threadedPage_.reset();
    // Nothing left to stop while the ending shows.
    stop_->setEnabled(false);
    const bool stopped = cancel_;
    // The form has been locked since the start, so the field still holds the prefix that the run
    // was started with.
    const std::string prefix = target_.tablePrefix->text().toStdString();
    // The file sides could not be readied: nothing was converted.
    if (!fileRoadFailure_.empty()) {
        std::string reason = fileRoadFailure_;
        while (!reason.empty() && reason.back() == '\n')
            reason.pop_back();
        // If Prepare failed, this is the reason the loop below shows as the ending. After a failed
        // Finish it follows the run's own messages and, being last, takes the counts and details
        // in their place.
        heldMessages_.push_back(reason);
    }
    for (std::size_t i = 0; i < heldMessages_.size(); ++i) {
        std::string message = heldMessages_[i];
        // A dry run's plan takes precedence over the summary of a real run. The summary needs a
        // run that reached the target and did not leave it incomplete, and a verification report
        // is added after either of them.
        std::string details;
        // The last message is the run's ending: it gets the counts and what comes next.
        if (i + 1 == heldMessages_.size()) {
            if (outcome_.plan)
                details = larchway::cli::FormatPlan(*outcome_.plan, prefix);
            else if (outcome_.reachedTarget &&
                     outcome_.ending != larchway::RunEnding::TargetIncomplete)
                details = larchway::cli::FormatSummary(outcome_, prefix) +
                          larchway::cli::NarrowTableLines(outcome_.narrowTables);
            if (outcome_.verification)
                details += "\n" + larchway::cli::FormatVerifyReport(*outcome_.verification);
            // The target file's lines: where it is and how to import it.
            if (!fileRoadText_.empty())
                message += "\n\n" + fileRoadText_.substr(0, fileRoadText_.size() - 1);
            if (!runOptions_.dryRun && outcome_.ending == larchway::RunEnding::Completed &&
                fileRoadFailure_.empty())
                message += std::string("\n\n") + text::kNextSteps;
        }
        DesktopServices::ShowMessage(window(), message, std::string(), MessageButtons::Ok, details);
    }
    if (logOffered_ && outcome_.report.RowsNotWritten() > 0 &&
        DesktopServices::ShowMessage(window(), larchway::message::kAskViewLog,
                                     larchway::message::kAskViewLogCaption,
                                     MessageButtons::YesNo) == MessageAnswer::Yes)
        OpenWithDesktop(outcome_.logPath);

    converting_ = false;
    // A dry run writes no posts for redirect rules to follow, so it does not count. Nor does an
    // ending of Completed when the target file failed afterwards: fileRoadFailure_ then holds the
    // reason, and the redirect button stays off.
    lastRunCompleted_ = !runOptions_.dryRun && fileRoadFailure_.empty() &&
                        outcome_.ending == larchway::RunEnding::Completed;
    LockForm(false);
    UpdateRedirectsButton();
    // The label still shows the stopping line, because ProgressSink and ShowProgressDetail leave
    // it alone once cancel_ is set. The last held message replaces it, or an empty text if none
    // was held.
    if (stopped)
        ShowStep(
            QString::fromStdString(heldMessages_.empty() ? std::string() : heldMessages_.back()));
    // Comes last because the receiver may close the window: CLarchwayDlg answers this signal with
    // the close it had put off until the run ended.
    emit RunFinished();
}

void CTabChild1::OnVerify()
{
    if (IsRunning())
        return;
    if (target_.file->isChecked()) {
        DesktopServices::ShowMessage(window(), text::kNoCheckOfAFile, std::string(),
                                     MessageButtons::Ok);
        return;
    }
    // The tests above concern a click on the button; StartVerify is separate because the report
    // dialog can start it again without them.
    SaveFields();
    StartVerify();
}

void CTabChild1::StartVerify()
{
    // Both closures hold this through a shared pointer: the worker fills it, and the finishing
    // step reads it once the work is over. The settings are copied in beforehand, so the worker
    // reads neither the form nor advancedSettings_.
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
    if (source_.file->isChecked() && job->sides.sourceDumpPath.empty()) {
        DesktopServices::ShowMessage(
            window(), larchway::FormatText(text::kNoFileChosen, {text::kSourceGroup}),
            std::string(), MessageButtons::Ok);
        return;
    }
    job->options.siteRoot = advancedSettings_.siteRoot;
    job->options.urlRewrites = advancedSettings_.urlRewrites;
    job->options.connectTimeoutSeconds = advancedSettings_.connectTimeoutSeconds;
    job->logPath = larchway::ui::VerifyLogPathFor(advancedSettings_);
    cancel_ = false;
    threadedPage_ = std::make_unique<ThreadedPage>(*this, *this);
    ShowStep(QString::fromUtf8(text::kVerifying));
    RunInBackground(
        [this, job] {
            larchway::cli::DumpRoad road(
                text::kSourcePrefixPlace); // a source file's server stops when the check ends
            FixedSidesPage page(*threadedPage_);
            // Both sides are fixed before the page is used; with a source file, the source is then
            // replaced by what Prepare left in the options.
            page.SetSource(job->sides.source);
            page.SetTarget(job->sides.target);
            if (larchway::cli::DumpRoad::Wanted(job->sides)) {
                std::ostringstream said;
                if (road.Prepare(job->sides, said, &cancel_) >= 0) {
                    job->fileRoadFailure = said.str();
                    return;
                }
                page.SetSource(job->sides.source);
            }
            // The check changes nothing, so a log that cannot be opened costs only its lines.
            if (!logFile_.Open(job->logPath, &job->logProblem))
                job->logPath.clear();
            job->report = larchway::VerifyMove(page, job->options);
            logFile_.Close();
        },
        [this, job] {
            threadedPage_.reset();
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
                                                {larchway::ui::VerifyLogPathFor(advancedSettings_),
                                                 job->logProblem});
            // The label takes the first line; without a line break, find gives npos and substr
            // returns the whole text.
            ShowStep(QString::fromStdString(outcome.substr(0, outcome.find('\n'))));
            emit RunFinished();
            // The window is going: no report to read.
            if (!window()->isVisible())
                return;
            CVerifyDlg dialog(outcome, details, advancedSettings_.siteRoot, window());
            // Accepting the dialog asks for another check with the site root entered there. The
            // root is saved first, and StartVerify builds a new Job, so nothing of the old report
            // is carried over.
            if (dialog.exec() != QDialog::Accepted)
                return;
            advancedSettings_.siteRoot = dialog.SiteRoot();
            SaveFields();
            StartVerify();
        });
}

void CTabChild1::OnAdvanced()
{
    CAdvancedDlg dialog(advancedSettings_, window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    SetAdvancedSettings(dialog.Settings());
}

void CTabChild1::SetAdvancedSettings(const larchway::ui::AdvancedSettings& settings)
{
    advancedSettings_ = settings;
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
    // ShowFields cannot reset the passwords, because FormFields carries none.
    source_.password->clear();
    target_.password->clear();
}

void CTabChild1::OnSaveRedirects()
{
    if (IsRunning())
        return;
    CRedirectDlg choice(redirectsFormat_, targetUrlRewrite_, window());
    if (choice.exec() != QDialog::Accepted)
        return;
    // The choice is kept before the path is asked for, so cancelling the file dialog still leaves
    // it as the preset for next time.
    redirectsFormat_ = choice.Format();
    targetUrlRewrite_ = choice.UrlRewrite();
    SaveFields();
    const std::string path = DesktopServices::AskSavePath(
        window(), text::kRedirectsCaption, text::kRedirectsFileName, text::kRedirectsFileFilter);
    if (path.empty())
        return;

    // The work captures just this object and not the page: the connection settings, passwords
    // included, are copied from the form first, and the result comes back in the same object.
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
    job->format = redirectsFormat_;
    job->urlRewrite = targetUrlRewrite_;
    job->timeout = advancedSettings_.connectTimeoutSeconds;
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
            // The message above is shown while the form is still locked. LockForm leaves the
            // redirect button off and no conversion has run in between, so the button is switched
            // on again by hand for a further file.
            LockForm(false);
            saveRedirects_->setEnabled(true);
            emit RunFinished();
        });
}
