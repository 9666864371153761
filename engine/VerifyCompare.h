#pragma once

#include "engine/SourceSnapshot.h"
#include "engine/Verify.h"
#include "engine/VerifyTargetRows.h"

#include <cstdint>
#include <functional>

namespace larchway {

/// Compares the new blog's rows with what the old blog's rows mean there, group by group
/// (posts, pages, comments, categories, tags, accounts, settings, uploads). \a now is the
/// time a timezone name is taken at.
/// Streams the posts' texts into a take (StreamPostTexts through a connection of the
/// caller's); returns the server's error or an empty text. It is called on a thread that
/// the client library knows of.
using PostTextStream = std::function<std::string(const PostTextTake& take)>;

VerifyReport CompareBlogs(const SourceSnapshot& source, const TargetRows& target,
                          const VerifyOptions& options, std::int64_t now,
                          const PostTextStream& postTexts);

} // namespace larchway
