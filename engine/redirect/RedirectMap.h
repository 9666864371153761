#pragma once

#include "engine/model/ConnectionSettings.h"
#include "engine/redirect/RedirectRules.h"

#include <string>
#include <string_view>

namespace larchway {

/// \a base as the map keeps it ("" or "/PATH", no trailing '/'), or false when it is not a
/// path a rules file can carry: it must start with '/' and hold only letters, digits and
/// "-._~/".
bool NormalizeRedirectBase(std::string_view base, std::string& normalized);

/// The map, or why it could not be read.
struct RedirectMapResult
{
    bool ok = false;
    std::string error; ///< for the operator, in Chinese
    RedirectMap map;
};

/// What the operator says about the two blogs' addresses; the rest comes from the target's
/// own settings.
struct RedirectRequest
{
    /// The new addresses carry no "/index.php" even where the target's `rewrite` option is
    /// off (a config.inc.php that defines __TYPECHO_REWRITE__).
    bool urlRewrite = false;
    /// Where both blogs live on their site: "" or "/" for the root, else "/PATH".
    std::string base;
};

/// Reads the old blog's posts, pages, categories, tags and authors from \a source and what
/// the run wrote for them from \a target, and pairs every old address with the new one.
/// The new addresses follow the target's permalink settings (`routingTable`, `rewrite`,
/// `timezone`). Writes nothing to either database.
RedirectMapResult ReadRedirectMap(const ConnectionSettings& source,
                                  const ConnectionSettings& target, const RedirectRequest& request,
                                  const ConnectionTimeouts& timeouts = {});

} // namespace larchway
