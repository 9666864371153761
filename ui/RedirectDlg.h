#pragma once

#include <QDialog>
#include <string>

class QCheckBox;
class QRadioButton;

/// Asks which web server the rules are for and whether the new blog rewrites its addresses,
/// as the command line's --redirects and --target-url-rewrite do.
class CRedirectDlg final : public QDialog
{
    Q_OBJECT

public:
    CRedirectDlg(const std::string& format, bool urlRewrite, QWidget* parent = nullptr);

    std::string Format() const; ///< kRedirectsNginx or kRedirectsApache
    bool UrlRewrite() const;

private:
    QRadioButton* nginx_ = nullptr;
    QRadioButton* apache_ = nullptr;
    QCheckBox* urlRewrite_ = nullptr;
};
