/*
 * Edits a copy of the advanced settings in a modal dialog. The constructor fills the fields from
 * the settings passed in, and accept() reads them back into a fresh value that replaces settings_
 * only when the rewrite rules parse; Cancel leaves settings_ as it was. BuildSide() makes the same
 * group of fields for source and target, and ReadSide() is its reverse. The widgets belong to
 * their Qt parents, so the member pointers only refer to them.
 */
#include "AdvancedDlg.h"

#include "DesktopServices.h"
#include "UiTexts.h"
#include "engine/base/TextFormat.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace text = larchway::ui::text;
using larchway::ui::AdvancedSettings;
using larchway::ui::SideConnection;

namespace {

// Longer than any server takes to accept a connection, short enough to be a mistake above.
constexpr int kLongestTimeoutSeconds = 3600;

// Makes a line edit that already has its object name, which FileField() later extends to name the
// browse button.
QLineEdit* Edit(const QString& name, const std::string& value, QWidget* parent)
{
    auto* field = new QLineEdit(QString::fromStdString(value), parent);
    field->setObjectName(name);
    field->setMinimumWidth(260);
    return field;
}

} // namespace

CAdvancedDlg::CAdvancedDlg(const AdvancedSettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings)
{
    setObjectName(QStringLiteral("advancedDialog"));
    setWindowTitle(QString::fromUtf8(text::kAdvancedCaption));
    setModal(true);

    // Has no parent yet; the main layout adopts it at the end of the constructor.
    auto* run = new QFormLayout;
    rewrites_ = new QPlainTextEdit(
        QString::fromStdString(larchway::ui::RewriteRulesText(settings.urlRewrites)), this);
    rewrites_->setObjectName(QStringLiteral("rewriteRules"));
    rewrites_->setPlaceholderText(
        QStringLiteral("https://old.example.org/=https://new.example.org/"));
    // Room for four lines of text plus 12 pixels; a longer list of rules scrolls.
    rewrites_->setFixedHeight(rewrites_->fontMetrics().lineSpacing() * 4 + 12);
    run->addRow(QString::fromUtf8(text::kRewriteLabel), rewrites_);
    // The field starts as a child of the dialog, and FileField() then moves it into its row.
    logFolder_ = Edit(QStringLiteral("logFolder"), settings.logFolder, this);
    run->addRow(QString::fromUtf8(text::kLogFolderLabel), FileField(logFolder_, true));
    siteRoot_ = Edit(QStringLiteral("siteRoot"), settings.siteRoot, this);
    run->addRow(QString::fromUtf8(text::kSiteRootLabel), FileField(siteRoot_, true));
    timeout_ = new QSpinBox(this);
    timeout_->setObjectName(QStringLiteral("connectTimeout"));
    // The range has to be set before the value: a spin box clamps to its range, and the default
    // one ends at 99, so a setting of 120 would turn into 99. With this range 0 shows as 1 and
    // 7200 as 3600, and OK then stores the shown number.
    timeout_->setRange(1, kLongestTimeoutSeconds);
    timeout_->setSuffix(QString::fromUtf8(text::kSecondsSuffix));
    timeout_->setValue(static_cast<int>(settings.connectTimeoutSeconds));
    run->addRow(QString::fromUtf8(text::kTimeoutLabel), timeout_);
    backup_ = new QCheckBox(QString::fromUtf8(text::kBackupCheck), this);
    backup_->setObjectName(QStringLiteral("backupCheck"));
    backup_->setChecked(settings.backup);
    run->addRow(backup_);
    backupWarning_ = new QLabel(QString::fromUtf8(text::kBackupOffWarning), this);
    backupWarning_->setObjectName(QStringLiteral("backupWarning"));
    backupWarning_->setWordWrap(true);
    backupWarning_->setStyleSheet(QStringLiteral("color: #b00020;"));
    // toggled() fires only on a change, so the first state of the warning is set by hand.
    backupWarning_->setVisible(!settings.backup);
    run->addRow(backupWarning_);
    connect(backup_, &QCheckBox::toggled, backupWarning_,
            [this](bool on) { backupWarning_->setVisible(!on); });

    auto* sides = new QHBoxLayout;
    // Each call fills the SideFields it is given, which accept() later reads through ReadSide().
    sides->addWidget(BuildSide(source_, text::kSourceGroup, "source", settings.source));
    sides->addWidget(BuildSide(target_, text::kTargetGroup, "target", settings.target));

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok =
        buttons->addButton(QString::fromUtf8(text::kOk), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("advancedOk"));
    ok->setDefault(true);
    QPushButton* cancel =
        buttons->addButton(QString::fromUtf8(text::kCancel), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("advancedCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CAdvancedDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CAdvancedDlg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(run);
    layout->addLayout(sides);
    layout->addWidget(buttons);
}

// Puts a field and a browse button side by side in a new row widget and returns the row. The field
// must already have its parent and its object name: the row is created under that parent, and the
// button is named after the field, so "logFolder" gives "logFolderBrowse". With folder set the
// button picks a directory, otherwise an existing file.
QWidget* CAdvancedDlg::FileField(QLineEdit* field, bool folder)
{
    auto* row = new QWidget(field->parentWidget());
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The row takes the field over from its first parent, so field and button live and die
    // together.
    field->setParent(row);
    layout->addWidget(field, 1);
    auto* browse = new QPushButton(QString::fromUtf8(text::kBrowse), row);
    browse->setObjectName(field->objectName() + QStringLiteral("Browse"));
    // Push buttons in a dialog are auto-default, so a focused browse button would take the Enter
    // key; without that, Enter stays with OK.
    browse->setAutoDefault(false);
    layout->addWidget(browse);
    // The raw field pointer stays valid for the handler because the button sits in the same row as
    // the field.
    connect(browse, &QPushButton::clicked, this, [this, field, folder] {
        const QString chosen =
            folder ? QFileDialog::getExistingDirectory(this, QString(), field->text())
                   : QFileDialog::getOpenFileName(this, QString(), field->text());
        // Cancelling the file dialog gives an empty string, which must not wipe the path already
        // typed.
        if (!chosen.isEmpty())
            field->setText(chosen);
    });
    return row;
}

// Builds one side's group box and stores its widgets in fields, starting from the values in side.
// The prefix keeps the object names of the two sides apart: "source" gives "sourceConnection",
// "sourceSocket" and "sourceTlsCa", and through FileField() also "sourceTlsCaBrowse".
QWidget* CAdvancedDlg::BuildSide(SideFields& fields, const char* title, const char* objectPrefix,
                                 const SideConnection& side)
{
    auto* group = new QGroupBox(QString::fromUtf8(title), this);
    group->setObjectName(QString::fromUtf8(objectPrefix) + QStringLiteral("Connection"));
    auto* form = new QFormLayout(group);
    const QString prefix = QString::fromUtf8(objectPrefix);
    fields.socket = Edit(prefix + QStringLiteral("Socket"), side.socket, group);
    form->addRow(QString::fromUtf8(text::kSocketLabel), fields.socket);
    fields.tls = new QCheckBox(QString::fromUtf8(text::kTlsCheck), group);
    fields.tls->setObjectName(prefix + QStringLiteral("Tls"));
    fields.tls->setChecked(side.tls);
    form->addRow(fields.tls);
    fields.tlsCa = Edit(prefix + QStringLiteral("TlsCa"), side.tlsCa, group);
    form->addRow(QString::fromUtf8(text::kTlsCaLabel), FileField(fields.tlsCa, false));
    fields.defaultsFile = Edit(prefix + QStringLiteral("DefaultsFile"), side.defaultsFile, group);
    form->addRow(QString::fromUtf8(text::kOptionFileLabel), FileField(fields.defaultsFile, false));
    return group;
}

// Reads the widgets that BuildSide() stored, so it must run after it. Spaces around the texts are
// trimmed, and a field of blanks reads as empty.
SideConnection CAdvancedDlg::ReadSide(const SideFields& fields)
{
    SideConnection side;
    side.socket = fields.socket->text().trimmed().toStdString();
    side.tls = fields.tls->isChecked();
    side.tlsCa = fields.tlsCa->text().trimmed().toStdString();
    side.defaultsFile = fields.defaultsFile->text().trimmed().toStdString();
    return side;
}

// Overrides QDialog::accept() so that OK first has to get past the rewrite rules. All values go
// into a local object, and settings_ changes only once everything is read. A field added to
// AdvancedSettings must be read here as well, or OK would reset it to its default.
void CAdvancedDlg::accept()
{
    AdvancedSettings settings;
    std::size_t badLine = 0;
    std::string badText;
    if (!larchway::ui::ParseRewriteRules(rewrites_->toPlainText().toStdString(),
                                         settings.urlRewrites, badLine, badText)) {
        // The line number counts from 1, and the empty caption makes the box show the program's
        // name.
        larchway::ui::DesktopServices::ShowMessage(
            this, larchway::FormatText(text::kBadRewriteRule, {std::to_string(badLine), badText}),
            std::string(), larchway::MessageButtons::Ok);
        rewrites_->setFocus();
        // Returning without QDialog::accept() keeps the dialog open with everything the user
        // typed.
        return;
    }
    settings.logFolder = logFolder_->text().trimmed().toStdString();
    settings.siteRoot = siteRoot_->text().trimmed().toStdString();
    settings.backup = backup_->isChecked();
    settings.connectTimeoutSeconds = static_cast<unsigned int>(timeout_->value());
    settings.source = ReadSide(source_);
    settings.target = ReadSide(target_);
    settings_ = std::move(settings);
    QDialog::accept();
}
