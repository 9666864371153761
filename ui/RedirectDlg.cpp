/*
 * Builds a small modal dialog with two server choices and a checkbox, and hands the answers back
 * as values. The constructor sets the controls from the caller's earlier choice; after exec()
 * returns Accepted, the caller reads Format() and UrlRewrite(), which look at the controls
 * directly. CTabChild1::OnSaveRedirects uses it this way and keeps its own settings when the
 * dialog is cancelled.
 */
#include "RedirectDlg.h"

#include "CliOptions.h"
#include "UiTexts.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace text = larchway::ui::text;

CRedirectDlg::CRedirectDlg(const std::string& format, bool urlRewrite, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("redirectDialog"));
    setWindowTitle(QString::fromUtf8(text::kRedirectsCaption));
    setModal(true);

    // Both radio buttons share the dialog as parent, so Qt keeps them exclusive and Format() needs
    // to look at just one of them. A format other than kRedirectsApache, an empty one included,
    // selects nginx.
    nginx_ = new QRadioButton(QStringLiteral("nginx"), this);
    nginx_->setObjectName(QStringLiteral("redirectNginx"));
    apache_ = new QRadioButton(QStringLiteral("Apache"), this);
    apache_->setObjectName(QStringLiteral("redirectApache"));
    (format == larchway::cli::kRedirectsApache ? apache_ : nginx_)->setChecked(true);
    urlRewrite_ = new QCheckBox(QString::fromUtf8(text::kRedirectsUrlRewrite), this);
    urlRewrite_->setObjectName(QStringLiteral("redirectUrlRewrite"));
    urlRewrite_->setChecked(urlRewrite);

    auto* servers = new QHBoxLayout;
    servers->addWidget(new QLabel(QString::fromUtf8(text::kRedirectsServerLabel), this));
    servers->addWidget(nginx_);
    servers->addWidget(apache_);
    servers->addStretch(1);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok =
        buttons->addButton(QString::fromUtf8(text::kOk), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("redirectOk"));
    ok->setDefault(true);
    buttons->addButton(QString::fromUtf8(text::kCancel), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(servers);
    layout->addWidget(urlRewrite_);
    layout->addWidget(buttons);
}

std::string CRedirectDlg::Format() const
{
    return apache_->isChecked() ? larchway::cli::kRedirectsApache : larchway::cli::kRedirectsNginx;
}

bool CRedirectDlg::UrlRewrite() const
{
    return urlRewrite_->isChecked();
}
