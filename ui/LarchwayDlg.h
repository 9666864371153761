#pragma once

#include "TabChild1.h"
#include "TabChild2.h"

#include <QDialog>

class QTabWidget;
class QToolButton;

/// The main window: a fixed-size dialog whose tabs hold the conversion page and the usage
/// page, with the About command at the corner of the tab bar.
class CLarchwayDlg final : public QDialog
{
    Q_OBJECT

public:
    explicit CLarchwayDlg(QWidget* parent = nullptr);

    CTabChild1& ConversionPage() { return *page1_; }

public slots:
    void OnAbout();
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnInitDialog();

    QTabWidget* tab_ = nullptr;
    CTabChild1* page1_ = nullptr;
    CTabChild2* page2_ = nullptr;
    bool closeAfterRun_ = false;
};
