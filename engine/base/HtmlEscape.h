#pragma once

#include <string>
#include <string_view>

namespace larchway {

/// The text as the target blog's editor stores an escaped field: & < > " ' become
/// &amp; &lt; &gt; &quot; &#039;, the way PHP 8's htmlspecialchars does with its default
/// flags (an entity already in the text is escaped again). For post titles, attachment names
/// and comment texts.
std::string EscapeHtml(std::string_view text);

/// A name or setting as the target's own forms store it: category and tag names, comment
/// authors, the site's title, description and keywords. The target stores these as typed,
/// prints them raw in pages and escaped in attributes and feeds, and its forms refuse
/// ( ) \ " < > and control characters. So the text is kept as it is when it holds none of
/// them, and otherwise each refused character becomes its full-width twin (＜ ＞ ＂ （ ） ＼),
/// a control character a space, and an & that starts a character reference (&#60; &lt;) ＆:
/// the value then reads the same everywhere, is never markup, and comes back unchanged
/// when the owner saves the post, the category or the settings.
std::string FormSafeText(std::string_view text);

/// A tag's name in the target: form-safe, and without the spaces at its ends, which the
/// target's editor cuts off a tag before it looks it up by name.
std::string TargetTagName(std::string_view text);

} // namespace larchway
