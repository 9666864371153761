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
    const larchway::ui::AdvancedSettings& Settings() const { return m_settings; }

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

    larchway::ui::AdvancedSettings m_settings;
    QPlainTextEdit* m_rewrites = nullptr;
    QLineEdit* m_logFolder = nullptr;
    QLineEdit* m_siteRoot = nullptr;
    QCheckBox* m_backup = nullptr;
    QLabel* m_backupWarning = nullptr;
    QSpinBox* m_timeout = nullptr;
    SideFields m_source;
    SideFields m_target;
};
