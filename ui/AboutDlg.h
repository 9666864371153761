#pragma once

#include <QDialog>

/// The small modal box with the program's icon, name, version and rights notice.
class CAboutDlg final : public QDialog
{
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
