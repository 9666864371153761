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
// The side, the host, the port; then the server's own text on a line of its own.
inline constexpr char kConnectRefused[] = "无法连接%s数据库（%s，端口%s）：\n%s";
// The side, the host, the port; what it was in words; the server's own text.
inline constexpr char kConnectFailedInWords[] = "无法连接%s数据库（%s，端口%s）：\n%s\n%s";
// The host, the port.
inline constexpr char kNothingListens[] =
    "连接被拒绝：%s的端口%s上没有数据库服务器在监听。请检查端口，以及数据库服务器是否已启动。";
// The seconds waited.
inline constexpr char kConnectTimedOut[] =
    "连接超时：%"
    "s秒内没有得到服务器的应答（主机可能已关机，或防火墙丢弃了连接）。请检查服务器名和端口，"
    "或用 --connect-timeout 等得更久。";
// The host.
inline constexpr char kNoSuchHost[] = "找不到主机%s：这个名字查不到地址。请检查服务器名。";
inline constexpr char kHostUnreachable[] =
    "主机%s不可达：网络中没有通往它的路径。请检查服务器名和网络。";
inline constexpr char kDefaultSocket[] = "（本机默认的套接字）";
// The socket path.
inline constexpr char kNoSocketListens[] =
    "套接字%s不存在，或没有数据库服务器在那里监听。请检查套接字路径，以及数据库服务器是否已启动。";
// The side, the port as given.
inline constexpr char kBadPort[] =
    "%s的端口“%s”无效：端口必须是0到65535之间的数字（0表示默认端口）。没有连接任何数据库。";
// The source table, the server's error.
inline constexpr char kSourceReadFailed[] =
    "读取Emlog数据库的表%s出错，转换已停止，两边的数据库都没有改动：\n%s\n"
    "请检查源数据库名和表前缀。";
// The missing tables.
// The missing tables, "a、b".
inline constexpr char kTablesMissing[] = "目标数据库缺少表：%s";
inline constexpr char kTargetTablesMissing[] =
    "目标数据库缺少表：%s\n转换已停止，没有删除任何数据。请检查目标数据库名和表前缀。";
// The unfit columns, "a；b".
inline constexpr char kColumnsUnfit[] =
    "目标数据库的表与Typecho的不符：%s\n转换已停止，没有删除任何数据。请检查目标数据库名和表前缀，"
    "或按Typecho安装时建立的表结构补上这些列。";
// The database, the prefix.
inline constexpr char kTargetLocked[] =
    "另一个转换正在写入目标数据库%s（表前缀%s），本次转换已停止，没有删除任何数据。"
    "请等那次转换结束后再试。";
// The backup file, the reason.
inline constexpr char kBackupFailed[] =
    "无法写入目标表的备份文件%s：%s\n转换已停止，没有删除任何数据。";
// The target table, the server's error.
inline constexpr char kDeleteFailed[] =
    "清空目标表%s出错，转换已停止，没有写入任何数据：\n%s\n请确认目标数据库用户有DELETE权限。";
// What happened, the server's error, the rows not written, the log.
inline constexpr char kWriteStopped[] =
    "转换没有完成：%s（%s）。\n有%s条记录没有写入目标数据库，详见日志文件：%s";
inline constexpr char kInterruptedBeforeWriting[] = "转换被中断，目标数据库没有改动。";
// The rows not written, the log.
inline constexpr char kInterrupted[] =
    "转换被中断，没有完成：未提交的事务已回滚。\n有%s条记录没有写入目标数据库，详见日志文件：%s";
// How a stop of the write phase reads when the target kept none of its rows.
inline constexpr char kTargetUnchanged[] = "\n目标数据库没有改变。";
// The new table, the server's error.
inline constexpr char kNewTablesFailed[] =
    "无法在目标数据库中建立新表%s，转换已停止，目标数据库没有改变：\n%s";
// The live table someone wrote into.
inline constexpr char kTargetChanged[] =
    "转换期间有人写入了目标表%s（例如博客的访客发表了评论），为了不丢失这些数据，转换已停止，"
    "目标数据库没有改变。请在没有人写入博客时再试。";
// The server's error.
inline constexpr char kSwapFailed[] = "无法用新表替换目标表，转换已停止，目标数据库没有改变：\n%s";
// The rows not written, the log.
inline constexpr char kInterruptedNothingKept[] =
    "转换被中断，没有完成，目标数据库没有改变。\n有%s条记录没有写入目标数据库，详见日志文件：%s";
// Undoing the last run: the database, the live prefix, the prefix of the replaced tables.
inline constexpr char kUndone[] =
    "已撤销上次转换：数据库%s中表前缀为%s的表恢复为转换前的内容。\n"
    "转换写入的表现在以%s为前缀保存，再撤销一次即可换回；下一次转换会删除它们。";
// The database, the prefix of the replaced tables.
inline constexpr char kNothingToUndo[] =
    "没有可以撤销的转换：数据库%s中没有上次转换替换下来的表（%s…）。目标数据库没有改变。";
// The database, the live prefix.
inline constexpr char kUndoLocked[] =
    "另一个转换正在写入目标数据库%s（表前缀%s），没有撤销任何内容。请等那次转换结束后再试。";
// The server's error.
inline constexpr char kUndoFailed[] = "撤销上次转换出错，目标数据库没有改变：\n%s";
// The database, the prefix, then posts, pages, comments, categories, tags, other accounts.
inline constexpr char kTargetHoldings[] =
    "目标数据库%s（表前缀%s）现有：文章%s篇、页面%s个、评论%s条、分类%s个、标签%s个，"
    "安装时的管理员以外的账户%s个。";
inline constexpr char kTargetLooksFresh[] = "看起来是刚安装的Typecho。";
inline constexpr char kTargetNotFresh[] =
    "这不是刚安装的Typecho：这些文章、页面、评论、分类和标签将被源博客的内容替换"
    "（账户保留）。";
inline constexpr char kStopCannotBeUndone[] =
    "\n注意：目标表不支持事务，且数据库用户没有建表权限（CREATE、DROP、ALTER），转换中途停止时"
    "服务器无法撤销已写入的内容：程序会用备份文件恢复转换前的内容（不备份时无法恢复）。";
// The holdings text.
inline constexpr char kConfirmReplace[] =
    "%s\n转换将替换这些内容。替换下来的表会保留到下一次转换，可以撤销。确定要继续吗？";
// The holdings text.
inline constexpr char kConfirmReplaceInPlace[] =
    "%s\n转换将在一个事务中清空并重写这些表；数据库用户没有建表权限，完成后无法撤销，"
    "只能用备份文件恢复。确定要继续吗？";
inline constexpr char kConfirmReplaceCaption[] = "确认替换目标数据库的内容";
inline constexpr char kDeclined[] = "已取消，目标数据库没有改变。";
// The step of ProgressDetail while the backup saves a table's rows (no total).
inline constexpr char kBackingUpTableStep[] = "备份表";
// The step of ProgressDetail while a table's rows are written.
inline constexpr char kWritingTableStep[] = "写入表";
// The backup file, the database, the backup file.
inline constexpr char kBackupSaved[] =
    "\n目标表原有的数据已备份到：%s\n需要恢复时执行：mariadb %s < %s";

} // namespace larchway::message
