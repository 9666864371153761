#pragma once

#include "engine/model/ConnectionSettings.h"
#include "engine/model/UrlRewrite.h"
#include "engine/run/ConversionRun.h"

#include <string>
#include <vector>

namespace larchway::ui {

/// How one side connects besides its host and port: the command line's socket, TLS and
/// option-file flags.
struct SideConnection
{
    std::string socket;
    bool tls = false;
    std::string tlsCa;
    std::string defaultsFile;
};

/// The run options of the form's advanced part; the defaults are the run's own.
struct AdvancedSettings
{
    std::vector<UrlRewriteRule> urlRewrites;
    std::string logFolder; ///< empty: the run's default place
    /// The new Typecho's folder, where the check looks for every upload's file; empty: unchecked.
    std::string siteRoot;
    bool backup = RunOptions{}.backup;
    unsigned int connectTimeoutSeconds = RunOptions{}.connectTimeoutSeconds;
    SideConnection source;
    SideConnection target;
};

/// Adds what \a side gives to \a settings.
void ApplySide(const SideConnection& side, ConnectionSettings& settings);

/// The run's options for these settings; the log goes into the chosen folder.
RunOptions RunOptionsFor(const AdvancedSettings& advanced);

/// Where the check of a move logs: beside the run's log, never over it.
std::string VerifyLogPathFor(const AdvancedSettings& advanced);

/// The rules as the form shows them, one "OLD=NEW" a line.
std::string RewriteRulesText(const std::vector<UrlRewriteRule>& rules);
/// Reads one rule a line, blank lines skipped; false with the first bad line's number (from
/// 1) and text when a line is no rule.
bool ParseRewriteRules(const std::string& text, std::vector<UrlRewriteRule>& rules,
                       std::size_t& badLine, std::string& badText);

} // namespace larchway::ui
