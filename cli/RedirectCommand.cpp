/*
 * Reads a redirect map from the two databases, renders it as Apache or Nginx rules and writes them
 * to the requested file, with notes, failures and the closing count all going to the error stream.
 */
#include "RedirectCommand.h"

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
    const RedirectMapResult read =
        ReadRedirectMap(options.source, options.target, request, timeouts);
    if (!read.ok) {
        err << "没有写出重定向规则：" << read.error << '\n';
        return kExitRedirectsFailed;
    }
    // Any format other than Apache's gets Nginx rules.
    const RulesText rules =
        options.redirectsFormat == kRedirectsApache ? ApacheRules(read.map) : NginxRules(read.map);
    for (const std::string& line : read.map.notes)
        err << line << '\n';
    // Told before the closing line, which refers to them as listed above.
    for (const std::string& line : rules.leftOut)
        err << line << '\n';

    // Opening empties an earlier file, so it waits until the map has been read.
    std::ofstream file(options.redirectsFile, std::ios::binary | std::ios::trunc);
    if (file)
        file << rules.text;
    // Closing flushes what is still buffered, so a disk that fills up only now fails the check
    // below.
    if (file)
        file.close();
    if (!file) {
        err << "无法写入重定向规则文件 " << options.redirectsFile << "：" << std::strerror(errno)
            << "\n请检查路径和权限后用 --redirects-only 再写一次。\n";
        return kExitRedirectsFailed;
    }
    err << "重定向规则已写入 " << options.redirectsFile << "（" << rules.written << " 个旧地址";
    if (!rules.leftOut.empty())
        err << "，" << rules.leftOut.size() << " 个未写入，见上";
    err << "）\n";
    return kExitCompleted;
}

} // namespace larchway::cli
