#pragma once

#include "engine/model/UrlRewrite.h"

#include <cstddef>
#include <string>
#include <vector>

namespace larchway {

class ConversionPage;

/// One value that the new blog holds differently from what the old one showed.
struct VerifyDifference
{
    std::string id;       ///< the row's id in the old blog (a name for tags and settings)
    std::string field;    ///< the target column or fact, e.g. "title", "status", "count"
    std::string expected; ///< what the old blog's row means in the new blog
    std::string found;    ///< what the new blog holds
};

/// A row that the blog's owner added or changed in the new blog after the run: reported,
/// never counted as a difference.
struct VerifyChange
{
    std::string id;
    std::string what; ///< kVerifyAdded or kVerifyChanged
};

inline constexpr char kVerifyAdded[] = "added";
inline constexpr char kVerifyChanged[] = "changed";

/// How many differences and changes of one group a report names; the rest are counted.
inline constexpr std::size_t kVerifyNamedPerGroup = 10;

/// One kind of row: posts, pages, comments, categories, tags, accounts, settings, uploads.
struct VerifyGroup
{
    std::string name; ///< the group's key, as above
    std::size_t checked = 0;
    std::size_t matching = 0;
    std::size_t differing = 0;
    std::vector<VerifyDifference> differences; ///< the first kVerifyNamedPerGroup
    std::size_t changes = 0;                   ///< rows the owner added or changed
    std::vector<VerifyChange> namedChanges;    ///< the first kVerifyNamedPerGroup
};

enum class VerifyEnding
{
    Verified,       ///< both blogs were read and compared
    PrefixRejected, ///< a table prefix that cannot go into a statement
    SourceRefused,
    SourceReadFailed,
    TargetRefused,
    TargetReadFailed,
    Exception, ///< the client library raised
};

struct VerifyReport
{
    VerifyEnding ending = VerifyEnding::Verified;
    std::string error; ///< the server's or library's text for every other ending
    std::vector<VerifyGroup> groups;
    double seconds = 0;

    std::size_t Differing() const;
    std::size_t Changes() const;
    /// Compared, and every checked row matches.
    bool AllMatch() const { return ending == VerifyEnding::Verified && Differing() == 0; }
};

struct VerifyOptions
{
    /// The new blog's folder: every upload's file must be under it. Empty: files unchecked.
    std::string siteRoot;
    /// The run's --rewrite-url rules, which the new blog's texts and paths went through.
    std::vector<UrlRewriteRule> urlRewrites;
    unsigned int connectTimeoutSeconds = 10;
};

/// Reads both blogs with the page's settings and checks, as the new blog will show them,
/// that it holds what the old one showed. Writes nothing to either database; each group's
/// result and its first differences go to the page's log when it is open.
VerifyReport VerifyMove(ConversionPage& page, const VerifyOptions& options = {});

/// The group's name for the operator ("文章", "评论", ...).
const char* VerifyGroupLabel(const std::string& name);

} // namespace larchway
