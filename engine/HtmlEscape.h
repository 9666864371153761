#pragma once

#include <string>
#include <string_view>

namespace larchway {

/// Text as PHP's htmlspecialchars leaves it with its default flags, the form in which
/// Typecho stores titles: & < > " ' as &amp; &lt; &gt; &quot; &#039;.
std::string HtmlEscape(std::string_view text);

} // namespace larchway
