#pragma once

#include "CliOptions.h"
#include "FormSettings.h"
#include "engine/model/ConversionLog.h"
#include "engine/model/ConversionPage.h"
#include "engine/run/ConversionRun.h"
#include "engine/verify/Verify.h"

#include <QWidget>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class ThreadedPage;

/// The conversion page: the source and target columns of the form, the buttons that start a
/// run or a dry run, the progress with its text, and what follows a run. It is the run's front
/// end: the run itself goes on a thread of its own (see ThreadedPage), so the window answers
/// while it works.
class CTabChild1 final : public QWidget, public larchway::ConversionPage
{
    Q_OBJECT

public:
    explicit CTabChild1(QWidget* parent = nullptr);
    ~CTabChild1() override;

    /// True while a run (or the reading of the redirect rules) holds the page.
    bool IsRunning() const { return run_.valid(); }
    /// True while a conversion or a dry run holds the page: one that Stop can end.
    bool IsConverting() const { return IsRunning() && converting_; }
    /// What the last run did; valid once RunFinished was emitted.
    const larchway::RunOutcome& LastOutcome() const { return outcome_; }

    // What the run asks of its page, on the window's thread.
    larchway::ConnectionSettings ReadSourceSettings() override;
    larchway::ConnectionSettings ReadTargetSettings() override;
    void ProgressSink(int position) override;
    void ShowProgressDetail(const larchway::ProgressDetail& detail) override;
    larchway::MessageAnswer MessageBox(const std::string& text, const std::string& caption,
                                       larchway::MessageButtons buttons) override;
    larchway::ConversionLog& Log() override { return logFile_; }
    void OpenWithDesktop(const std::string& path) override;

    /// Every field but the passwords, as they stand, and kept for the next launch.
    larchway::ui::FormFields Fields() const;
    void SaveFields() const;
    /// What the advanced dialog gives, as if it had been accepted.
    void SetAdvancedSettings(const larchway::ui::AdvancedSettings& settings);

signals:
    void RunFinished();

public slots:
    void OnConvert();
    void OnDryRun();
    void OnStop();
    void OnAdvanced();
    void OnDefaults();
    void OnSaveRedirects();
    void OnVerify();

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
        QRadioButton* server = nullptr;
        QRadioButton* file = nullptr;
        QLineEdit* filePath = nullptr;
        QPushButton* browse = nullptr;
    };

    QWidget* BuildColumn(Column& column, const char* title, const char* objectPrefix,
                         bool readsFile);
    /// Offers the server's fields or the file's, as the side's choice stands.
    static void ShowSideChoice(Column& column);
    void OnBrowse(Column& column, bool readsFile);
    /// Both sides filled in: a server with its database, or a file.
    bool SidesFilledIn() const;
    void UpdateVerifyButton();
    void UpdateRedirectsButton();
    /// The file sides as the command line's options, with both sides' settings.
    larchway::cli::CliOptions FileRoadOptions(bool dryRun);
    void StartVerify();
    QPushButton* Button(const char* caption, const char* name);
    void OnInitDialog();
    void ShowFields(const larchway::ui::FormFields& fields);
    static void ShowColumn(Column& column, const larchway::ui::ColumnFields& fields);
    static larchway::ui::ColumnFields ColumnOf(const Column& column);
    static larchway::ConnectionSettings ReadColumn(const Column& column);
    void StartRun(bool dryRun);
    /// Runs \a work on a thread the client library knows, with the form locked; \a done
    /// follows on the window's thread.
    void RunInBackground(std::function<void()> work, std::function<void()> done);
    void OnWorkDone();
    void OnRunEnded();
    void LockForm(bool locked);
    void ShowStep(const QString& line);

    Column source_;
    Column target_;
    QWidget* sourceGroup_ = nullptr;
    QWidget* targetGroup_ = nullptr;
    QPushButton* convert_ = nullptr;
    QPushButton* dryRun_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* advanced_ = nullptr;
    QPushButton* defaults_ = nullptr;
    QPushButton* saveRedirects_ = nullptr;
    QPushButton* verify_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* progressText_ = nullptr;
    larchway::ConversionLog logFile_;

    larchway::ui::AdvancedSettings advancedSettings_;
    std::string redirectsFormat_;
    bool targetUrlRewrite_ = false;

    // One run at a time: its thread, what it sees of the page, and what it leaves.
    std::future<void> run_;
    std::function<void()> afterRun_;
    bool converting_ = false;
    std::unique_ptr<ThreadedPage> threadedPage_;
    std::atomic<bool> cancel_{false};
    larchway::RunOptions runOptions_;
    larchway::RunOutcome outcome_;
    std::vector<std::string> heldMessages_; ///< the run's own messages, shown when it ends
    bool logOffered_ = false;
    int milestone_ = 0; ///< the last position the run reached
    bool lastRunCompleted_ = false;
    /// What the file sides' private server said: why it could not be readied, and the target
    /// file's lines once written. Set by the run's thread, read once it has ended.
    std::string fileRoadFailure_;
    std::string fileRoadText_;
};
