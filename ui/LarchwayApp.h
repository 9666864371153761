#pragma once

#include <QApplication>

/// The application object: sets up the names, the icon and the settings scope, then runs
/// the main window modally.
class CLarchwayApp final : public QApplication
{
    Q_OBJECT

public:
    CLarchwayApp(int& argc, char** argv);

    /// Runs the whole program; returns false, as there is nothing left to do afterwards.
    bool InitInstance();
};
