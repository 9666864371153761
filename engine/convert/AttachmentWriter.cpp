/*
 * Turns the source site's attachments into insert requests for the target's contents table.
 * AttachmentSitePath brings every spelling of an upload's address to one form, and that form is
 * the key by which UploadUses ties a file to the posts that show it. AddPost therefore has to see
 * the posts before AttachmentInserts asks for a file's first post. The rewriter changes a path
 * only after that lookup, and the rewritten path goes into the JSON text of the row.
 */
#include "engine/convert/AttachmentWriter.h"

#include "engine/base/HtmlEscape.h"
#include "engine/base/Statements.h"
#include "engine/base/TextFormat.h"
#include "engine/model/LogMessages.h"

#include <algorithm>
#include <cstdlib>

namespace larchway {

namespace {

constexpr char kUploadFolder[] = "content/uploadfile/";
constexpr char kThumbnailMark[] = "thum-";

void AppendJsonString(std::string& json, const std::string& text)
{
    json += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            static const char hex[] = "0123456789abcdef";
            json += "\\u00";
            json += hex[(c >> 4) & 0xF];
            json += hex[c & 0xF];
        } else {
            json += c;
        }
    }
    json += '"';
}

std::string LowerExtension(const std::string& fileName)
{
    // A dot inside a folder name is no extension: "v1.2/readme" gives an empty string,
    // "a/Photo.JPG" gives "jpg".
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string::npos || fileName.find('/', dot) != std::string::npos)
        return "";
    return AsciiLower(fileName.substr(dot + 1));
}

std::string DigitsOrZero(const std::string& text)
{
    // Any 18 digits fit a signed 64-bit number. The file size goes into the JSON without quotes,
    // so anything but plain digits would break it.
    return text.size() <= 18 && IsDecimal(text) ? text : "0";
}

} // namespace

// Example: "../content/uploadfile/202001/thum-a.jpg" becomes "/content/uploadfile/202001/a.jpg". A
// full address that contains the upload folder loses its scheme and host in the same way; any
// other full address keeps them.
std::string AttachmentSitePath(const std::string& emlogPath)
{
    std::string path = emlogPath;
    const std::size_t folder = path.find(kUploadFolder);
    if (folder != std::string::npos) {
        path = "/" + path.substr(folder);
    } else if (path.find("://") == std::string::npos) {
        // Each pass drops one leading step up to its slash, so "../../img/a.png" ends as
        // "img/a.png".
        while (path.rfind("../", 0) == 0 || path.rfind("./", 0) == 0)
            path.erase(0, path.find('/') + 1);
        // All leading slashes are replaced by a single one; an empty path becomes "/".
        path = "/" + path.substr(path.find_first_not_of('/') == std::string::npos
                                     ? path.size()
                                     : path.find_first_not_of('/'));
    }
    // Without the mark a thumbnail shown in a post and its full-size file share one key.
    const std::size_t name = path.rfind('/') + 1;
    if (path.compare(name, sizeof kThumbnailMark - 1, kThumbnailMark) == 0)
        path.erase(name, sizeof kThumbnailMark - 1);
    return path;
}

std::string AttachmentJson(const SiteAttachment& attachment, const std::string& path)
{
    // The name decides the type; the stored path helps only when the name has no extension.
    std::string type = LowerExtension(attachment.fileName);
    if (type.empty())
        type = LowerExtension(path);
    std::string json = "{\"name\":";
    AppendJsonString(json, attachment.fileName);
    json += ",\"path\":";
    AppendJsonString(json, path);
    json += ",\"size\":" + DigitsOrZero(attachment.fileSize) + ",\"type\":";
    AppendJsonString(json, type);
    json += ",\"mime\":";
    AppendJsonString(json, attachment.mimeType.empty() ? "application/octet-stream"
                                                       : attachment.mimeType);
    json += '}';
    return json;
}

// Keeps the lowest post number for each file, so the order in which posts are added does not
// matter: post 12 and then post 7 showing one file leaves 7.
void UploadUses::AddPost(const std::string& postId, std::string_view text)
{
    // A file's address ends where a quote, a space, a bracket, a query or a fragment starts.
    constexpr std::string_view kAddressEnd = "\"'<>()[] \t\r\n?#";
    const long long number = std::strtoll(postId.c_str(), nullptr, 10);
    for (std::size_t at = text.find(kUploadFolder); at != std::string_view::npos;
         at = text.find(kUploadFolder, at + 1)) {
        // An address that runs to the end of the text has no end mark, and find_first_of then
        // gives npos, which min cuts to the text's size.
        const std::size_t end = std::min(text.find_first_of(kAddressEnd, at), text.size());
        const std::string path = AttachmentSitePath(std::string(text.substr(at, end - at)));
        // emplace leaves an existing entry alone, so a lower number has to replace it by hand.
        const auto [entry, added] = firstPost_.emplace(path, Post{number, postId});
        if (!added && number < entry->second.number)
            entry->second = {number, postId};
    }
}

// Expects a path in the form AttachmentSitePath returns; empty when no added post shows the file.
std::string UploadUses::FirstPostShowing(const std::string& sitePath) const
{
    const auto found = firstPost_.find(sitePath);
    return found == firstPost_.end() ? std::string() : found->second.id;
}

std::vector<InsertRequest>
AttachmentInserts(const SiteSnapshot& site, long long firstCid,
                  const std::function<bool(const std::string&)>& postWritten,
                  const UploadUses& uses, const AuthorMap& authors, UrlRewriter& rewriter)
{
    std::vector<InsertRequest> requests;
    long long cid = firstCid;
    for (const SiteAttachment& attachment : site.attachments) {
        const std::string sitePath = AttachmentSitePath(attachment.filePath);
        // The current generation never links an upload to its post (blogid 0), and a post may
        // be gone: then the first post that shows the file holds it, so that it stays attached.
        std::string parent = attachment.postId;
        // The post found here is not put to postWritten, so uses must hold only posts that are
        // written.
        if (parent == "0" || parent.empty() || !postWritten(parent))
            parent = uses.FirstPostShowing(sitePath);
        const bool linked = !parent.empty();
        // The attachment's own author comes first, then the author of the post that holds it, and
        // the founder when it has neither.
        std::string author = AuthorMap::kFounder;
        if (!attachment.author.empty())
            author = authors.AccountOrFounder(attachment.author);
        else if (linked)
            author = authors.PostAuthor(parent);
        const std::string path = rewriter.RewritePath(sitePath);
        // Ids run on without gaps in the order of the attachments: from 501, three of them get
        // 501, 502 and 503.
        const std::string id = std::to_string(cid++);

        InsertRequest request;
        request.statement = &sql::kInsertAttachment;
        request.table = TargetTable::Contents;
        request.failureFormat = message::kLogContentsFailed;
        // The slug is the id: unique among attachments, and above every post's id.
        InsertValues& values = request.values;
        values.Text(sql::attachment::kCid, id);
        // The title is stored escaped for HTML, while the JSON below carries the plain file name.
        values.Text(sql::attachment::kTitle, EscapeHtml(attachment.fileName));
        values.Text(sql::attachment::kSlug, id);
        values.Text(sql::attachment::kTime, DigitsOrZero(attachment.addTime));
        values.Text(sql::attachment::kText, AttachmentJson(attachment, path));
        values.Text(sql::attachment::kAuthorId, author);
        values.Text(sql::attachment::kParent, linked ? parent : "0");
        requests.push_back(std::move(request));
    }
    return requests;
}

} // namespace larchway
