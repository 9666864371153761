/*
 * Builds the modal window that shows a finished check and offers another one. The outcome and
 * report come in as ready text and are only displayed; the folder field is the one value the user
 * can change. The dialog does no checking itself: its result code tells the caller whether to
 * check again, and SiteRoot() supplies the folder for it.
 */
#include "VerifyDlg.h"

#include "UiTexts.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace text = larchway::ui::text;

// The child widgets and layouts belong to the dialog through Qt's parent ownership, so none is
// deleted by hand. Both texts and the folder are converted from UTF-8.
CVerifyDlg::CVerifyDlg(const std::string& outcome, const std::string& report,
                       const std::string& siteRoot, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("verifyDialog"));
    setWindowTitle(QString::fromUtf8(text::kVerifyCaption));
    setModal(true);

    auto* message = new QLabel(QString::fromStdString(outcome), this);
    message->setObjectName(QStringLiteral("verifyOutcome"));
    // Without this, QLabel would guess the format, and text that looks like HTML could be rendered
    // as markup.
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // The groups' table lines up in a fixed-width font.
    auto* table = new QPlainTextEdit(QString::fromStdString(report), this);
    table->setObjectName(QStringLiteral("verifyReport"));
    table->setReadOnly(true);
    // Wrapped lines would break the columns; long ones scroll sideways instead.
    table->setLineWrapMode(QPlainTextEdit::NoWrap);
    table->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    const QFontMetrics metrics(table->font());
    table->setMinimumSize(metrics.horizontalAdvance(QLatin1Char('0')) * 90,
                          metrics.lineSpacing() * 18);

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(QString::fromUtf8(text::kSiteRootLabel), this));
    siteRoot_ = new QLineEdit(QString::fromStdString(siteRoot), this);
    siteRoot_->setObjectName(QStringLiteral("verifySiteRoot"));
    folderRow->addWidget(siteRoot_, 1);
    auto* browse = new QPushButton(QString::fromUtf8(text::kBrowse), this);
    browse->setObjectName(QStringLiteral("verifySiteRootBrowse"));
    // Push buttons in a dialog are auto-default otherwise, and Enter could then open the folder
    // chooser.
    browse->setAutoDefault(false);
    folderRow->addWidget(browse);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString chosen =
            QFileDialog::getExistingDirectory(this, QString(), siteRoot_->text());
        // A cancelled chooser returns an empty string, so the typed folder is kept.
        if (!chosen.isEmpty())
            siteRoot_->setText(chosen);
    });

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* again =
        buttons->addButton(QString::fromUtf8(text::kVerifyAgain), QDialogButtonBox::AcceptRole);
    again->setObjectName(QStringLiteral("verifyAgain"));
    again->setAutoDefault(false);
    QPushButton* close =
        buttons->addButton(QString::fromUtf8(text::kClose), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("verifyClose"));
    // Enter, even from the folder field, closes the window rather than starting another check.
    close->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(message);
    layout->addWidget(table, 1);
    layout->addLayout(folderRow);
    layout->addWidget(buttons);
}

std::string CVerifyDlg::SiteRoot() const
{
    // Surrounding spaces are dropped, so a field of blanks counts as empty.
    return siteRoot_->text().trimmed().toStdString();
}
