#pragma once

// The command line's own texts; what the run and the verification say comes from the
// engine's catalogue (engine/model/Messages.h and its parts). The option parser keeps its help and
// its errors beside its table of flags. Arguments fill "%s" through FormatText.
namespace larchway::cli::text {

// The log, the number of its lines.
inline constexpr char kLogFileLine[] = "日志文件：%s（%s 行）";
// The backup file, the target database, the backup file.
inline constexpr char kBackupFileLine[] = "备份文件：%s（恢复：mariadb %s < %s）\n";
// The parser's error.
inline constexpr char kUsageError[] = "larchway-cli：%s\n用 --help 查看用法。\n";

// Passwords asked on the terminal.
inline constexpr char kSourcePasswordPrompt[] = "源数据库（Emlog）的密码：";
inline constexpr char kTargetPasswordPrompt[] = "目标数据库（Typecho）的密码：";
// The flag, the environment variable that can give the password instead.
inline constexpr char kPasswordNeedsTerminal[] =
    "larchway-cli：选项 %s 要在终端上输入密码，但标准输入不是终端；请改用环境变量 %s "
    "或选项文件。\n";
inline constexpr char kNoPasswordRead[] = "没有读到密码，已取消，没有连接任何数据库。\n";

// The summary file, the system's reason.
inline constexpr char kSummaryNotWritten[] = "写入摘要文件%s出错：%s\n";
inline constexpr char kSummaryNotCreated[] = "无法创建摘要文件%s：%s\n";

// A target table that cannot store 4-byte characters: the table, its character set, the
// rows that will fail; then the comments of those posts, when there are; then the table.
inline constexpr char kNarrowTable[] =
    "目标表%s的字符集是%s，存不下4字节字符（如表情符号）：其中%s行将写入失败%s。修复方法：ALTER "
    "TABLE `%s` CONVERT TO CHARACTER SET utf8mb4;\n";
// The comments skipped with the posts of kNarrowTable.
inline constexpr char kNarrowTableComments[] = "，这些文章的%s条评论也将因此跳过";

// The progress: what follows each milestone.
inline constexpr char kStartedStep[] = "连接源数据库…";
inline constexpr char kConnectingSourceStep[] = "连接源数据库，读取分类…";
inline constexpr char kCategoriesReadStep[] = "读取标签…";
inline constexpr char kTagsReadStep[] = "读取文章、评论数和评论…";
inline constexpr char kSourceReadStep[] = "连接目标数据库，写入分类…";
inline constexpr char kCategoriesWrittenStep[] = "写入文章和页面…";
inline constexpr char kPostsWrittenStep[] = "写入标签…";
inline constexpr char kTagsWrittenStep[] = "写入评论…";
inline constexpr char kDoneStep[] = "完成";
// Rows done, rows in all; rows a second; the time left, minutes and two-digit seconds.
inline constexpr char kRowsDone[] = " %s/%s 行";
inline constexpr char kRowsPerSecond[] = "  %s 行/秒";
inline constexpr char kTimeLeft[] = "  剩余 %s:%s";
// The percentage, the step: the progress without a terminal.
inline constexpr char kProgressLine[] = "进度 %s  %s\n";
inline constexpr char kNoTerminalToConfirm[] =
    "标准输入不是终端，无法确认是否替换目标数据库的内容，已取消。确认要替换时请加 --yes。";
// Besides y, Y and yes, the answer that confirms the replacement.
inline constexpr char kYesAnswer[] = "是";

// The checks of the connection paths: the flag, the path, then the system's reason.
inline constexpr char kFileUnreadable[] = "选项 %s 的文件“%s”无法读取：%s";
inline constexpr char kNotRegularFile[] = "选项 %s 的“%s”不是普通文件";
inline constexpr char kSocketUnusable[] = "选项 %s 的套接字“%s”无法使用：%s";
inline constexpr char kNotSocket[] = "选项 %s 的“%s”不是 Unix 套接字";

// The SQL-file road.
inline constexpr char kStartingServer[] = "正在启动临时 MariaDB 服务器……\n";
// The file.
inline constexpr char kLoadingDump[] = "正在载入 SQL 文件 %s……\n";
// The prefix found.
inline constexpr char kSourcePrefixFound[] = "源博客的表前缀：“%s”\n";
// Between two listed table names; after the listed ones when there are more, their number.
inline constexpr char kListSeparator[] = "、";
inline constexpr char kListCut[] = "……（共%s张）";

// The redirect rules: the reason; the file, the system's reason; the file, the addresses
// written, then kRedirectsLeftOut when some were left out.
inline constexpr char kRedirectsNotWritten[] = "没有写出重定向规则：%s\n";
inline constexpr char kRedirectsFileFailed[] =
    "无法写入重定向规则文件 %s：%s\n请检查路径和权限后用 --redirects-only 再写一次。\n";
inline constexpr char kRedirectsWritten[] = "重定向规则已写入 %s（%s 个旧地址%s）\n";
inline constexpr char kRedirectsLeftOut[] = "，%s 个未写入，见上";

// The verification: after the log could not be created; the rows differing.
inline constexpr char kVerifyResultsOnlyHere[] = "；校验结果只在这里显示。\n";
inline constexpr char kVerifyDiffering[] =
    "校验发现%s行与原博客不一致（见上面列出的前几处和日志）。\n";

// The summary tables' headings and rows.
inline constexpr char kTargetTableHeading[] = "目标表";
inline constexpr char kSourceRowsHeading[] = "源数据行";
inline constexpr char kWrittenHeading[] = "已写入";
inline constexpr char kFailedHeading[] = "写入失败";
inline constexpr char kSkippedHeading[] = "已跳过";
inline constexpr char kTimeHeading[] = "用时";
inline constexpr char kReadingRow[] = "读取源数据";
inline constexpr char kWritingRow[] = "写入目标数据";
inline constexpr char kTotalRow[] = "合计";
inline constexpr char kVerifyHeading[] = "校验";
inline constexpr char kCheckedHeading[] = "检查";
inline constexpr char kMatchingHeading[] = "一致";
inline constexpr char kDifferingHeading[] = "不一致";
inline constexpr char kChangesHeading[] = "转换后的改动";
inline constexpr char kPlannedRowsHeading[] = "将写入的行";
// Rows written differently from the source, each followed by their number.
inline constexpr char kSlugsRenamed[] = "别名已被占用、改用“别名-N”的文章：";
inline constexpr char kPostsKeptAsDrafts[] = "密码过长、作为草稿写入的文章：";
inline constexpr char kCommentsHeld[] = "作为待审核写入的评论：";
inline constexpr char kCategoryLinksDropped[] = "分类不在目标中而未写入的分类关联：";
inline constexpr char kTagLinksDropped[] = "文章不在目标中而未写入的标签关联：";
// A difference: the group, the row, the field, the old blog's value, the new blog's value.
inline constexpr char kVerifyDifference[] = "不一致：%s %s 的 %s，原博客为“%s”，新博客为“%s”\n";
// A change by the owner: what was done, the group, the row.
inline constexpr char kVerifyChange[] = "转换后在新博客中%s（不算错误）：%s %s\n";
// The dry run: the first tag's mid; the comments and the accounts it will not write.
inline constexpr char kDryRunNothingWritten[] = "试运行：没有向任何数据库写入。\n";
inline constexpr char kFirstTagMid[] = "第一个标签的 mid：%s（假定所有分类都写入成功）\n";
inline constexpr char kCommentsWithoutPost[] = "将跳过的评论（其文章不在源数据中）：%s\n";
inline constexpr char kUsersNotWritten[] = "将不写入的作者账户（uid、用户名或邮箱已被占用）：%s\n";

} // namespace larchway::cli::text
