/*
 * Turns the advanced settings into what a connection and a run take, and converts the rewrite
 * rules to and from text. VerifyLogPathFor() goes through RunOptionsFor(), so both logs follow the
 * same choice of folder.
 */
#include "AdvancedSettings.h"

#include "engine/model/LogLocation.h"

#include <sstream>

namespace larchway::ui {

// Overwrites these four fields even when the side's are empty, and leaves the rest of settings
// alone.
void ApplySide(const SideConnection& side, ConnectionSettings& settings)
{
    settings.socket = side.socket;
    settings.tls = side.tls;
    settings.tlsCa = side.tlsCa;
    settings.defaultsFile = side.defaultsFile;
}

RunOptions RunOptionsFor(const AdvancedSettings& advanced)
{
    RunOptions options;
    if (!advanced.logFolder.empty()) {
        std::string folder = advanced.logFolder;
        // Both "/var/log" and "/var/log/" give "/var/log/log.txt"; an empty folder leaves logPath
        // at its default.
        if (folder.back() != '/')
            folder += '/';
        options.logPath = folder + "log.txt";
    }
    options.urlRewrites = advanced.urlRewrites;
    options.connectTimeoutSeconds = advanced.connectTimeoutSeconds;
    options.backup = advanced.backup;
    options.siteRoot = advanced.siteRoot;
    return options;
}

std::string VerifyLogPathFor(const AdvancedSettings& advanced)
{
    std::string runLog = RunOptionsFor(advanced).logPath;
    if (runLog.empty())
        runLog = DefaultLogPath();
    const std::size_t slash = runLog.rfind('/');
    // Keeps everything up to the last slash: "/var/log/log.txt" gives "/var/log/verify-log.txt",
    // and a path without a slash gives the bare file name.
    return runLog.substr(0, slash == std::string::npos ? 0 : slash + 1) + "verify-log.txt";
}

std::string RewriteRulesText(const std::vector<UrlRewriteRule>& rules)
{
    std::string text;
    for (const UrlRewriteRule& rule : rules)
        text += rule.from + "=" + rule.to + "\n";
    return text;
}

bool ParseRewriteRules(const std::string& text, std::vector<UrlRewriteRule>& rules,
                       std::size_t& badLine, std::string& badText)
{
    // The old content is dropped at once, so after a failure rules holds just those read before
    // the bad line.
    rules.clear();
    std::istringstream lines(text);
    std::string line;
    std::size_t number = 0;
    while (std::getline(lines, line)) {
        // Blank lines count too, so the number matches the line in the editor.
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        UrlRewriteRule rule;
        if (!ParseUrlRewriteRule(line, rule)) {
            badLine = number;
            badText = line;
            return false;
        }
        rules.push_back(std::move(rule));
    }
    return true;
}

} // namespace larchway::ui
