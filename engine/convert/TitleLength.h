#pragma once

#include "engine/model/RowFacts.h"
#include "engine/source/SourceSnapshot.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace larchway {

/// The width of the target's title column, in characters.
inline constexpr std::size_t kTargetTitleLength = 150;

/// \a escaped (UTF-8, every '&' the start of an entity that ends at the next ';') cut to at
/// most \a maxCharacters characters, never inside a character or an entity.
std::string CutEscapedText(std::string_view escaped, std::size_t maxCharacters);

/// A post's title as written: escaped, and cut to kTargetTitleLength when longer (a title of
/// up to 255 characters fits the source, and escaping makes it longer still), which notes
/// its log line in \a facts once.
std::string WrittenTitle(const PostRow& post, RowFacts& facts);

} // namespace larchway
