#pragma once

#include <QDialog>
#include <string>

class QLineEdit;

/// What the check of a move found: the outcome, each group's counts with the first
/// differences and the owner's changes, and the new blog's folder for the next check.
/// "再次校验" closes it accepted, with the folder as it stands in SiteRoot().
class CVerifyDlg final : public QDialog
{
    Q_OBJECT

public:
    CVerifyDlg(const std::string& outcome, const std::string& report, const std::string& siteRoot,
               QWidget* parent = nullptr);

    std::string SiteRoot() const;

private:
    QLineEdit* siteRoot_ = nullptr;
};
