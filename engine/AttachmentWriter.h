#pragma once

#include "engine/AuthorMap.h"
#include "engine/InsertChannel.h"
#include "engine/SiteSnapshot.h"
#include "engine/UrlRewrite.h"

#include <functional>
#include <string>
#include <vector>

namespace larchway {

/// Where Emlog's file lies relative to the site root, as Typecho's attachment path:
/// "../content/uploadfile/202401/thum-ab.jpg" -> "/content/uploadfile/202401/ab.jpg". The
/// current line stores the thumbnail's name for an image; the original lies beside it.
std::string AttachmentSitePath(const std::string& emlogPath);

/// The text of a Typecho 1.3 attachment row: JSON with name, path, size, type (the file
/// name's extension in lower case, which decides whether Typecho shows it as an image) and
/// mime.
std::string AttachmentJson(const SiteAttachment& attachment, const std::string& path);

/// One contents insert per attachment, with the ids from \a firstCid on. The parent is the
/// linked post where the target holds it, else 0; the author is the uploader (current line)
/// or the linked post's author, where the target holds them, else the founder.
std::vector<InsertRequest>
AttachmentInserts(const SiteSnapshot& site, const std::string& tablePrefix, long long firstCid,
                  const std::function<bool(const std::string&)>& postWritten,
                  const AuthorMap& authors, UrlRewriter& rewriter);

} // namespace larchway
