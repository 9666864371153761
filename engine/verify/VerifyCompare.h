#pragma once

#include "engine/source/SourceSnapshot.h"
#include "engine/verify/Verify.h"
#include "engine/verify/VerifyTargetRows.h"
#include "engine/verify/VerifyTexts.h"

#include <cstdint>

namespace larchway {

/// Compares the new blog's rows with what the old blog's rows mean there, group by group
/// (posts, pages, comments, categories, tags, accounts, settings, uploads), the texts as
/// \a texts found them while \a target was read. \a now is the time a timezone name is taken
/// at.
VerifyReport CompareBlogs(const SourceSnapshot& source, const TargetRows& target,
                          const VerifyOptions& options, std::int64_t now, const TextCheck& texts);

} // namespace larchway
