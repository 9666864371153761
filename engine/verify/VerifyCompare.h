#pragma once

#include "engine/source/SourceSnapshot.h"
#include "engine/verify/Verify.h"
#include "engine/verify/VerifyStreamed.h"
#include "engine/verify/VerifyTargetRows.h"

#include <cstdint>

namespace larchway {

/// Compares the new blog's rows with what the old blog's rows mean there, group by group
/// (posts, pages, comments, categories, tags, accounts, settings, uploads), with what
/// \a streamed found while \a target was read (the posts' texts, the comments). \a now is the
/// time a timezone name is taken at.
VerifyReport CompareBlogs(const SourceSnapshot& source, const TargetRows& target,
                          const VerifyOptions& options, std::int64_t now,
                          const StreamedCheck& streamed);

} // namespace larchway
