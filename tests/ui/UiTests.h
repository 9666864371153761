#pragma once

#include <QObject>
#include <QWidget>
#include <QtGlobal>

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

private:
    CLarchwayDlg* m_dialog = nullptr;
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
    CLarchwayDlg* m_dialog = nullptr;
};

class ConversionThroughTheButtonTests : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void wholeRunMovesTheBarThroughEveryMilestone();
    void yesOpensTheLog();
    void closingDuringARunWaitsForItsEnd();
    void noSecondRunStartsInsideARun();
    void twoPressesMakeTwoRunsWithTheFieldsAsTheyStand();
    void authorsSettingsAndAttachmentsArriveThroughTheButton();
    void noToTheQuestionLeavesTheTargetAsItWas();
    void portOutsideTheRangeIsRefusedBeforeConnecting();

private:
    CLarchwayDlg* m_dialog = nullptr;
};
