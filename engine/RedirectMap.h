#pragma once

#include "engine/ConnectionSettings.h"
#include "engine/RedirectRules.h"

#include <string>

namespace larchway {

/// The map, or why it could not be read.
struct RedirectMapResult
{
    bool ok = false;
    std::string error; ///< for the operator, in Chinese
    RedirectMap map;
};

/// Reads the old blog's posts, pages, categories, tags and authors from \a source and what
/// the run wrote for them from \a target, and pairs every old address with the new one.
/// Writes nothing to either database.
RedirectMapResult ReadRedirectMap(const ConnectionSettings& source,
                                  const ConnectionSettings& target, bool urlRewrite,
                                  const ConnectionTimeouts& timeouts = {});

} // namespace larchway
