#pragma once

#include "Version.h"

// The desktop program's own texts.
namespace larchway::ui::text {

inline constexpr char kApplicationName[] = "larchway";
inline constexpr char kOrganization[] = "应用程序向导生成的本地应用程序";
inline constexpr char kWindowCaption[] =
    "Larchway迁移工具 v" LARCHWAY_CAPTION_VERSION "  Larchway 开发组";
inline constexpr char kConvertTab[] = "数据库转换";
inline constexpr char kUsageTab[] = "使用说明";
inline constexpr char kAboutCommand[] = "关于 Larchway(&A)...";

inline constexpr char kSourceGroup[] = "Emlog";
inline constexpr char kTargetGroup[] = "Typecho";
inline constexpr char kHostLabel[] = "数据库地址：";
inline constexpr char kPortLabel[] = "端口号：";
inline constexpr char kUserLabel[] = "用户名：";
inline constexpr char kPasswordLabel[] = "密码：";
inline constexpr char kDatabaseLabel[] = "数据库名：";
inline constexpr char kPrefixLabel[] = "表前缀：";
inline constexpr char kCharsetLabel[] = "字符集：";
inline constexpr char kConvertButton[] = "转换>>>";
inline constexpr char kProgressLabel[] = "处理进度：";

inline constexpr char kUsageGroup[] = "使用说明";
inline constexpr char kUsageText[] =
    "使用：\n"
    "1.本地新建两个分别为emlog和typecho的数据库。\n"
    "2.导入需要转换的emlog数据和刚安装好typecho时候的数据(数据可以安装一个typecho得到)。\n"
    "3.设置好转换的参数，点击转换，等待转换成功。\n"
    "4.将转换好的typecho数据库数据导入typecho博客中即可。\n"
    "\n"
    "注意：\n"
    "1.接受转换的typecho数据库最好使用刚安装完后生成的数据库，否则可能造成数据丢失和未知的错误。";
inline constexpr char kPrivacyLine[] =
    "草稿、待审核的文章和加密文章转换后仍分别是草稿、待审核和加密的，不会被公开。";
inline constexpr char kHeldCommentsLine[] = "待审核的评论转换后仍是待审核的，不会被公开。";
inline constexpr char kWriteModeLine[] =
    "转换用多行插入批量写入，事务型表（InnoDB）每张表一个事务，结果与逐行写入相同，快得多。";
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
inline constexpr char kAboutNameLine[] = "Larchway，" LARCHWAY_SHORT_VERSION " 版";
inline constexpr char kOk[] = "确定";

} // namespace larchway::ui::text
