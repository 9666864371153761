#pragma once

#include "engine/model/ConnectionSettings.h"

#include <string>

namespace larchway::ui {

/// Where saving the rules ended, in the operator's words.
struct RedirectFileResult
{
    bool saved = false;
    std::string message; ///< what was written and the lines to add to the server's configuration
    std::string leftOut; ///< one line for each old address that could not go in
};

/// Reads both databases and writes the nginx or Apache rules (\a format: kRedirectsNginx or
/// kRedirectsApache) to \a path, through the same engine code as the command line's
/// --redirects. Writes nothing to either database.
RedirectFileResult SaveRedirectFile(const ConnectionSettings& source,
                                    const ConnectionSettings& target, const std::string& format,
                                    bool urlRewrite, unsigned int connectTimeoutSeconds,
                                    const std::string& path);

} // namespace larchway::ui
