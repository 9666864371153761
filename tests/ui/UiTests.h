#pragma once

#include <QApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <QtGlobal>
#include <functional>
#include <memory>

class CLarchwayDlg;

/// Finds a widget by object name under \a root, or fails the test.
template <typename Widget> Widget* Find(QObject* root, const char* name)
{
    Widget* found = root->findChild<Widget*>(QString::fromUtf8(name));
    // A null widget would only crash the test later, far from the name that is missing.
    if (!found)
        qFatal("no widget named \"%s\" of the expected type", name);
    return found;
}

/// Calls \a act with the next modal dialog of type \a Box as soon as it is up (it must close
/// it). Gives up after a few seconds so that a box that never comes cannot hang the test.
template <typename Box> void WhenModalOpens(std::function<void(Box*)> act)
{
    auto* poll = new QTimer;
    poll->setInterval(10);
    auto attempts = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [act, poll, attempts] {
        auto* box = qobject_cast<Box*>(QApplication::activeModalWidget());
        if (!box) {
            if (++*attempts > 500)
                poll->deleteLater();
            return;
        }
        poll->stop();
        poll->deleteLater();
        act(box);
    });
    poll->start();
}

/// A new main window, shown and exposed on the test platform; null when it could not be.
CLarchwayDlg* OpenMainWindow();

class FormTests : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void defaultsAreSetWhenThePageIsCreated();
    void portTextIsReadLikeTheClassicDialogField_data();
    void portTextIsReadLikeTheClassicDialogField();
    void portFieldReachesTheSettings();
    void passwordsAreMaskedAndReachTheRun();
    void fieldsAreReadWhenTheRunAsks();
    void fieldsAreRememberedAfterARestartButNeverThePasswords();
    void defaultsButtonBringsEveryFieldBack();
    void advancedDialogWarnsWithoutBackupAndRefusesABadRule();
    void pageCallsFromTheRunThreadReachTheWindowThread();
    void progressDetailShowsTheTableAndMovesTheBar();
    void checkButtonWaitsForBothSides();

private:
    CLarchwayDlg* dialog_ = nullptr;
};

class WindowTests : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void captionIconAndFixedSize();
    void tabsSwitchBothWays();
    void usagePageShowsItsTexts();
    void aboutBoxOpensModallyAndLeavesTheFormAsItWas();
    void aboutMnemonicOpensTheBox();
    void enterNeverClosesTheWindow();
    void escapeClosesTheWindow();
    void initInstanceRunsTheWindowUntilItIsClosed();

private:
    CLarchwayDlg* dialog_ = nullptr;
};

class ConversionThroughTheButtonTests : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void wholeRunMovesTheBarThroughEveryMilestone();
    void skippedRowsBringTheLogQuestionAndYesOpensTheLog();
    void closingDuringARunAsksThenStopsItBeforeWriting();
    void windowAnswersAServerThatNeverGreetsAndCloses();
    void noSecondRunStartsInsideARun();
    void twoPressesMakeTwoRunsWithTheFieldsAsTheyStand();
    void dryRunShowsThePlanAndWritesNothing();
    void redirectRulesSavedFromTheWindowLoadInNginx();
    void authorsSettingsAndAttachmentsArriveThroughTheButton();
    void noToTheQuestionLeavesTheTargetAsItWas();
    void portOutsideTheRangeIsRefusedBeforeConnecting();
    void checkAfterARunMatchesThenNamesABrokenRow();
    void checkAgainWithTheTypechoFolderLooksForTheUploads();
    void sourceFileConvertsLikeTheBlogOnItsServer();
    void targetFileImportsLikeADirectRun();
    void closingDuringAFileRunStopsItsPrivateServer();

private:
    CLarchwayDlg* dialog_ = nullptr;
};

class LongRunTests : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void windowAnswersDuringALongRunAndStopEndsIt();

private:
    CLarchwayDlg* dialog_ = nullptr;
};
