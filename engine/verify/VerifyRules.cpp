/*
 * Works out from a row or option of the old blog what the new blog should hold, and tests stored
 * values against it. The functions keep no state between calls except in UploadsShown, which must
 * be fed its posts through AddPost before ExpectedUploadParent asks it for one. Post texts and
 * escaped fields can be compared in place, by PostTextMatches and StoredEscaped, without building
 * the expected text. A post's type, password and visibility all rest on TooLongForTarget, so they
 * agree with each other.
 */
#include "engine/verify/VerifyRules.h"

#include "engine/base/HtmlEscape.h"
#include "engine/base/SlugName.h"
#include "engine/base/TextCodec.h"
#include "engine/base/TextFormat.h"
#include "engine/base/TimezoneOffset.h"
#include "engine/source/NullAsEmpty.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

namespace larchway {

namespace {

/// The widest password the target's column holds, in characters.
constexpr std::size_t kPasswordWidth = 32;
/// The width of the target's comments.agent column, in characters.
constexpr std::size_t kAgentWidth = 150;

// No slash in front, so it is found in full addresses, root paths and relative paths alike; code
// that builds a site path adds the slash itself.
constexpr std::string_view kUploadFolder = "content/uploadfile/";
/// Where an address in HTML or Markdown ends: a quote, a bracket, a blank, a query or a
/// fragment.
constexpr std::string_view kAddressEnd = "\"'<>()[] \t\r\n?#";

// Counts characters, not bytes: 32 Chinese characters of three bytes each take 96 bytes in UTF-8
// and still fit.
bool TooLongForTarget(const PostRow& post)
{
    return Utf8Length(TextOrEmpty(post[column::kPassword])) > kPasswordWidth;
}

// A post whose password cannot be kept counts as a draft, since published without it the post
// would be open to everyone. ExpectedPostPassword drops the password by the same test, so the two
// must change together.
bool IsDraft(const PostRow& post)
{
    return post[column::kHide].compare("y") == 0 || TooLongForTarget(post);
}

// at must not exceed text.size(): the subtraction is unsigned and would wrap to a huge number. at
// equal to the size is allowed and gives false for a part that is not empty.
bool StartsWith(std::string_view text, std::size_t at, std::string_view part)
{
    return text.size() - at >= part.size() && text.compare(at, part.size(), part) == 0;
}

// Changes A to Z only, whatever the locale, so the bytes of longer UTF-8 characters pass through
// as they are.
char FoldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualWithoutCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    }
    return true;
}

// Null means the option is missing, which callers keep apart from an empty value. The pointer
// leads into site.options, so it must not outlive the site.
const std::string* Option(const SiteSnapshot& site, const char* name)
{
    const auto found = site.options.find(name);
    return found == site.options.end() ? nullptr : &found->second;
}

/// Emlog's classic timezone: hours, such as "8", "-5" or "5.5".
std::optional<long> HoursInSeconds(const std::string& text)
{
    // strtod reads nothing from an empty text and returns 0 with end at the start, which would
    // pass the test below as zero hours.
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    const double hours = std::strtod(text.c_str(), &end);
    // The whole text must be one plain number. The listed letters shut out other forms strtod
    // reads, such as 1e1, 0x8, inf and nan; nan would even pass the range test, as comparisons
    // with it are false. "5.5" gives 19800, while a zone name is refused here and left to the
    // caller.
    if (end != text.c_str() + text.size() || text.find_first_of("eEnNxX ") != std::string::npos ||
        hours < -12 || hours > 14)
        return std::nullopt;
    return std::lround(hours * 3600);
}

/// A count the target takes: 1 to 999999, as Emlog's settings page takes it.
bool IsPageCount(const std::string& text)
{
    // Tested as text, so nothing can overflow: six digits at most keep it within 999999, and a
    // first digit other than 0 rules out zero and forms such as "010".
    return !text.empty() && text.size() <= 6 && text[0] != '0' && IsDecimal(text);
}

/// Emlog's comment settings as the target's options of the same meaning. Emlog reads y as on
/// and anything else as off; the target's switches are 1 and 0.
void ExpectCommentSettings(const SiteSnapshot& site, std::map<std::string, std::string>& expected)
{
    const auto onOff = [](const std::string& value) { return value == "y" ? "1" : "0"; };
    // Here and below, a missing option adds no entry, so nothing is expected of that setting,
    // while an empty switch counts as off.
    if (const std::string* hold = Option(site, "ischkcomment"))
        expected["commentsRequireModeration"] = onOff(*hold);
    if (const std::string* paging = Option(site, "comment_paging")) {
        expected["commentsPageBreak"] = onOff(*paging);
        // Emlog opens a post's comments at their first page.
        expected["commentsPageDisplay"] = "first";
    }
    if (const std::string* avatars = Option(site, "isgravatar"))
        expected["commentsAvatar"] = onOff(*avatars);
    // newer: the newest comment first.
    if (const std::string* order = Option(site, "comment_order"))
        expected["commentsOrder"] = *order == "newer" ? "DESC" : "ASC";
    if (const std::string* perPage = Option(site, "comment_pnum"); perPage && IsPageCount(*perPage))
        expected["commentsPageSize"] = *perPage;
    if (const std::string* listed = Option(site, "index_comnum"); listed && IsPageCount(*listed))
        expected["commentsListSize"] = *listed;
    // Seconds between two comments from one address in both; 0 turns the wait off.
    if (const std::string* wait = Option(site, "comment_interval");
        wait && !wait->empty() && wait->size() <= 6 && IsDecimal(*wait)) {
        // Zero is a valid wait, unlike a page count. "0" expects only the switch at 0; "15"
        // expects the switch at 1 and an interval of "15".
        expected["commentsPostIntervalEnable"] = *wait == "0" ? "0" : "1";
        if (*wait != "0")
            expected["commentsPostInterval"] = *wait;
    }
}

/// A file's path below the site as an old address or filepath names it, the thumbnail's mark
/// taken off its name.
std::string WithoutThumbnailMark(std::string path)
{
    constexpr std::string_view mark = "thum-";
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
    // Only the last part is tested: "/a/thum-b.jpg" becomes "/a/b.jpg", but a folder named thum-x
    // keeps its name.
    const std::size_t name = path.rfind('/') + 1;
    if (StartsWith(path, name, mark))
        path.erase(name, mark.size());
    return path;
}

// Ids are ordered as numbers because as text "10" comes before "9". An id with anything but digits
// gets the highest value, so it gives way to ordinary ids.
std::uint64_t PostNumber(std::string_view id)
{
    std::uint64_t number = 0;
    for (const char c : id) {
        if (c < '0' || c > '9')
            return static_cast<std::uint64_t>(-1);
        number = number * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return number;
}

} // namespace

std::string ExpectedPostType(const PostRow& post)
{
    const std::string type = post[column::kType].compare("blog") == 0 ? "post" : "page";
    return IsDraft(post) ? type + "_draft" : type;
}

std::string ExpectedPostStatus(const PostRow& post)
{
    // Only n holds a post back. Being a draft does not show here: a hidden post can still expect
    // publish, which is why PostShown tests both.
    return post[column::kChecked].compare("n") == 0 ? "waiting" : "publish";
}

std::string ExpectedPostPassword(const PostRow& post)
{
    return TooLongForTarget(post) ? std::string() : TextOrEmpty(post[column::kPassword]);
}

bool PostShown(const PostRow& post)
{
    return !IsDraft(post) && ExpectedPostStatus(post) == "publish";
}

std::string ExpectedTitle(std::string_view title)
{
    return EscapeHtml(title);
}

bool StoredEscaped(std::string_view raw, std::string_view stored)
{
    // The place reached in stored; it never passes the end, as StartsWith requires. For raw a<b
    // and stored a&lt;b it goes 0, 1, 5, 6 and ends at the size, a match.
    std::size_t at = 0;
    for (const char c : raw) {
        std::string_view entity;
        switch (c) {
        case '&':
            entity = "&amp;";
            break;
        case '<':
            entity = "&lt;";
            break;
        case '>':
            entity = "&gt;";
            break;
        case '"':
            entity = "&quot;";
            break;
        case '\'':
            entity = "&#039;";
            break;
        default:
            if (at >= stored.size() || stored[at] != c)
                return false;
            ++at;
            continue;
        }
        if (!StartsWith(stored, at, entity))
            return false;
        at += entity.size();
    }
    return at == stored.size();
}

std::string ExpectedMetaName(std::string_view name)
{
    return FormSafeText(name);
}

std::string ExpectedTagName(std::string_view name)
{
    return TargetTagName(name);
}

std::string ExpectedCommentAuthor(std::string_view poster)
{
    return FormSafeText(poster);
}

std::string ExpectedCommentAgent(std::string_view agent)
{
    std::string cut(agent);
    CutToCharacters(cut, kAgentWidth);
    return cut;
}

bool CommentAgentMatches(std::string_view agent, std::string_view stored)
{
    // No more bytes than the column's characters: nothing is cut.
    return agent.size() <= kAgentWidth ? agent == stored : ExpectedCommentAgent(agent) == stored;
}

bool CommentsOpen(const SiteSnapshot& site)
{
    const std::string* open = Option(site, "iscomment");
    return !open || *open == "y";
}

std::string_view ExpectedExcerpt(const PostRow& post, TextGeneration generation)
{
    if (generation != TextGeneration::Current)
        return {};
    const SourceValue value = post[column::kExcerpt];
    const std::string_view excerpt =
        value.is_null() ? std::string_view() : std::string_view(value.data(), value.length());
    // Blanks alone count as no excerpt, but any other excerpt comes back whole, with the blanks at
    // its ends. The result is a view, not a copy, so the row's data must outlive it.
    return excerpt.find_first_not_of(" \t\r\n") == std::string_view::npos ? std::string_view()
                                                                          : excerpt;
}

std::string ExpectedCommentText(std::string_view text)
{
    return EscapeHtml(text);
}

bool PostTextMatches(std::string_view content, std::string_view stored, TextGeneration generation)
{
    if (generation == TextGeneration::Current) {
        constexpr std::string_view mark = "<!--markdown-->";
        return StartsWith(stored, 0, mark) && stored.substr(mark.size()) == content;
    }
    constexpr std::string_view sourceMore = "[break]";
    constexpr std::string_view targetMore = "<!--more-->";
    // i and j walk the two texts in step. Each turn matches one piece of both: a more mark, an
    // equal byte, or a line break against a space.
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < content.size()) {
        const char c = content[i];
        // Tested before single bytes, so a "[break]" that stands unchanged in stored is a
        // mismatch.
        if (c == '[' && StartsWith(content, i, sourceMore)) {
            if (!StartsWith(stored, j, targetMore))
                return false;
            i += sourceMore.size();
            j += targetMore.size();
            continue;
        }
        // Equal bytes come before the line break rule, so line breaks that were kept match as they
        // are. For "a\r\nb" against "a b", the break moves i by 2 and j by 1.
        if (j < stored.size() && c == stored[j]) {
            ++i;
            ++j;
            continue;
        }
        // A line break shown by the browser as a space may be stored as that space.
        const std::size_t lineBreak = StartsWith(content, i, "\r\n") ? 2
                                      : c == '\n' || c == '\r'       ? 1
                                                                     : 0;
        if (lineBreak == 0 || j >= stored.size() || stored[j] != ' ')
            return false;
        i += lineBreak;
        ++j;
    }
    return j == stored.size();
}

bool SlugMatches(std::string_view wanted, std::string_view found)
{
    if (EqualWithoutCase(wanted, found))
        return true;
    // A renamed slug needs at least two more characters, a hyphen and a digit; testing the size
    // first keeps the accesses after it in range. "about" accepts "About-2", but not "about-" or
    // "about-02".
    if (found.size() < wanted.size() + 2 ||
        !EqualWithoutCase(found.substr(0, wanted.size()), wanted) || found[wanted.size()] != '-')
        return false;
    const std::string_view number = found.substr(wanted.size() + 1);
    return IsDecimal(number) && number[0] != '0';
}

std::string ExpectedMetaSlug(const std::string& alias, const std::string& name,
                             const std::string& id)
{
    if (!alias.empty())
        return alias;
    const std::string slug = SlugName(name);
    return slug.empty() ? id : slug;
}

std::map<std::string, ExpectedParent> ExpectedCategoryParents(const SourceRows& categories)
{
    // Filled completely before any parent is judged, since a category's row may come before its
    // parent's.
    std::map<std::string, std::string> parents;
    for (const CategoryRow& category : categories)
        parents[ValueText(category[column::kSid])] = TextOrEmpty(category[column::kParentSid]);
    std::map<std::string, ExpectedParent> expected;
    for (const auto& [id, parent] : parents) {
        // Adds the default entry with parent "0", which stays for a category whose parent is
        // itself, empty or not among the categories.
        ExpectedParent& placed = expected[id];
        if (parent == id || parents.count(parent) == 0)
            continue;
        placed.parent = parent;
        std::set<std::string> seen{id};
        // Climbs from parent to parent. With 1 under 2 and 2 under 1, the climb from 1 passes 2
        // and returns to 1, so 1 is marked, and 2 likewise. With 3 under 1 it goes 1, 2, 1 and
        // stops at the repeat: 3 hangs from the loop without being part of it, so its parent must
        // stay.
        for (std::string at = parent; parents.count(at) != 0; at = parents.at(at)) {
            if (at == id) {
                placed.mayBeTopLevel = true;
                break;
            }
            if (!seen.insert(at).second)
                break;
        }
    }
    return expected;
}

// Roles are compared exactly, so an empty or unknown one falls to subscriber and is never expected
// to have more rights.
std::string ExpectedGroup(const std::string& role)
{
    if (role == "admin")
        return "administrator";
    if (role == "editor")
        return "editor";
    if (role == "writer")
        return "contributor";
    return "subscriber";
}

std::string ExpectedScreenName(const SiteUser& user)
{
    return FormSafeText(user.nickname.empty() ? user.name : user.nickname);
}

std::map<std::string, std::string> ExpectedSettings(const SiteSnapshot& site, std::int64_t now)
{
    std::map<std::string, std::string> expected;
    if (const std::string* title = Option(site, "blogname"); title && !title->empty())
        expected["title"] = FormSafeText(*title);
    // The first of the two that has text wins. With no text in either, an empty description is
    // expected if bloginfo exists; otherwise the description gets no entry.
    const std::string* info = Option(site, "bloginfo");
    const std::string* siteDescription = Option(site, "site_description");
    if (info && !info->empty())
        expected["description"] = FormSafeText(*info);
    else if (siteDescription && !siteDescription->empty())
        expected["description"] = FormSafeText(*siteDescription);
    else if (info)
        expected["description"] = "";
    if (const std::string* keywords = Option(site, "site_key"))
        expected["keywords"] = FormSafeText(*keywords);
    if (const std::string* zone = Option(site, "timezone")) {
        // Hours are tried before zone names: "8" becomes "28800".
        if (const auto hours = HoursInSeconds(*zone)) {
            expected["timezone"] = std::to_string(*hours);
        } else {
            constexpr std::int64_t halfYear = 182 * 24 * 3600;
            std::string offsets;
            // Two moments half a year apart catch both offsets of a zone with daylight saving: New
            // York in January gives "-18000,-14400". A zone without it gives the same number
            // twice, and if neither moment yields an offset, no timezone is expected.
            for (const std::int64_t when : {now, now - halfYear}) {
                if (const auto offset = ZoneOffsetAt(*zone, when))
                    offsets += (offsets.empty() ? "" : ",") + std::to_string(*offset);
            }
            if (!offsets.empty())
                expected["timezone"] = offsets;
        }
    }
    if (const std::string* pageSize = Option(site, "index_lognum");
        pageSize && IsDecimal(*pageSize) && (*pageSize)[0] != '0' && pageSize->size() <= 6)
        expected["pageSize"] = *pageSize;
    ExpectCommentSettings(site, expected);
    return expected;
}

std::string ExpectedUploadPath(const std::string& emlogPath)
{
    // Looked for first, so a full address below the folder is cut to a site path as well:
    // "../content/uploadfile/1/thum-a.jpg" gives "/content/uploadfile/1/a.jpg". A full address
    // elsewhere stays whole but for the mark.
    const std::size_t at = emlogPath.find(kUploadFolder);
    if (at != std::string::npos)
        return WithoutThumbnailMark("/" + emlogPath.substr(at));
    if (emlogPath.find("://") != std::string::npos)
        return WithoutThumbnailMark(emlogPath);
    // Steps over each leading "../" or "./" and then over slashes, so that exactly one slash is
    // put in front: "../../img/a.png" gives "/img/a.png".
    std::size_t start = 0;
    while (StartsWith(emlogPath, start, "../") || StartsWith(emlogPath, start, "./"))
        start = emlogPath.find('/', start) + 1;
    while (start < emlogPath.size() && emlogPath[start] == '/')
        ++start;
    return WithoutThumbnailMark("/" + emlogPath.substr(start));
}

// Keeps postId as a view, so the id's text must live as long as this object. text is needed only
// during the call, as paths are copied out of it.
void UploadsShown::AddPost(std::string_view postId, std::string_view text)
{
    const std::uint64_t number = PostNumber(postId);
    for (std::size_t at = text.find(kUploadFolder); at != std::string_view::npos;
         at = text.find(kUploadFolder, at + kUploadFolder.size())) {
        const std::size_t end = std::min(text.find_first_of(kAddressEnd, at), text.size());
        // Must come out in the same form as ExpectedUploadPath gives, slash and thumbnail mark
        // included, or FirstPost would not find the file.
        std::string path = WithoutThumbnailMark("/" + std::string(text.substr(at, end - at)));
        const auto [entry, added] = first_.emplace(std::move(path), std::make_pair(number, postId));
        // emplace leaves an existing entry alone, so a lower id has to replace it here. Posts can
        // thus be added in any order.
        if (!added && number < entry->second.first)
            entry->second = {number, postId};
    }
}

std::string_view UploadsShown::FirstPost(const std::string& path) const
{
    const auto found = first_.find(path);
    return found == first_.end() ? std::string_view() : found->second.second;
}

std::string ExpectedUploadParent(const SiteAttachment& upload,
                                 const std::unordered_set<std::string_view>& written,
                                 const UploadsShown& shown)
{
    if (upload.postId != "0" && written.count(upload.postId) != 0)
        return upload.postId;
    // The post found here is not looked up in written, so shown must have been fed written posts
    // only.
    const std::string_view first = shown.FirstPost(ExpectedUploadPath(upload.filePath));
    return first.empty() ? "0" : std::string(first);
}

std::string JsonMember(std::string_view json, std::string_view key)
{
    const std::string quoted = "\"" + std::string(key) + "\"";
    std::size_t at = json.find(quoted);
    if (at == std::string_view::npos)
        return {};
    // Without a colon the inner find gives npos, and a search from there finds nothing, so one
    // test covers both cases. The next quote is taken as the start of the value, so the member
    // must be a string.
    at = json.find('"', json.find(':', at + quoted.size()));
    if (at == std::string_view::npos)
        return {};
    std::string value;
    for (++at; at < json.size() && json[at] != '"'; ++at) {
        // A backslash is handled together with the character after it, so an escaped quote does
        // not end the value. A lone one at the very end is kept as it is.
        if (json[at] != '\\' || at + 1 >= json.size()) {
            value += json[at];
            continue;
        }
        const char escaped = json[++at];
        // All four digits must lie within the text. Afterwards at stands on the last digit, and
        // the loop steps past it.
        if (escaped == 'u' && at + 4 < json.size()) {
            const unsigned long code =
                std::strtoul(std::string(json.substr(at + 1, 4)).c_str(), nullptr, 16);
            at += 4;
            if (code < 0x80) {
                value += static_cast<char>(code);
            } else if (code < 0x800) {
                value += static_cast<char>(0xC0 | (code >> 6));
                value += static_cast<char>(0x80 | (code & 0x3F));
            } else {
                value += static_cast<char>(0xE0 | (code >> 12));
                value += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                value += static_cast<char>(0x80 | (code & 0x3F));
            }
        } else {
            // Other escaped characters stand for themselves, which covers the quote, the slash and
            // the backslash.
            value += escaped == 'n'   ? '\n'
                     : escaped == 't' ? '\t'
                     : escaped == 'r' ? '\r'
                                      : escaped;
        }
    }
    return value;
}

} // namespace larchway
