#pragma once

#include "engine/convert/AuthorMap.h"
#include "engine/insert/InsertChannel.h"
#include "engine/model/UrlRewrite.h"
#include "engine/source/SiteSnapshot.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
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

/// The uploads that post texts show: each file below content/uploadfile/ that a text names
/// (as a thumbnail or as the original), with the written post of the lowest id that names it.
class UploadUses
{
public:
    /// Adds the files that the text of the written post \a postId names.
    void AddPost(const std::string& postId, std::string_view text);
    /// The post that first shows the file at \a sitePath (see AttachmentSitePath), or empty.
    std::string FirstPostShowing(const std::string& sitePath) const;

private:
    struct Post
    {
        long long number;
        std::string id;
    };
    std::map<std::string, Post> firstPost_;
};

/// One contents insert per attachment, with the ids from \a firstCid on. The parent is the
/// linked post where the target holds it, else the first post that shows the file (\a uses),
/// else 0 (Typecho's media library offers to delete unattached files); the author is the
/// uploader (current line) or the parent's author, where the target holds them, else the
/// founder.
std::vector<InsertRequest>
AttachmentInserts(const SiteSnapshot& site, long long firstCid,
                  const std::function<bool(const std::string&)>& postWritten,
                  const UploadUses& uses, const AuthorMap& authors, UrlRewriter& rewriter);

} // namespace larchway
