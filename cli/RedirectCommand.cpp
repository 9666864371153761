#include "RedirectCommand.h"

#include "CliTexts.h"
#include "engine/base/TextFormat.h"
#include "engine/redirect/RedirectMap.h"
#include "engine/redirect/RedirectRules.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <ostream>

namespace larchway::cli {

int WriteRedirects(const CliOptions& options, std::ostream& err)
{
    ConnectionTimeouts timeouts;
    timeouts.connectSeconds = options.connectTimeoutSeconds;
    RedirectRequest request;
    request.urlRewrite = options.targetUrlRewrite;
    request.base = options.redirectsBase;
    const Outcome<RedirectMap> read =
        ReadRedirectMap(options.source, options.target, request, timeouts);
    if (!read) {
        err << FormatText(text::kRedirectsNotWritten, {read.Error()});
        return kExitRedirectsFailed;
    }
    const RedirectMap& map = read.Value();
    const RulesText rules =
        options.redirectsFormat == kRedirectsApache ? ApacheRules(map) : NginxRules(map);
    for (const std::string& line : map.notes)
        err << line << '\n';
    for (const std::string& line : rules.leftOut)
        err << line << '\n';

    std::ofstream file(options.redirectsFile, std::ios::binary | std::ios::trunc);
    if (file)
        file << rules.text;
    if (file)
        file.close();
    if (!file) {
        err << FormatText(text::kRedirectsFileFailed,
                          {options.redirectsFile, std::strerror(errno)});
        return kExitRedirectsFailed;
    }
    err << FormatText(text::kRedirectsWritten,
                      {options.redirectsFile, std::to_string(rules.written),
                       rules.leftOut.empty() ? std::string()
                                             : FormatText(text::kRedirectsLeftOut,
                                                          {std::to_string(rules.leftOut.size())})});
    return kExitCompleted;
}

} // namespace larchway::cli
