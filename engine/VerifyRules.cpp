/*
 * Holds the rules that turn a value of the old blog into the value expected in the new one, and
 * the looser matches for values that may be stored in more than one form. The functions keep no
 * state and depend on their arguments alone, apart from the zone lookup for a timezone name. The
 * post rules build on one another: IsDraft decides the type, and together with the status it
 * decides PostShown, on which comment and count checks rely.
 */
#include "engine/VerifyRules.h"

#include "engine/HtmlEscape.h"
#include "engine/NullAsEmpty.h"
#include "engine/SlugName.h"
#include "engine/TextCodec.h"
#include "engine/TextFormat.h"
#include "engine/TimezoneOffset.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

namespace larchway {

namespace {

/// The widest password the target's column holds, in characters.
constexpr std::size_t kPasswordWidth = 32;

// Counts characters, not bytes, so a password of 32 accented letters still fits although it takes
// more than 32 bytes.
bool TooLongForTarget(const PostRow& post)
{
    return Utf8Length(TextOrEmpty(post[column::kPassword])) > kPasswordWidth;
}

// A password that does not fit makes the post a draft. ExpectedPostPassword returns an empty text
// for it, so without this rule the post would be expected in public with no password.
bool IsDraft(const PostRow& post)
{
    return post[column::kHide].compare("y") == 0 || TooLongForTarget(post);
}

// at must not be greater than text.size(): the subtraction is unsigned and would wrap to a huge
// number. at equal to the size is allowed and matches only an empty part.
bool StartsWith(std::string_view text, std::size_t at, std::string_view part)
{
    return text.size() - at >= part.size() && text.compare(at, part.size(), part) == 0;
}

// Folds A to Z only and does not depend on the locale. Bytes of multi-byte UTF-8 characters pass
// unchanged, so "É" and "é" stay different.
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

// Returns null for an option that is absent, which ExpectedSettings tells apart from one that is
// present but empty. The pointer is good only as long as site is unchanged.
const std::string* Option(const SiteSnapshot& site, const char* name)
{
    const auto found = site.options.find(name);
    return found == site.options.end() ? nullptr : &found->second;
}

/// Emlog's classic timezone: hours, such as "8", "-5" or "5.5".
std::optional<long> HoursInSeconds(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    const double hours = std::strtod(text.c_str(), &end);
    // The whole text has to be a number. strtod would also take exponents, hexadecimal, "inf" and
    // "nan", so their letters are refused. "5.5" gives 19800, while "15" is out of range and gives
    // nothing.
    if (end != text.c_str() + text.size() || text.find_first_of("eEnNxX ") != std::string::npos ||
        hours < -12 || hours > 14)
        return std::nullopt;
    return std::lround(hours * 3600);
}

} // namespace

std::string ExpectedPostType(const PostRow& post)
{
    // Draft is part of the type, not of the status: a hidden post that also awaits approval is
    // "post_draft" with the status "waiting".
    const std::string type = post[column::kType].compare("blog") == 0 ? "post" : "page";
    return IsDraft(post) ? type + "_draft" : type;
}

std::string ExpectedPostStatus(const PostRow& post)
{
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

// Compares as if raw had been escaped, without building that text. Each special character must
// meet its entity in stored: for raw "a<b" and stored "a&lt;b", the position goes 1, 5, 6 and ends
// at the size. Anything left over in stored fails the last test.
bool StoredEscaped(std::string_view raw, std::string_view stored)
{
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
    // Escaped only when it needs to be: the target's post editor puts names back as typed.
    return name.find_first_of("&<>\"'") == std::string_view::npos ? std::string(name)
                                                                  : EscapeHtml(name);
}

std::string ExpectedCommentAuthor(std::string_view poster)
{
    return EscapeHtml(poster);
}

std::string ExpectedCommentText(std::string_view text)
{
    return EscapeHtml(text);
}

bool PostTextMatches(std::string_view content, std::string_view stored, TextGeneration generation)
{
    // In this generation the text is stored unchanged behind the marker, so a text without the
    // marker does not match.
    if (generation == TextGeneration::Current) {
        constexpr std::string_view mark = "<!--markdown-->";
        return StartsWith(stored, 0, mark) && stored.substr(mark.size()) == content;
    }
    constexpr std::string_view sourceMore = "[break]";
    constexpr std::string_view targetMore = "<!--more-->";
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < content.size()) {
        const char c = content[i];
        // Tested before the plain comparison, so a "[break]" that was stored unconverted counts as
        // a mismatch.
        if (c == '[' && StartsWith(content, i, sourceMore)) {
            if (!StartsWith(stored, j, targetMore))
                return false;
            i += sourceMore.size();
            j += targetMore.size();
            continue;
        }
        if (j < stored.size() && c == stored[j]) {
            ++i;
            ++j;
            continue;
        }
        // A line break shown by the browser as a space may be stored as that space.
        const std::size_t lineBreak = StartsWith(content, i, "\r\n") ? 2
                                      : c == '\n' || c == '\r'       ? 1
                                                                     : 0;
        // A line break that was kept has already matched above, so here only a single space will
        // do. "\r\n" counts as one break: "a\r\nb" matches "a b", but not "ab" or "a" and "b" with
        // two spaces between.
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
    // Accepts the wanted slug with a hyphen and a number after it. The size test leaves room for
    // the hyphen and at least one digit, so the accesses below stay inside found. For "news",
    // "news-2" matches, but "news-", "news-02" and "news-old" do not.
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
    // A name that yields no slug falls back to the id, so the result is empty only if the id is.
    const std::string slug = SlugName(name);
    return slug.empty() ? id : slug;
}

std::map<std::string, ExpectedParent> ExpectedCategoryParents(const SourceRows& categories)
{
    // All parents are gathered first, because a category may come before its parent in the rows.
    std::map<std::string, std::string> parents;
    for (const CategoryRow& category : categories)
        parents[ValueText(category[column::kSid])] = TextOrEmpty(category[column::kParentSid]);
    std::map<std::string, ExpectedParent> expected;
    for (const auto& [id, parent] : parents) {
        ExpectedParent& placed = expected[id];
        // A category that names itself or an unknown parent keeps the default placement.
        if (parent == id || parents.count(parent) == 0)
            continue;
        placed.parent = parent;
        std::set<std::string> seen{id};
        // Follows the parents upwards to see whether they lead back to id. With 1 under 2 and 2
        // under 1, the walk from 1 reaches 2 and then 1, so 1 may be at the top level.
        for (std::string at = parent; parents.count(at) != 0; at = parents.at(at)) {
            if (at == id) {
                placed.mayBeTopLevel = true;
                break;
            }
            // Stops at a loop that id is not part of. With 3 under that same pair, the walk goes
            // 1, 2, 1 and would never end; 3 itself gets no such freedom.
            if (!seen.insert(at).second)
                break;
        }
    }
    return expected;
}

std::string ExpectedGroup(const std::string& role)
{
    if (role == "admin")
        return "administrator";
    if (role == "editor")
        return "editor";
    if (role == "writer")
        return "contributor";
    // Any other role, an empty one included, becomes a subscriber.
    return "subscriber";
}

std::string ExpectedScreenName(const SiteUser& user)
{
    return user.nickname.empty() ? user.name : user.nickname;
}

// A name is left out of the result when the old blog gives no usable value, and CheckSettings then
// does not check it.
std::map<std::string, std::string> ExpectedSettings(const SiteSnapshot& site, std::int64_t now)
{
    std::map<std::string, std::string> expected;
    if (const std::string* title = Option(site, "blogname"); title && !title->empty())
        expected["title"] = EscapeHtml(*title);
    // A filled bloginfo wins over site_description. If both are empty but bloginfo exists, an
    // empty description is expected; if neither exists, none is checked.
    const std::string* info = Option(site, "bloginfo");
    const std::string* siteDescription = Option(site, "site_description");
    if (info && !info->empty())
        expected["description"] = EscapeHtml(*info);
    else if (siteDescription && !siteDescription->empty())
        expected["description"] = EscapeHtml(*siteDescription);
    else if (info)
        expected["description"] = "";
    if (const std::string* keywords = Option(site, "site_key"))
        expected["keywords"] = EscapeHtml(*keywords);
    if (const std::string* zone = Option(site, "timezone")) {
        if (const auto hours = HoursInSeconds(*zone)) {
            expected["timezone"] = std::to_string(*hours);
        } else {
            // A zone with summer time has two offsets, and two moments half a year apart normally
            // catch both. A zone at one hour in winter and two in summer gives "3600,7200" or the
            // reverse, depending on now; a zone without a change gives the same number twice.
            constexpr std::int64_t halfYear = 182 * 24 * 3600;
            std::string offsets;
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
    return expected;
}

std::string ExpectedUploadPath(const std::string& emlogPath)
{
    constexpr std::string_view folder = "content/uploadfile/";
    // Searched first, so whatever stands before the folder is dropped, be it "../" or a full
    // address. "../content/uploadfile/a.jpg" becomes "/content/uploadfile/a.jpg".
    const std::size_t at = emlogPath.find(folder);
    if (at != std::string::npos)
        return "/" + emlogPath.substr(at);
    if (emlogPath.find("://") != std::string::npos)
        return emlogPath;
    std::size_t start = 0;
    // Each turn skips one "../" or "./" by going just past its slash, so start never passes the
    // end of the text. "../../img/a.png" becomes "/img/a.png".
    while (StartsWith(emlogPath, start, "../") || StartsWith(emlogPath, start, "./"))
        start = emlogPath.find('/', start) + 1;
    while (start < emlogPath.size() && emlogPath[start] == '/')
        ++start;
    return "/" + emlogPath.substr(start);
}

std::string ExpectedUploadParent(const SiteAttachment& upload,
                                 const std::unordered_map<std::string_view, std::size_t>& posts)
{
    // An upload whose post no longer exists is expected without a parent, just like one that never
    // had a post.
    return upload.postId != "0" && posts.count(upload.postId) != 0 ? upload.postId : "0";
}

std::string JsonMember(std::string_view json, std::string_view key)
{
    const std::string quoted = "\"" + std::string(key) + "\"";
    std::size_t at = json.find(quoted);
    if (at == std::string_view::npos)
        return {};
    // Takes the first quote after the colon that follows the key, so the member's value has to be
    // a string. If there is no colon, the inner search gives npos and the outer one then finds
    // nothing, which ends in an empty result.
    at = json.find('"', json.find(':', at + quoted.size()));
    if (at == std::string_view::npos)
        return {};
    std::string value;
    for (++at; at < json.size() && json[at] != '"'; ++at) {
        if (json[at] != '\\' || at + 1 >= json.size()) {
            value += json[at];
            continue;
        }
        const char escaped = json[++at];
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
            // Other escaped characters stand for themselves, so the "\/" that JSON writers often
            // put in paths becomes a plain slash.
            value += escaped == 'n'   ? '\n'
                     : escaped == 't' ? '\t'
                     : escaped == 'r' ? '\r'
                                      : escaped;
        }
    }
    return value;
}

} // namespace larchway
