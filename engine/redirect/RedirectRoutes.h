#pragma once

#include "engine/redirect/RedirectRules.h"

#include <map>
#include <string>
#include <string_view>

namespace larchway {

/// The address patterns of the new blog by route name ("post", "page", "category", ...), as
/// Typecho keeps them in its `routingTable` option: "/archives/[cid:digital]/".
using RoutePatterns = std::map<std::string, std::string>;

/// The patterns a freshly installed Typecho uses, for the routes the redirects need.
RoutePatterns DefaultRoutePatterns();

/// Reads a stored `routingTable` value (JSON as Typecho writes it, or the serialized PHP
/// array of older installs) over \a patterns: every route it names with a "url" replaces
/// the default. False, with \a patterns unchanged, when the value cannot be read.
bool ReadRoutingTable(std::string_view stored, RoutePatterns& patterns);

/// The path a pattern gives, as Typecho's router builds it: each "[name...]" takes
/// \a values' entry for the name ("{name}" when it has none), then the path is joined to
/// \a prefix with one '/' and every "//" made one '/'.
std::string RouteAddress(std::string_view pattern, const std::map<std::string, std::string>& values,
                         std::string_view prefix);

/// The new addresses of the old forms that need no data, for a blog whose addresses start
/// with \a index ("/index.php", "" or "/PATH/index.php").
GeneralAddresses GeneralAddressesOf(const RoutePatterns& patterns, const std::string& index);

} // namespace larchway
