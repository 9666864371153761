#pragma once

#include "engine/ConversionLog.h"
#include "engine/ConversionPage.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

/// The conversion page: the source and target columns of the form, the button that starts
/// a run, and the progress bar. It is the run's front end.
class CTabChild1 final : public QWidget, public larchway::ConversionPage
{
    Q_OBJECT

public:
    explicit CTabChild1(QWidget* parent = nullptr);
    ~CTabChild1() override;

    /// True while a run holds the page.
    bool IsRunning() const { return m_running; }

    // What the run asks of its page.
    larchway::ConnectionSettings ReadSourceSettings() override;
    larchway::ConnectionSettings ReadTargetSettings() override;
    void ProgressSink(int position) override;
    larchway::MessageAnswer MessageBox(const std::string& text, const std::string& caption,
                                       larchway::MessageButtons buttons) override;
    larchway::ConversionLog& Log() override { return m_logFile; }
    void OpenWithDesktop(const std::string& path) override;

signals:
    void RunFinished();

public slots:
    void OnConvert();

private:
    struct Column
    {
        QLineEdit* host = nullptr;
        QLineEdit* port = nullptr;
        QLineEdit* user = nullptr;
        QLineEdit* password = nullptr;
        QLineEdit* database = nullptr;
        QLineEdit* tablePrefix = nullptr;
        QComboBox* charset = nullptr;
    };

    QWidget* BuildColumn(Column& column, const char* title, const char* objectPrefix);
    void OnInitDialog();
    static void SetDefaults(Column& column, const larchway::ConnectionSettings& defaults);
    static larchway::ConnectionSettings ReadColumn(const Column& column);

    Column m_source;
    Column m_target;
    QPushButton* m_convert = nullptr;
    QProgressBar* m_progress = nullptr;
    larchway::ConversionLog m_logFile;
    bool m_running = false;
};
