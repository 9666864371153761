/*
 * Holds the wording of the desktop interface as compile-time constants, so that windows take their
 * captions, prompts and result messages from one place. CVerifyDlg reads its texts through
 * QString::fromUtf8, so the literals have to stay UTF-8. Texts containing %s are templates filled
 * by position: a rewording must keep the number and order of the placeholders. The version is
 * joined in as an adjacent literal, which works only while LARCHWAY_FILE_VERSION is a macro for a
 * string literal. Some sentences quote button or field captions, so a renamed caption has to be
 * changed there too.
 */
#pragma once

#include "Version.h"

// The desktop program's own texts.
namespace larchway::ui::text {

// Forms the scope of the remembered form together with kOrganization; changing either one would
// leave a form saved under the old pair unfound.
inline constexpr char kApplicationName[] = "larchway";
// The scope of the remembered form: the program's own organization and application name.
inline constexpr char kOrganization[] = "Larchway";
// The caption of the program's own message boxes.
inline constexpr char kProgramName[] = LARCHWAY_PRODUCT_NAME;
// The compiler joins the three literals: with a version of "1.2" the caption contains "v1.2"
// followed by two spaces and the team's name.
inline constexpr char kWindowCaption[] =
    "Larchway迁移工具 v" LARCHWAY_FILE_VERSION "  Larchway 开发组";
inline constexpr char kConvertTab[] = "数据库转换";
inline constexpr char kUsageTab[] = "使用说明";
// In Qt the & marks the next letter as the keyboard mnemonic, here A, and is not itself displayed.
inline constexpr char kAboutCommand[] = "关于 Larchway(&A)...";

inline constexpr char kSourceGroup[] = "Emlog";
inline constexpr char kTargetGroup[] = "Typecho";
inline constexpr char kHostLabel[] = "数据库地址：";
inline constexpr char kPortLabel[] = "端口号：";
inline constexpr char kUserLabel[] = "用户名：";
inline constexpr char kPasswordLabel[] = "密码：";
inline constexpr char kDatabaseLabel[] = "数据库名：";
// kSourcePrefixPlace quotes this caption without its colon, along with the group name in
// kSourceGroup, to send the user to the right field.
inline constexpr char kPrefixLabel[] = "表前缀：";
inline constexpr char kCharsetLabel[] = "字符集：";
inline constexpr char kConvertButton[] = "转换>>>";
inline constexpr char kProgressLabel[] = "处理进度：";
inline constexpr char kProgressIdle[] = "尚未开始。";
// The step, then the table and rows written of the rows to write when there are.
inline constexpr char kProgressTable[] = "%s  %s：%s / %s 行";
inline constexpr char kDryRunButton[] = "检查";
inline constexpr char kVerifyButton[] = "校验";
inline constexpr char kVerifying[] = "正在校验：读取两边的数据库并逐行比较…";
inline constexpr char kStopButton[] = "停止";
inline constexpr char kStopping[] = "正在停止：转换会在下一条语句处停下并回滚…";
inline constexpr char kAdvancedButton[] = "高级…";
inline constexpr char kDefaultsButton[] = "恢复默认";
// Quoted word for word in kNextSteps and in step 6 of kUsageText, as the way to keep old links
// working.
inline constexpr char kSaveRedirectsButton[] = "保存跳转规则…";
// Tells the user that closing means stopping, and that the target database then stays as it was
// before the conversion.
inline constexpr char kAskStopAndClose[] =
    "转换正在进行。是否停止转换并关闭窗口？\n停止后目标数据库保持转换前的样子。";
// The reset covers both connections and the advanced options, and the question says that the
// passwords go too, since they would have to be typed again.
inline constexpr char kAskDefaults[] =
    "是否把所有设置（两边的连接和“高级”中的选项）恢复为默认值？密码也会清空。";

// The completion box.
inline constexpr char kNextSteps[] =
    "接下来：\n"
    "1. 把 Emlog 网站的 content/uploadfile 文件夹复制到 Typecho 网站的根目录（在 Emlog "
    "网站目录中执行 "
    "cp -a --parents content/uploadfile /Typecho网站目录/），图片和附件才能显示。\n"
    "2. 点击“保存跳转规则…”保存 nginx 或 Apache 的跳转规则并加入网站配置，旧链接才会跳到新地址。\n"
    "3. 打开新博客检查文章、页面、评论、分类和标签，登录后台检查设置。";

// The advanced options.
inline constexpr char kAdvancedCaption[] = "高级选项";
// States the input format, one "old=new" pair per line; kBadRewriteRule is the message for a line
// that breaks it.
inline constexpr char kRewriteLabel[] = "网址替换（每行一条：旧地址=新地址）：";
inline constexpr char kBadRewriteRule[] =
    "网址替换的第%s行“%s”无效：应写成“旧地址=新地址”，旧地址不能为空。";
inline constexpr char kLogFolderLabel[] = "日志文件夹（空为默认位置）：";
inline constexpr char kBrowse[] = "浏览…";
inline constexpr char kBackupCheck[] = "清空目标表之前先备份（推荐）";
inline constexpr char kBackupOffWarning[] = "不备份时，转换会清空目标博客的文章、评论、分类和标签，"
                                            "出错后无法恢复。请先自行备份目标数据库。";
// Also labels the folder field in CVerifyDlg. An empty folder means that attachment files are not
// checked.
inline constexpr char kSiteRootLabel[] = "Typecho 网站目录（校验附件文件，空为不检查）：";
inline constexpr char kTimeoutLabel[] = "连接超时：";
// The leading space is part of the suffix and separates it from the number, as in "10 秒".
inline constexpr char kSecondsSuffix[] = " 秒";
inline constexpr char kSocketLabel[] = "套接字：";
inline constexpr char kTlsCheck[] = "加密连接（TLS），并检查服务器证书";
inline constexpr char kTlsCaLabel[] = "CA 证书文件：";
inline constexpr char kOptionFileLabel[] = "选项文件：";
inline constexpr char kCancel[] = "取消";

// The check of a move.
inline constexpr char kVerifyCaption[] = "校验新博客";
// The rows that differ.
inline constexpr char kVerifyDiffering[] =
    "校验发现%s行与原博客不一致（下面列出前几处，全部见日志）。请检查后重新转换。";
// The log file.
inline constexpr char kVerifyLogLine[] = "日志文件：%s";
// Takes the log file, then the reason it could not be created. The check's result is still shown
// in this case, just not logged.
inline constexpr char kVerifyLogNotOpened[] = "无法创建日志文件%s：%s；校验结果只在这里显示。";
inline constexpr char kVerifyAgain[] = "再次校验";
inline constexpr char kClose[] = "关闭";

// The choice per side: a server, or a file.
inline constexpr char kServerChoice[] = "服务器";
inline constexpr char kFileChoice[] = "文件";
inline constexpr char kSourceFileLabel[] = "备份文件：";
inline constexpr char kTargetFileLabel[] = "写入文件：";
inline constexpr char kSourceFileCaption[] = "选择 Emlog 备份或数据库导出文件";
// Qt's filter syntax: ";;" separates the entries, and the patterns of one entry stand in
// parentheses with spaces between them.
inline constexpr char kSourceFileFilter[] =
    "Emlog 备份或 SQL 导出 (*.zip *.sql *.sql.gz *.gz);;所有文件 (*)";
inline constexpr char kTargetFileCaption[] = "保存要导入 Typecho 的 SQL 文件";
inline constexpr char kTargetFileName[] = "typecho-import.sql";
inline constexpr char kTargetFileFilter[] = "SQL 文件 (*.sql);;所有文件 (*)";
// The side's name.
inline constexpr char kNoFileChosen[] = "请先为%s选择文件。没有连接任何数据库。";
// Where the window takes the source's table prefix when a file holds several blogs.
inline constexpr char kSourcePrefixPlace[] = "在 Emlog 一栏的“表前缀”中填写";
inline constexpr char kPreparingFiles[] = "正在启动临时 MariaDB 服务器并载入 SQL 文件…";
// Shown instead of a check when the target is a file: there is no database to compare until the
// file has been imported and the target switched to kServerChoice.
inline constexpr char kNoCheckOfAFile[] =
    "目标是要写入的 SQL 文件，没有数据库可以校验：导入文件后，把目标改为“服务器”再校验。";

// Saving the redirect rules.
inline constexpr char kRedirectsCaption[] = "保存跳转规则";
inline constexpr char kRedirectsServerLabel[] = "网站服务器：";
inline constexpr char kRedirectsUrlRewrite[] = "Typecho 已开启地址重写（新地址不带 /index.php）";
// The .conf ending matches the first entry of kRedirectsFileFilter, so the suggested file stays
// visible under that filter.
inline constexpr char kRedirectsFileName[] = "larchway-redirects.conf";
inline constexpr char kRedirectsFileFilter[] = "跳转规则 (*.conf *.htaccess);;所有文件 (*)";
// The server's error.
inline constexpr char kRedirectsReadFailed[] = "没有写出跳转规则：%s";
// The file, the system's reason.
inline constexpr char kRedirectsWriteFailed[] =
    "无法写入跳转规则文件%s：%s\n请检查路径和权限后再保存一次。";
// The file, the old addresses written.
inline constexpr char kRedirectsSaved[] = "跳转规则已写入 %s（%s 个旧地址）。";
// The old addresses left out.
inline constexpr char kRedirectsLeftOut[] = "\n%s 个旧地址无法安全写入规则文件，没有写入（见下）。";
// The file: what goes into nginx's configuration.
inline constexpr char kNginxInstall[] =
    "\n\n在 nginx 配置的 http 块中加入：\n    include %s;\n"
    "在网站的 server 块中加入：\n    if ($larchway_redirect) { return 301 $larchway_redirect; }\n"
    "如果 http 块已设置 map_hash_bucket_size 或 "
    "map_hash_max_size，保留较大的值并删去文件中的那一行。\n"
    "然后执行 nginx -t 检查，再执行 nginx -s reload。";
// The file: what goes into Apache's configuration.
inline constexpr char kApacheInstall[] =
    "\n\n启用 mod_rewrite（a2enmod rewrite），在网站的 VirtualHost 中加入：\n    Include %s\n"
    "或把文件内容粘贴到网站 .htaccess 的最前面（Typecho 自己的重写规则之前）。\n"
    "然后执行 apachectl -t 检查，再执行 systemctl reload apache2。";

inline constexpr char kUsageGroup[] = "使用说明";
// The steps are in working order: the read-only check comes before the conversion, and the
// row-by-row verification after the files and redirects are in place. Button captions are quoted
// here literally.
inline constexpr char kUsageText[] =
    "使用：\n"
    "1. 安装一个新的 Typecho 博客，转换直接写入它的数据库（会替换其中的文章、评论、分类和标签）。\n"
    "2. 备份两边的数据库；转换前程序也会把目标表原有的数据备份到日志旁。\n"
    "3. 填好两边的连接，点击“检查”：只读取，不写入，列出将写入的内容和需要注意的表。\n"
    "4. 点击“转换>>>”，确认后等待完成；需要时可点击“停止”，目标数据库保持原样。\n"
    "5. 把 Emlog 网站的 content/uploadfile 文件夹复制到 Typecho 网站的根目录。\n"
    "6. 点击“保存跳转规则…”，按提示把规则加入 nginx 或 Apache 的配置，旧链接跳到新地址。\n"
    "7. 点击“校验”逐行核对新博客与原博客（在“高级”中填写 Typecho 网站目录可同时检查附件文件），"
    "再打开新博客检查文章、评论、分类和标签，登录后台检查设置。";
// Describes the route without a direct database connection: a file is chosen on both sides, and
// the written SQL file is then imported by hand. It names the local MariaDB server programs as a
// requirement.
inline constexpr char kFileRoadLine[] =
    "只能通过主机面板（phpMyAdmin）访问数据库时：在 Emlog 一栏选“文件”，选择 Emlog "
    "后台“数据备份”下载的 .zip 或数据库导出的 .sql/.sql.gz；在 Typecho 一栏选“文件”，转换写出一个 "
    "SQL 文件，再用 phpMyAdmin 的“导入”页面（或 mariadb 数据库名 < 文件）导入刚安装好的 Typecho "
    "的数据库。读写文件需要本机装有 MariaDB 服务器程序（mariadb-server），程序自己启动并停止它。";
// A promise about what stays unpublished; it has to be kept in step with how the conversion treats
// drafts, pending posts and encrypted posts.
inline constexpr char kPrivacyLine[] =
    "草稿、待审核的文章和加密文章转换后仍分别是草稿、待审核和加密的，不会被公开。";
inline constexpr char kHeldCommentsLine[] = "待审核的评论转换后仍是待审核的，不会被公开。";
// Explains why stopping early leaves the target unchanged: rows go into new tables beside the old
// ones, which are swapped in together at the end.
inline constexpr char kWriteModeLine[] =
    "转换用多行插入批量写入目标表旁边的新表，完成时一次换上，结果与逐行写入相同，快得多；"
    "在那之前无论因为什么停下，目标数据库都保持原样。";
inline constexpr char kAboutGroup[] = "关于";
inline constexpr char kAuthorLine[] = "作者：Larchway 开发组";
inline constexpr char kVersionLine[] = "版本：" LARCHWAY_FILE_VERSION;
inline constexpr char kFeedbackLine[] = "反馈：问题和建议请提交到 Larchway 项目的问题跟踪页面";
inline constexpr char kContactLine[] = "联系：Larchway 开发组";
inline constexpr char kCredits[] =
    "致谢：Larchway 的界面基于 Qt 6 构建，数据库访问使用 MySQL++ 与 MariaDB Connector/C。\n"
    "感谢这些项目的开发者和维护者。\n"
    "Larchway 是自由软件，按原样提供，使用前请备份您的数据库。";

inline constexpr char kAboutCaption[] = "关于 Larchway";
// The version macro stands between two literals, so "1.2" gives "Larchway，1.2 版".
inline constexpr char kAboutNameLine[] = "Larchway，" LARCHWAY_FILE_VERSION " 版";

// The buttons of the program's own boxes.
inline constexpr char kOk[] = "确定";
// Y and N in the next two captions are mnemonics, so the question can be answered from the
// keyboard.
inline constexpr char kYes[] = "是(&Y)";
inline constexpr char kNo[] = "否(&N)";

} // namespace larchway::ui::text
