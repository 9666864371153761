/*
 * Builds the modal about box in its constructor: an icon beside a name line and a rights line,
 * over one OK button that closes it.
 */
#include "AboutDlg.h"

#include "UiTexts.h"
#include "Version.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace text = larchway::ui::text;

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("aboutDialog"));
    setWindowTitle(QString::fromUtf8(text::kAboutCaption));
    setModal(true);
    // Drops the title bar's context help button and keeps the other window flags.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("aboutIcon"));
    icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));

    auto* name = new QLabel(QString::fromUtf8(text::kAboutNameLine), this);
    name->setObjectName(QStringLiteral("aboutName"));
    name->setTextFormat(Qt::PlainText);
    auto* rights = new QLabel(QString::fromUtf8(LARCHWAY_LEGAL_COPYRIGHT), this);
    rights->setObjectName(QStringLiteral("aboutRights"));

    auto* ok = new QPushButton(QString::fromUtf8(text::kOk), this);
    ok->setObjectName(QStringLiteral("aboutOk"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QGridLayout(this);
    // The icon spans rows 0 and 1 beside the two labels, which leaves row 2 for OK.
    layout->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(name, 0, 1);
    layout->addWidget(rights, 1, 1);
    layout->addWidget(ok, 2, 1, Qt::AlignRight);
    // Holds the dialog at its layout's size hint, so it cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
