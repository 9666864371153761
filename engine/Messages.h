#pragma once

// What a run says to the operator.
namespace larchway::message {

inline constexpr char kCompleted[] = "转换完成。";
// The number of rows that did not reach the target, the log's path.
inline constexpr char kCompletedWithFailures[] =
    "转换完成。\n有%s条记录未能写入目标数据库，详见日志文件：%s";
inline constexpr char kLogWriteFailed[] = "\n写入日志文件出错：%s";
inline constexpr char kAskViewLog[] = "是否查看错误日志？";
inline constexpr char kAskViewLogCaption[] = "提示";
// The log's path, the system's reason.
inline constexpr char kLogNotCreated[] = "无法创建日志文件%s：%s";
// The side, the rejected prefix.
inline constexpr char kBadPrefix[] =
    "%s的表前缀“%s”无效：表前缀只能为空，或由英文字母、数字、下划线(_)和$组成。";
inline constexpr char kSourceSide[] = "Emlog";
inline constexpr char kTargetSide[] = "Typecho";
// The option file, the character set it chose, the one the side's setting asks for.
inline constexpr char kOptionFileCharset[] =
    "选项文件%s中的 default-character-set 把连接字符集改成了%s，而这一边的设置是%s："
    "请删去选项文件中的这一行，或把字符集设置改成与它相同。";
// The option file, the socket given.
inline constexpr char kOptionFileHost[] =
    "选项文件%s中的 host 使连接没有通过套接字%s：请删去选项文件中的 host，或不给出套接字。";
inline constexpr char kDryRunDone[] = "试运行完成，没有写入任何数据。";

} // namespace larchway::message
