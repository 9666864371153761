#pragma once

#include "engine/base/PostText.h"
#include "engine/source/SourceSnapshot.h"

#include <cstddef>
#include <string_view>

namespace larchway {

/// The custom field that keeps a post's own excerpt, which Typecho has no column for; a
/// theme shows it with $this->fields->excerpt.
inline constexpr char kExcerptFieldName[] = "excerpt";

/// The excerpt that a post's custom field keeps: the current generation's excerpt column,
/// which its lists show, when it holds more than blanks; empty otherwise (a classic source's
/// lists show the text before [break], which the post's text carries as <!--more-->).
std::string_view ExcerptField(const PostRow& post, TextGeneration generation);

/// The posts of \a snapshot that have such an excerpt.
std::size_t ExcerptFieldCount(const SourceSnapshot& snapshot);

} // namespace larchway
