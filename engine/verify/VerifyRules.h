#pragma once

#include "engine/base/PostText.h"
#include "engine/source/SiteSnapshot.h"
#include "engine/source/SourceSnapshot.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace larchway {

// The verification's own reading of what the new blog must hold for a row of the old one,
// one rule a function, written from what the two blog engines do rather than from the
// writer, so that a fault of the writer shows as a difference.

/// The type a post or page has in the new blog: post or page, with "_draft" for a draft and
/// for a post whose password the target cannot hold.
std::string ExpectedPostType(const PostRow& post);

/// publish, or waiting for a post awaiting review.
std::string ExpectedPostStatus(const PostRow& post);

/// The password the new blog asks for; empty when none (or one too long to keep).
std::string ExpectedPostPassword(const PostRow& post);

/// Whether a visitor of the old blog saw the post (a protected one counts: it is listed).
bool PostShown(const PostRow& post);

/// A title as the target's editor stores it: HTML-escaped.
std::string ExpectedTitle(std::string_view title);

/// Whether \a stored is \a raw as the target's editor stores an escaped field (& < > " ' as
/// &amp; &lt; &gt; &quot; &#039;), compared without making the escaped text.
bool StoredEscaped(std::string_view raw, std::string_view stored);

/// A category's name as stored in the new blog: as the target's forms store it (see
/// FormSafeText).
std::string ExpectedMetaName(std::string_view name);

/// A tag's name as stored in the new blog (see TargetTagName): the target's editor finds a
/// tag by this name, so tags whose names come out alike are one tag there.
std::string ExpectedTagName(std::string_view name);

/// A comment's author (as the target's comment form stores it) and text (escaped) as stored
/// in the new blog.
std::string ExpectedCommentAuthor(std::string_view poster);
std::string ExpectedCommentText(std::string_view text);

/// A comment's browser as the new blog holds it: the source's (only the current generation
/// records one), cut to the width of the target's column.
std::string ExpectedCommentAgent(std::string_view agent);
/// Whether \a stored is that, compared without making it when nothing is cut.
bool CommentAgentMatches(std::string_view agent, std::string_view stored);

/// Whether the old blog let visitors comment at all (Emlog's iscomment, y when missing): when
/// not, no post of the new blog takes comments.
bool CommentsOpen(const SiteSnapshot& site);

/// The current generation's own excerpt of a post, which the new blog keeps as the custom
/// field `excerpt`: the excerpt column when it holds more than blanks, else empty (no field).
std::string_view ExpectedExcerpt(const PostRow& post, TextGeneration generation);

/// Whether the new blog's text of a post shows what the old blog's text \a content showed.
/// The current generation's Markdown gets the target's Markdown mark and is otherwise the
/// same; a classic HTML text has "<!--more-->" for "[break]", and a line break of it may have
/// become the space that the browser showed instead.
bool PostTextMatches(std::string_view content, std::string_view stored, TextGeneration generation);

/// Whether \a found is the slug \a wanted, or its renamed form wanted-N. Compared without
/// regard to ASCII case, as the target compares slugs.
bool SlugMatches(std::string_view wanted, std::string_view found);

/// The slug a category or tag asks for before renaming: its alias, else its name's slug,
/// else \a id.
std::string ExpectedMetaSlug(const std::string& alias, const std::string& name,
                             const std::string& id);

/// A category's parent in the new blog.
struct ExpectedParent
{
    std::string parent = "0"; ///< its parent in the old blog when that is one of its categories
    /// Its parents lead back to it: the new blog, which would walk them forever, may break
    /// the loop at this category.
    bool mayBeTopLevel = false;
};

/// Category id to its parent in the new blog.
std::map<std::string, ExpectedParent> ExpectedCategoryParents(const SourceRows& categories);

/// The group of an Emlog role in the new blog.
std::string ExpectedGroup(const std::string& role);

/// The name every post of an account shows: its nickname, else its user name, as the target's
/// profile form stores it. The founder's too, on the target's uid 1.
std::string ExpectedScreenName(const SiteUser& user);

/// The settings the new blog takes from the old one, by Typecho option name: the site's texts
/// as the target's settings form stores them, the timezone, the page size and the comment
/// settings that the target has too. The timezone is
/// given as every offset it may have been taken at (\a now and half a year before: a zone
/// with daylight saving has two), separated by ','.
std::map<std::string, std::string> ExpectedSettings(const SiteSnapshot& site, std::int64_t now);

/// An upload's path on the new site, from Emlog's filepath: from "content/uploadfile/" on,
/// else the path without its leading "../" and "./"; the original's name for a thumbnail's
/// ("thum-" before the name: the current generation stores an image so, its original beside).
std::string ExpectedUploadPath(const std::string& emlogPath);

/// Which posts show which uploaded files: every address below content/uploadfile/ in a
/// post's text, by the file's path on the new site (see ExpectedUploadPath).
class UploadsShown
{
public:
    /// Adds the files that the text of post \a postId (a decimal id) shows.
    void AddPost(std::string_view postId, std::string_view text);
    /// The post of the lowest id that shows the file at \a path, or empty.
    std::string_view FirstPost(const std::string& path) const;

private:
    std::unordered_map<std::string, std::pair<std::uint64_t, std::string_view>> first_;
};

/// The post an upload is attached to in the new blog: Emlog's blogid when the new blog holds
/// that post (\a written), else the first written post that shows the file (\a shown),
/// else "0" (unattached files are the ones the target's media library offers to delete).
std::string ExpectedUploadParent(const SiteAttachment& upload,
                                 const std::unordered_set<std::string_view>& written,
                                 const UploadsShown& shown);

/// The value of a string member \a key of a flat JSON object, decoded; empty when missing.
std::string JsonMember(std::string_view json, std::string_view key);

} // namespace larchway
