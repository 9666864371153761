/*
 * Applies the operator's OLD=NEW rules to texts, paths and URLs. Rules run one after another, each
 * on the result of the one before, so their order matters. Counted replacements go into the rule's
 * atomic counts, which WriteLog prints.
 */
#include "engine/model/UrlRewrite.h"

#include "engine/base/TextFormat.h"
#include "engine/model/ConversionLog.h"
#include "engine/model/LogMessages.h"

namespace larchway {

bool ParseUrlRewriteRule(const std::string& text, UrlRewriteRule& rule)
{
    // Later '=' signs belong to NEW: "a=b=c" gives "a" and "b=c". A refused text leaves \a rule as
    // it was.
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0)
        return false;
    rule.from = text.substr(0, equals);
    rule.to = text.substr(equals + 1);
    return true;
}

// The vector gets its final size at once: atomic counts can be neither copied nor moved, so it
// could not grow.
UrlRewriter::UrlRewriter(const std::vector<UrlRewriteRule>& rules) : rules_(rules.size())
{
    for (std::size_t i = 0; i < rules.size(); ++i)
        rules_[i].rule = rules[i];
}

std::string UrlRewriter::Replace(std::string_view text, Count where)
{
    std::string result(text);
    for (Counted& counted : rules_) {
        const std::string& from = counted.rule.from;
        std::string next;
        std::size_t start = 0;
        // The search resumes behind the replaced OLD, so a rule does not search its own NEW; an
        // empty OLD would never advance.
        for (std::size_t at = result.find(from); at != std::string::npos;
             at = result.find(from, start)) {
            next.append(result, start, at - start).append(counted.rule.to);
            start = at + from.size();
            if (where)
                ++(counted.*where);
        }
        // Still 0 means no match, since a match moves \a start past a non-empty OLD.
        if (start == 0)
            continue;
        next.append(result, start, std::string::npos);
        result = std::move(next);
    }
    return result;
}

std::string UrlRewriter::RewriteText(std::string_view text, bool count)
{
    return Replace(text, count ? &Counted::inTexts : nullptr);
}

std::string UrlRewriter::RewriteUrl(std::string_view url, bool count)
{
    return Replace(url, count ? &Counted::inUrls : nullptr);
}

std::string UrlRewriter::RewritePath(std::string_view path)
{
    std::string result(path);
    for (Counted& counted : rules_) {
        // Rules chain here too: "/a"="/b", then "/b"="/c", turn "/a/x" into "/c/x".
        if (result.compare(0, counted.rule.from.size(), counted.rule.from) == 0) {
            result.replace(0, counted.rule.from.size(), counted.rule.to);
            ++counted.inPaths;
        }
    }
    return result;
}

void UrlRewriter::WriteLog(ConversionLog& log) const
{
    for (const Counted& counted : rules_)
        log.Write(FormatText(message::kLogUrlRewritten,
                             {counted.rule.from, counted.rule.to, std::to_string(counted.inTexts),
                              std::to_string(counted.inPaths), std::to_string(counted.inUrls)}));
}

} // namespace larchway
