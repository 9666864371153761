/*
 * Reads the address map from both databases, renders it as rules for one web server and writes
 * them to a file. The steps run in that order and a failure returns early with its own message, so
 * a failed database read leaves an existing file at the path untouched.
 */
#include "RedirectFile.h"

#include "CliOptions.h"
#include "UiTexts.h"
#include "engine/base/TextFormat.h"
#include "engine/redirect/RedirectMap.h"
#include "engine/redirect/RedirectRules.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace larchway::ui {

RedirectFileResult SaveRedirectFile(const ConnectionSettings& source,
                                    const ConnectionSettings& target, const std::string& format,
                                    bool urlRewrite, unsigned int connectTimeoutSeconds,
                                    const std::string& path)
{
    ConnectionTimeouts timeouts;
    timeouts.connectSeconds = connectTimeoutSeconds;
    RedirectRequest request;
    request.urlRewrite = urlRewrite;
    const RedirectMapResult read = ReadRedirectMap(source, target, request, timeouts);
    if (!read.ok)
        return {false, FormatText(text::kRedirectsReadFailed, {read.error}), {}};
    const bool apache = format == cli::kRedirectsApache;
    const RulesText rules = apache ? ApacheRules(read.map) : NginxRules(read.map);

    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file)
        file << rules.text;
    // Closing flushes the buffered text, so a write that fails late, on a full disk for example,
    // shows in the stream state tested next.
    if (file)
        file.close();
    if (!file)
        return {false, FormatText(text::kRedirectsWriteFailed, {path, std::strerror(errno)}), {}};

    RedirectFileResult result;
    result.saved = true;
    result.message = FormatText(text::kRedirectsSaved, {path, std::to_string(rules.written)});
    if (!rules.leftOut.empty())
        result.message +=
            FormatText(text::kRedirectsLeftOut, {std::to_string(rules.leftOut.size())});
    // One line per address, which CTabChild1 shows as the details of its message.
    for (const std::string& line : rules.leftOut)
        result.leftOut += line + "\n";
    result.message += FormatText(apache ? text::kApacheInstall : text::kNginxInstall, {path});
    return result;
}

} // namespace larchway::ui
