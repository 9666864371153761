#pragma once

// The lines a run writes to its log, and the texts they and the messages put in: one part of
// the engine's catalogue of texts (namespace message), beside Messages.h (what a run says to
// the operator), RedirectMessages.h (the redirect rules) and DumpMessages.h (the SQL-file
// road). The lines end in a newline; their arguments fill "%s" through FormatText.
namespace larchway::message {

// Writing the rows. The target prefix, then the server's error text.
inline constexpr char kLogMetasFailed[] = "插入表%smetas出错，错误%s\n";
inline constexpr char kLogContentsFailed[] = "插入表%scontents出错，错误%s\n";
inline constexpr char kLogRelationshipsFailed[] = "插入表%srelationships出错，错误%s\n";
inline constexpr char kLogCommentsFailed[] = "插入表%scomments出错，错误%s\n";
// The comment's id, its post's id, the target prefix.
inline constexpr char kLogCommentSkipped[] = "跳过评论%s：文章%s不在表%scontents中\n";
inline constexpr char kLogMaxMidFailed[] = "查询表%smetas的最大mid出错，错误%s\n";
inline constexpr char kLogStrictModeFailed[] = "设置目标会话的严格模式出错，错误%s\n";
inline constexpr char kLogRecountFailed[] = "统计表%smetas的文章数出错，错误%s\n";
inline constexpr char kLogParentFailed[] = "更新表%smetas的父分类出错，错误%s\n";
// The post's id, its slug, the slug written instead.
inline constexpr char kLogSlugRenamed[] = "文章%s的别名%s已被占用，改用%s\n";
// The category's id, its alias, the slug written instead.
inline constexpr char kLogCategorySlugRenamed[] = "分类%s的别名%s已被占用，改用%s\n";
// The category's id, the description column's width.
inline constexpr char kLogDescriptionCut[] = "分类%s的描述超过%s个字符，超出的部分未写入\n";
// The comment's id, its parent's id.
inline constexpr char kLogCommentLoopCut[] =
    "评论%s的上级评论%s的回复链又回到了它自己：已作为顶层评论写入（上级为0），否则Typecho会沿"
    "回复链无限查找\n";
// The post's id, the title column's width.
inline constexpr char kLogTitleCut[] = "文章%s的标题转义后超过%s个字符，超出的部分未写入\n";
// The post's id, the password column's width.
inline constexpr char kLogPasswordTooLong[] =
    "文章%s的密码超过%s个字符，目标无法保存：已作为草稿写入，不设密码\n";
// A name that held what Typecho's forms refuse: the category's id, or the comment's id, then
// the source's text and the text written.
inline constexpr char kLogCategoryNameMadeSafe[] =
    "分类%s的名称“%s”含有Typecho表单不接受的字符（< > \" ( ) \\ 或控制字符），已写作“%s”\n";
inline constexpr char kLogTagNameMadeSafe[] =
    "标签“%s”含有Typecho表单不接受的字符（< > \" ( ) \\ 或控制字符），已写作“%s”\n";
inline constexpr char kLogCommentAuthorMadeSafe[] =
    "评论%s的作者“%s”含有Typecho表单不接受的字符（< > \" ( ) \\ 或控制字符），已写作“%s”\n";
// The tag's name in the source, the name of the tag it joins.
inline constexpr char kLogTagMerged[] =
    "标签“%s”与前面的同名标签“%s”合并为一个标签，文章都归入它\n";
// The post's id, the category's id, the target prefix.
inline constexpr char kLogCategoryLinkDropped[] = "跳过文章%s的分类关联：分类%s不在表%smetas中\n";
// The target prefix, the server's error text.
inline constexpr char kLogFieldsFailed[] = "插入表%sfields出错，错误%s\n";

// The site beyond posts: accounts and settings.
// The user's name and uid, the target prefix, what is taken ("uid、用户名").
inline constexpr char kLogUserTaken[] =
    "用户%s（uid %s）未写入：目标表%susers中%s已被其他账户占用，其文章和评论归入uid 1\n";
// The user's name and uid, the target prefix.
inline constexpr char kLogUserUpdated[] =
    "用户%s（uid %s）已在目标表%susers中（uid、用户名和邮箱都相同），已按源博客更新其密码、昵称、"
    "邮箱和用户组\n";
// The target prefix, then the screen name written or the server's error text.
inline constexpr char kLogFounderNamed[] =
    "目标表%susers的uid 1保留其登录名、密码和邮箱，昵称改为源博客站长的“%s”\n";
inline constexpr char kLogFounderNameFailed[] = "更新表%susers中uid 1的昵称出错，错误%s\n";
// The user's name and uid, the name the source shows, the screen name written.
inline constexpr char kLogScreenNameMadeSafe[] =
    "用户%s（uid %s）的昵称“%s”含有Typecho表单不接受的字符（< > \" ( ) \\ 或控制字符），已写作"
    "“%s”\n";
// The target prefix, the user's name and uid, the server's error text.
inline constexpr char kLogUserUpdateFailed[] = "更新表%susers中的用户%s（uid %s）出错，错误%s\n";
// The user's name and uid, the target prefix, the server's error text.
inline constexpr char kLogUserFailed[] =
    "写入用户%s（uid %s）到表%susers出错，错误%s；其文章和评论归入uid 1\n";
inline constexpr char kUserTakenUid[] = "uid";
inline constexpr char kUserTakenName[] = "用户名";
inline constexpr char kUserTakenMail[] = "邮箱";
// The setting's name, the target prefix, the reason.
inline constexpr char kLogSettingFailed[] = "站点设置%s未能写入表%soptions：%s\n";
inline constexpr char kSettingBadTimezone[] =
    "源博客的时区“%s”既不是小时数，也不是本机时区数据库中的时区名";
inline constexpr char kSettingBadPageSize[] = "源博客的每页文章数“%s”不是正整数";
// The source's option name, its value.
inline constexpr char kSettingBadCount[] = "源博客的设置%s的值“%s”不是有效的数目";
// The setting's name, the source's text, the text written.
inline constexpr char kLogSettingMadeSafe[] =
    "站点设置%s“%s”含有Typecho表单不接受的字符（< > \" ( ) \\ 或控制字符），已写作“%s”\n";
// The zone name, the offset in seconds, the offset as ±hh:mm.
inline constexpr char kLogTimezoneAtRunTime[] =
    "时区%s按本次转换时的偏移写入：%s秒（UTC%s）。Typecho只保存固定偏移，夏令时切换后请在"
    "Typecho的设置中调整\n";
// The old and the new prefix, the replacements in post texts, in attachment paths and in
// comment URLs.
inline constexpr char kLogUrlRewritten[] =
    "网址替换“%s”→“%s”：文章正文中%s处，附件路径中%s处，评论网址中%s处\n";

// The run's safety checks and what ends it early.
// The statement's size and the limit, both in bytes; the error text of a failed insert.
inline constexpr char kRowAbovePacketLimit[] =
    "该行的语句有%s字节，超过了目标服务器的max_allowed_packet（%s字节），没有发送";
// The source table, the server's error.
inline constexpr char kLogSourceReadFailed[] =
    "读取表%s出错，错误%s；转换已停止，没有写入任何数据\n";
// The table, the column.
inline constexpr char kColumnMissing[] = "表%s缺少列%s";
// The table, the column, its width, the width the run needs, both in characters.
inline constexpr char kColumnTooNarrow[] = "表%s的列%s只能存%s个字符，本次转换要写入%s个字符";
// The unfit columns, "a；b".
inline constexpr char kLogColumnsUnfit[] =
    "目标表的列与Typecho的不符：%s；转换已停止，没有删除任何数据\n";
inline constexpr char kLogTablesMissing[] = "目标数据库缺少表%s；转换已停止，没有删除任何数据\n";
inline constexpr char kLogTargetLocked[] =
    "另一个转换正在写入目标数据库；转换已停止，没有删除任何数据\n";
// The backup file, then the reason.
inline constexpr char kLogBackupFailed[] = "无法写入备份文件%s：%s；转换已停止，没有删除任何数据\n";
inline constexpr char kLogBackupSaved[] = "目标表原有的数据已备份到%s\n";
// The target table, the server's error.
inline constexpr char kLogDeleteFailed[] = "清空表%s出错，错误%s；转换已停止，没有写入任何数据\n";
// What happened, the server's error, the number of rows not written.
inline constexpr char kLogWriteStopped[] = "写入中止：%s（%s）；有%s行没有写入目标数据库\n";
inline constexpr char kLogInterruptedBeforeWriting[] = "转换被中断：目标数据库没有改动\n";
// The tables' full names, "a、b".
inline constexpr char kLogLeftoverTablesDropped[] = "删除了上次被强行终止的转换留下的新表%s\n";
// The new table, the server's error.
inline constexpr char kLogNewTablesFailed[] =
    "建立新表%s出错，错误%s；转换已停止，目标数据库没有改变\n";
// The live table.
inline constexpr char kLogTargetChanged[] =
    "转换期间目标表%s被写入；转换已停止，新表已删除，目标数据库没有改变\n";
// The server's error.
inline constexpr char kLogSwapFailed[] = "用新表替换目标表出错，错误%s；目标数据库没有改变\n";
// The backup file.
inline constexpr char kLogBackupRestored[] =
    "目标表不支持事务：已用备份文件%s恢复转换前的内容，目标数据库没有改变\n";
// The backup file, the error.
inline constexpr char kLogBackupNotRestored[] =
    "目标表不支持事务，用备份文件%s恢复出错：%s；目标数据库中保留了已写入的行\n";
// The number of rows not written.
inline constexpr char kLogInterruptedNothingKept[] =
    "转换被中断：目标数据库没有改变；有%s行没有写入目标数据库\n";
// What happened, the server's error, the number of rows not written.
inline constexpr char kLogWriteStoppedNothingKept[] =
    "写入中止：%s（%s）；目标数据库没有改变，有%s行没有写入目标数据库\n";
// What ended the write phase: the first argument of kLogWriteStopped and its kin.
inline constexpr char kStopConnectionLost[] = "与目标数据库的连接已断开";
inline constexpr char kStopDiskFull[] = "目标服务器的磁盘或表已满";
inline constexpr char kStopPacketRefused[] = "目标服务器拒绝了过大的数据包（max_allowed_packet）";
inline constexpr char kStopInterrupted[] = "转换被中断";
inline constexpr char kStopServerError[] = "目标服务器无法继续执行语句";
// The server's error, the attempt that starts now.
inline constexpr char kLogTransactionUndone[] =
    "服务器撤销了整个写入事务（%s），目标数据库没有改变；第%s次从头写入\n";
// The number of rows not written.
inline constexpr char kLogInterrupted[] =
    "转换被中断：未提交的事务已回滚；有%s行没有写入目标数据库\n";

// The closing verification.
// Rows checked, rows differing, changes by the owner.
inline constexpr char kLogVerifyTotal[] =
    "校验：检查%s项，不一致%s项，转换后在新博客中的改动%s项\n";
// The group's label, checked, matching, differing, changes by the owner.
inline constexpr char kLogVerifyGroup[] =
    "校验%s：检查%s项，一致%s项，不一致%s项，转换后在新博客中的改动%s项\n";
// The group's label, the row, the field, the old blog's value, the new blog's value.
inline constexpr char kLogVerifyDifference[] =
    "校验%s不一致：%s 的 %s，原博客为“%s”，新博客为“%s”\n";
// The group's label, the row, what the owner did.
inline constexpr char kLogVerifyChange[] = "校验%s：%s 是转换后在新博客中%s的（不算错误）\n";
// The groups the verification counts, by what they hold.
inline constexpr char kVerifyPosts[] = "文章";
inline constexpr char kVerifyPages[] = "页面";
inline constexpr char kVerifyComments[] = "评论";
inline constexpr char kVerifyCategories[] = "分类";
inline constexpr char kVerifyTags[] = "标签";
inline constexpr char kVerifyAccounts[] = "账户";
inline constexpr char kVerifySettings[] = "设置";
inline constexpr char kVerifyUploads[] = "附件";
// A row's place in a difference when one side lacks it.
inline constexpr char kVerifyRowPresent[] = "（有这一行）";
inline constexpr char kVerifyRowMissing[] = "（没有这一行）";
inline constexpr char kVerifyFileMissing[] = "（没有这个文件）";
// An account's password, never shown itself.
inline constexpr char kVerifyPasswordOfOldBlog[] = "（原博客的密码）";
inline constexpr char kVerifyPasswordOther[] = "（另一个密码）";
inline constexpr char kVerifyPasswordNone[] = "（没有密码）";
inline constexpr char kVerifyAddedText[] = "添加";
inline constexpr char kVerifyChangedText[] = "修改";

} // namespace larchway::message
