#pragma once

#include "engine/SourceSnapshot.h"
#include "engine/Verify.h"
#include "engine/VerifyTargetRows.h"

#include <cstdint>

namespace larchway {

/// Compares the new blog's rows with what the old blog's rows mean there, group by group
/// (posts, pages, comments, categories, tags, accounts, settings, uploads). \a now is the
/// time a timezone name is taken at.
VerifyReport CompareBlogs(const SourceSnapshot& source, const TargetRows& target,
                          const VerifyOptions& options, std::int64_t now);

} // namespace larchway
