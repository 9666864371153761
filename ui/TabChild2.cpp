/*
 * Fills the usage page with fixed text in two stacked group boxes, one on usage and one about the
 * program. The constructor does all the work: it takes each string from the UiTexts constants and
 * passes it through one helper, so the labels share format and alignment. The page keeps no
 * pointers of its own, because Qt's parent links own the widgets.
 */
#include "TabChild2.h"

#include "UiTexts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>
#include <utility>

namespace text = larchway::ui::text;

namespace {

// Plain text is forced because QLabel otherwise guesses the format, and markup-like content would
// be rendered instead of shown as written.
QLabel* Text(const char* content, const char* name, QWidget* parent)
{
    auto* label = new QLabel(QString::fromUtf8(content), parent);
    label->setObjectName(QString::fromUtf8(name));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

CTabChild2::CTabChild2(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("usagePage"));

    auto* usage = new QGroupBox(QString::fromUtf8(text::kUsageGroup), this);
    usage->setObjectName(QStringLiteral("usageGroup"));
    auto* usageLayout = new QVBoxLayout(usage);
    // The usage text, the road of files, then one line each on what stays private and how the
    // run writes.
    const std::pair<const char*, const char*> lines[] = {
        {text::kUsageText, "usageText"},
        {text::kFileRoadLine, "fileRoadLine"},
        {text::kPrivacyLine, "privacyLine"},
        {text::kHeldCommentsLine, "heldCommentsLine"},
        {text::kWriteModeLine, "writeModeLine"}};
    // Array order is the order on screen, top to bottom.
    for (const auto& [line, name] : lines) {
        QLabel* label = Text(line, name, usage);
        label->setWordWrap(true);
        usageLayout->addWidget(label);
    }

    auto* about = new QGroupBox(QString::fromUtf8(text::kAboutGroup), this);
    about->setObjectName(QStringLiteral("aboutGroup"));
    auto* aboutLayout = new QGridLayout(about);
    aboutLayout->addWidget(Text(text::kAuthorLine, "authorLine", about), 0, 0);
    aboutLayout->addWidget(Text(text::kVersionLine, "versionLine", about), 0, 1);
    aboutLayout->addWidget(Text(text::kContactLine, "contactLine", about), 1, 0, 1, 2);
    aboutLayout->addWidget(Text(text::kFeedbackLine, "feedbackLine", about), 2, 0, 1, 2);
    QLabel* credits = Text(text::kCredits, "creditsText", about);
    credits->setWordWrap(true);
    aboutLayout->addWidget(credits, 3, 0, 1, 2);
    // Column 1 takes the spare width and the empty row 4 the spare height, which keeps rows 0 to 3
    // together at the top.
    aboutLayout->setColumnStretch(1, 1);
    aboutLayout->setRowStretch(4, 1);

    auto* layout = new QVBoxLayout(this);
    // Stretch factors are shares: 113 of 248 gives about 46% of the height here.
    layout->addWidget(usage, 113);
    layout->addWidget(about, 135);
}
