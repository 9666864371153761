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

    m_nginx = new QRadioButton(QStringLiteral("nginx"), this);
    m_nginx->setObjectName(QStringLiteral("redirectNginx"));
    m_apache = new QRadioButton(QStringLiteral("Apache"), this);
    m_apache->setObjectName(QStringLiteral("redirectApache"));
    (format == larchway::cli::kRedirectsApache ? m_apache : m_nginx)->setChecked(true);
    m_urlRewrite = new QCheckBox(QString::fromUtf8(text::kRedirectsUrlRewrite), this);
    m_urlRewrite->setObjectName(QStringLiteral("redirectUrlRewrite"));
    m_urlRewrite->setChecked(urlRewrite);

    auto* servers = new QHBoxLayout;
    servers->addWidget(new QLabel(QString::fromUtf8(text::kRedirectsServerLabel), this));
    servers->addWidget(m_nginx);
    servers->addWidget(m_apache);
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
    layout->addWidget(m_urlRewrite);
    layout->addWidget(buttons);
}

std::string CRedirectDlg::Format() const
{
    return m_apache->isChecked() ? larchway::cli::kRedirectsApache : larchway::cli::kRedirectsNginx;
}

bool CRedirectDlg::UrlRewrite() const
{
    return m_urlRewrite->isChecked();
}
