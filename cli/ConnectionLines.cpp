/*
 * Describes in text where each side of the command connects, or which file stands in for it,
 * without connecting or checking anything. ConnectionLines picks the sides and SideLine builds a
 * server's line from its address, its encryption and the origin of its password.
 */
#include "ConnectionLines.h"

namespace larchway::cli {

namespace {

std::string PasswordSource(const ConnectionSettings& side, bool asked, const char* variable)
{
    // The order matters: a password typed in wins over the other origins, and an empty one is
    // blamed on the variable only when the defaults file is not in charge.
    if (asked)
        return "密码已在终端输入";
    if (!side.passwordGiven)
        return "密码取自选项文件";
    if (side.password.empty())
        return std::string("没有密码（") + variable + " 为空或未设置）";
    return std::string("密码来自 ") + variable;
}

/// Where the client library is sent: what the options leave empty is the defaults file's.
std::string Server(const ConnectionSettings& side)
{
    const std::string fromFile = "（取自选项文件）";
    std::string text = side.user.empty() ? fromFile : side.user;
    text += "@";
    // A socket replaces host and port, so neither is shown.
    if (!side.socket.empty())
        return text + "套接字 " + side.socket;
    text += side.host.empty() ? fromFile : side.host;
    // Port 0 is credited to the defaults file only if there is one; otherwise the number itself is
    // printed.
    text +=
        ":" + (side.port == 0 && !side.defaultsFile.empty() ? fromFile : std::to_string(side.port));
    return text;
}

std::string SideLine(const char* label, const ConnectionSettings& side, bool asked,
                     const char* variable)
{
    std::string line = std::string(label) + "：" + Server(side) + "，数据库 " + side.database +
                       "，表前缀 " + side.tablePrefix + "，字符集 " + side.charset;
    if (!side.defaultsFile.empty())
        line += "，选项文件 " + side.defaultsFile;
    // A CA alone implies encryption, whatever tls says.
    if (!side.tlsCa.empty())
        line += "，只用加密连接（CA " + side.tlsCa + "）";
    else if (side.tls)
        line += "，只用加密连接";
    return line + "，" + PasswordSource(side, asked, variable) + "\n";
}

} // namespace

std::string ConnectionLines(const CliOptions& options)
{
    std::string lines;
    // Undo works on the target alone.
    if (!options.undo) {
        if (!options.sourceDumpPath.empty())
            lines += "源数据库（Emlog）：读取文件 " + options.sourceDumpPath +
                     "（载入本程序临时启动的 MariaDB 服务器）\n";
        else
            lines += SideLine("源数据库（Emlog）", options.source, options.askSourcePassword,
                              "LARCHWAY_SOURCE_PASSWORD");
    }
    if (!options.targetDumpPath.empty())
        lines += "目标数据库（Typecho）：写成文件 " + options.targetDumpPath + "\n";
    else
        lines += SideLine("目标数据库（Typecho）", options.target, options.askTargetPassword,
                          "LARCHWAY_TARGET_PASSWORD");
    return lines;
}

} // namespace larchway::cli
