#pragma once

#include "AdvancedSettings.h"

#include <string>

class QSettings;

namespace larchway::ui {

/// One column of the form as the operator typed it. There is no password here: passwords
/// are never stored.
struct ColumnFields
{
    std::string host;
    std::string port; ///< the field's text, read as the run reads it
    std::string user;
    std::string database;
    std::string tablePrefix;
    std::string charset;
    /// The side is a file (an Emlog backup or export to read, a SQL file to write), not a server.
    bool fromFile = false;
    std::string file;
};

/// Every field of the form that is kept between launches.
struct FormFields
{
    ColumnFields source;
    ColumnFields target;
    AdvancedSettings advanced;
    std::string redirectsFormat; ///< kRedirectsNginx or kRedirectsApache
    bool targetUrlRewrite = false;
};

/// The form before the operator changes anything: each side's defaults
/// (engine/model/DefaultSettings.h), the run's own options, nginx rules.
FormFields DefaultFormFields();

/// What was kept, with \a defaults for every field never kept.
FormFields LoadFormFields(QSettings& settings, const FormFields& defaults);
void SaveFormFields(QSettings& settings, const FormFields& fields);
/// Forgets every kept field, so that the next launch starts from the defaults.
void ForgetFormFields(QSettings& settings);

} // namespace larchway::ui
