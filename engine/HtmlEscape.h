#pragma once

#include <string>
#include <string_view>

namespace larchway {

/// The text as the target blog's editor stores an escaped field: & < > " ' become
/// &amp; &lt; &gt; &quot; &#039;, the way PHP 8's htmlspecialchars does with its default
/// flags (an entity already in the text is escaped again).
std::string EscapeHtml(std::string_view text);

/// True when the text holds one of the five characters that EscapeHtml changes.
bool HasHtmlSpecial(std::string_view text);

/// A category or tag name: escaped only when it holds one of those characters, since the
/// target's post editor puts names back raw and would otherwise split one tag in two.
std::string EscapeNameIfNeeded(std::string_view name);

} // namespace larchway
