#pragma once

#include "engine/source/SourceSnapshot.h"
#include "engine/verify/Verify.h"
#include "engine/verify/VerifyTargetRows.h"

#include <cstdint>
#include <functional>

namespace larchway {

/// Streams one kind of the target's texts into a take (StreamTargetTexts through a
/// connection of the caller's); returns the server's error or an empty text. It is called
/// on threads that the client library knows of: for both kinds at once when the caller has a
/// connection for each, else one after the other.
using TextStream = std::function<std::string(TargetTexts which, const TextTake& take)>;

/// Compares the new blog's rows with what the old blog's rows mean there, group by group
/// (posts, pages, comments, categories, tags, accounts, settings, uploads), the texts as
/// \a texts streams them (both kinds at once when \a textsAtOnce). \a now is the time a
/// timezone name is taken at.
VerifyReport CompareBlogs(const SourceSnapshot& source, const TargetRows& target,
                          const VerifyOptions& options, std::int64_t now, const TextStream& texts,
                          bool textsAtOnce);

} // namespace larchway
