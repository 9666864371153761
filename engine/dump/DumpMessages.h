#pragma once

// What the dump-file road (a private server, a dump loaded into it, a file written from it)
// says to the operator.
namespace larchway::message {

inline constexpr char kServerMissing[] =
    "没有找到 MariaDB 服务器程序（mariadbd）：读写 SQL 文件需要它。请安装 Debian 软件包 "
    "mariadb-server（sudo apt-get install mariadb-server；不必启动系统的数据库服务）。";
inline constexpr char kClientMissing[] =
    "没有找到 MariaDB 客户端程序（mariadb）：请安装 Debian 软件包 mariadb-server。";
// The folder, the system's reason.
inline constexpr char kServerFolderFailed[] = "无法创建临时文件夹%s：%s";
// The program, the last lines of its log.
inline constexpr char kServerStartFailed[] = "临时 MariaDB 服务器没有启动（%s）：\n%s";
inline constexpr char kServerInterrupted[] = "已中断：临时服务器已停止，没有改动任何数据库。";

// The file, the system's or the library's reason.
inline constexpr char kDumpUnreadable[] = "无法读取 SQL 文件%s：%s";
// The file, the number of .sql files found in it.
inline constexpr char kZipSqlCount[] =
    "ZIP 文件%s中应当正好有一个 .sql 文件（Emlog 的数据备份就是这样），实际有%s个。";
inline constexpr char kDumpEmpty[] = "SQL 文件%s是空的。";
// The file, the line, the client's message.
inline constexpr char kDumpLoadFailed[] =
    "SQL 文件%s在第%s行载入失败，转换没有开始：\n%s\n请检查这是否是完整的 Emlog "
    "数据备份或数据库导出文件。";
// The file, the last line.
inline constexpr char kDumpTruncated[] =
    "SQL 文件%s不完整：在第%s行之后中断（缺少导出工具写在文件末尾的结束行），转换没有开始。"
    "请重新导出或重新下载。";
// The file, the tables found ("a、b"; or "无").
inline constexpr char kNoEmlogTables[] =
    "SQL 文件%s中没有 Emlog 的表（需要 blog、comment、sort 和 tag 四张表，前缀相同）。"
    "文件中的表：%s";
// The file, the table sets found ("emlog_、blog_").
inline constexpr char kSeveralEmlogTables[] =
    "SQL 文件%s中有多套 Emlog 的表，表前缀分别是%s：请指定要转换的那一套的表前缀。";
// The file, the prefix asked for, the prefixes found.
inline constexpr char kPrefixNotInDump[] =
    "SQL 文件%s中没有表前缀为“%s”的 Emlog 表；文件中的 Emlog 表前缀：%s";
inline constexpr char kNothingFound[] = "无";

// The file, the system's or the server's reason.
inline constexpr char kTargetDumpFailed[] = "无法写出 SQL 文件%s：%s";
// The file, the prefix, the statements above the size, how to import it.
inline constexpr char kTargetDumpWritten[] =
    "已写出 SQL 文件%s（表前缀 %s）。把它导入刚安装好的 Typecho 的数据库：phpMyAdmin 的“导入”"
    "页面（文件太大时先用 gzip 压缩），或 mariadb 数据库名 < 文件。";
// The number of statements, the limit in bytes.
inline constexpr char kTargetDumpLargeStatements[] =
    "其中%s条语句超过%s字节（单行数据太长）：主机的 max_allowed_packet 较小时导入会失败。";
inline constexpr char kTargetDumpNotWritten[] = "转换没有完成，没有写出 SQL 文件。";

} // namespace larchway::message
