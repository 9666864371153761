#pragma once

#include "AdvancedSettings.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

/// The advanced part of the form: the command line's other run options that a desktop user
/// needs, as one modal dialog. OK keeps them only when every field reads.
class CAdvancedDlg final : public QDialog
{
    Q_OBJECT

public:
    CAdvancedDlg(const larchway::ui::AdvancedSettings& settings, QWidget* parent = nullptr);

    /// The settings as the fields stand; valid after the dialog was accepted.
    const larchway::ui::AdvancedSettings& Settings() const { return settings_; }

public slots:
    void accept() override;

private:
    struct SideFields
    {
        QLineEdit* socket = nullptr;
        QCheckBox* tls = nullptr;
        QLineEdit* tlsCa = nullptr;
        QLineEdit* defaultsFile = nullptr;
    };

    QWidget* BuildSide(SideFields& fields, const char* title, const char* objectPrefix,
                       const larchway::ui::SideConnection& side);
    QWidget* FileField(QLineEdit* field, bool folder);
    static larchway::ui::SideConnection ReadSide(const SideFields& fields);

    larchway::ui::AdvancedSettings settings_;
    QPlainTextEdit* rewrites_ = nullptr;
    QLineEdit* logFolder_ = nullptr;
    QLineEdit* siteRoot_ = nullptr;
    QCheckBox* backup_ = nullptr;
    QLabel* backupWarning_ = nullptr;
    QSpinBox* timeout_ = nullptr;
    SideFields source_;
    SideFields target_;
};
