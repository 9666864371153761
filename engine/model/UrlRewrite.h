#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace larchway {

class ConversionLog;

/// One --rewrite-url OLD=NEW: every OLD becomes NEW.
struct UrlRewriteRule
{
    std::string from;
    std::string to;
};

/// Reads "OLD=NEW", split at the first '='. OLD must not be empty; NEW may be.
bool ParseUrlRewriteRule(const std::string& text, UrlRewriteRule& rule);

/// Applies the rules in the order given, counting what each one replaced in post texts,
/// attachment paths and comment URLs. The counts may be taken on several threads at once (the
/// sessions that write a large table side by side).
class UrlRewriter
{
public:
    explicit UrlRewriter(const std::vector<UrlRewriteRule>& rules);

    bool Empty() const { return rules_.empty(); }
    /// A post text with every occurrence of each OLD replaced, left to right. The
    /// replacements are counted unless \a count is false (the same text made again).
    std::string RewriteText(std::string_view text, bool count = true);
    /// An attachment path whose start is OLD gets NEW instead.
    std::string RewritePath(std::string_view path);
    /// A comment's URL with every OLD replaced, counted unless \a count is false.
    std::string RewriteUrl(std::string_view url, bool count = true);
    /// One log line per rule with its counts.
    void WriteLog(ConversionLog& log) const;

private:
    struct Counted
    {
        UrlRewriteRule rule;
        std::atomic<std::size_t> inTexts{0};
        std::atomic<std::size_t> inPaths{0};
        std::atomic<std::size_t> inUrls{0};
    };
    using Count = std::atomic<std::size_t> Counted::*;
    /// Replaces every OLD in \a text, adding to the count \a where picks (none when null).
    std::string Replace(std::string_view text, Count where);
    std::vector<Counted> rules_;
};

} // namespace larchway
