#pragma once

// Every statement text the engine sends and every line it writes to the log. "%s" texts are
// filled with FormatText; "%N" texts are MySQL++ template queries, where %Nq quotes a value
// by its SQL type and a bare %N writes it unchanged (only program-made numbers stand bare).
// The table prefix in %s and %0 has been checked to be a plain identifier part.

namespace larchway::sql {

// Source side.
inline constexpr char kSelectCategories[] =
    "select sid, sortname, alias, ( select count( * ) from %sblog where sortid = sid ) AS count "
    "FROM %ssort";
inline constexpr char kSelectTags[] = "select tid,tagname,gid from %stag";
inline constexpr char kSelectPosts[] =
    "select gid,title,date,content,excerpt,alias,sortid,type,allow_remark,hide,checked,password "
    "from %sblog";
inline constexpr char kCountPostComments[] = "select count(cid) from `%0comment` where gid=%1q";
inline constexpr char kCountAllComments[] = "select gid, count(cid) from `%scomment` group by gid";
// By name: the two source generations order their comment columns differently.
inline constexpr char kSelectComments[] =
    "SELECT `cid`, `gid`, `pid`, `date`, `poster`, `comment`, `mail`, `url`, `ip` FROM "
    "`%scomment`";

// Target side, plain statements.
inline constexpr char kDeleteMetas[] = "delete from %smetas";
inline constexpr char kDeleteContents[] = "delete from %scontents";
inline constexpr char kDeleteRelationships[] = "delete from %srelationships";
inline constexpr char kDeleteComments[] = "delete from %scomments";
inline constexpr char kSelectMaxMid[] = "select MAX( mid ) FROM `%smetas`";

/// An insert template in two pieces, so that the batched writer can repeat the row part:
/// the single-row statement is head followed by row.
struct InsertTemplate
{
    const char* head;
    const char* row;
};

inline constexpr InsertTemplate kInsertCategory = {
    "insert into %0metas (mid, name, slug, type, description, `count`, `order`) VALUES \t\t\t   ",
    "(%1q, %2q, %3q, 'category', NULL, %4q, 0)"};

inline constexpr InsertTemplate kInsertContent = {
    "insert into `%0contents` (`cid`, `title`, `slug`, `created`, `modified`,\t\t\t\t   text, "
    "`order`, `authorId`, `template`, `type`, `status`, `password`, `commentsNum`,\t\t\t\t   "
    "`allowComment`, `allowPing`, `allowFeed`, `parent`) VALUES\t\t\t\t   ",
    "(%1q, %2q, %3q, %4q, NULL, %5q, '0', '1', NULL, %6q, %9q, %10q, %7, %8q, '0', '0', '0')"};

inline constexpr InsertTemplate kInsertRelationship = {
    "insert into `%0relationships` (`cid`, `mid`) VALUES ", "(%1q, %2q)"};

inline constexpr InsertTemplate kInsertTag = {
    "insert into `%0metas` (`mid`, `name`, `slug`, `type`, `description`, `count`, `order`) "
    "\t\t\t\t   VALUES ",
    "(%1, %2q, %3q, 'tag', NULL, %4, 0)"};

inline constexpr InsertTemplate kInsertComment = {
    "INSERT INTO `%0comments` (`coid`, `cid`, `created`, `author`, `authorId`, `ownerId`, "
    "`mail`, \t\t\t   `url`, `ip`, `agent`, `text`, `type`, `status`, `parent`) \t\t\t   "
    "VALUES ",
    "(%1q, %2q, %3q, %4q, '0', '1', %5q, %6q, %7q, NULL, %8q, 'comment' , 'approved', %9q)"};

// Log lines: the target prefix, then the server's error text.
inline constexpr char kLogMetasFailed[] = "插入表%smetas出错，错误%s\n";
inline constexpr char kLogContentsFailed[] = "插入表%scontents出错，错误%s\n";
inline constexpr char kLogRelationshipsFailed[] = "插入表%srelationships出错，错误%s\n";
inline constexpr char kLogCommentsFailed[] = "插入表%scomments出错，错误%s\n";
// The comment's id, its post's id, the target prefix.
inline constexpr char kLogCommentSkipped[] = "跳过评论%s：文章%s不在表%scontents中\n";
inline constexpr char kLogMaxMidFailed[] = "查询表%smetas的最大mid出错，错误%s\n";

// The run's safety checks and what ends it early.
inline constexpr char kSelectMaxAllowedPacket[] = "select @@max_allowed_packet";
inline constexpr char kGetTargetLock[] = "select GET_LOCK(%0q, 0)";
inline constexpr char kReleaseTargetLock[] = "select RELEASE_LOCK(%0q)";
// The statement's size and the limit, both in bytes; the error text of a failed insert.
inline constexpr char kRowAbovePacketLimit[] =
    "该行的语句有%s字节，超过了目标服务器的max_allowed_packet（%s字节），没有发送";
// The source table, the server's error.
inline constexpr char kLogSourceReadFailed[] =
    "读取表%s出错，错误%s；转换已停止，没有写入任何数据\n";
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
// The number of rows not written.
inline constexpr char kLogInterrupted[] =
    "转换被中断：未提交的事务已回滚；有%s行没有写入目标数据库\n";

} // namespace larchway::sql
