#pragma once

// Every statement text the engine sends and every line it writes to the log. "%s" texts are
// filled with FormatText; "%N" texts are MySQL++ template queries, where %Nq quotes a value
// by its SQL type and a bare %N writes it unchanged (only program-made numbers stand bare).
// The table prefix in %s and %0 has been checked to be a plain identifier part.

namespace larchway::sql {

// Source side.
// The parent, order and description columns, or "0", "0" and "NULL" where the source has none.
inline constexpr char kSelectCategories[] =
    "select sid, sortname, alias, %s AS pid, %s AS taxis, %s AS description FROM %ssort";
// The full names of the blog, comment and sort tables.
inline constexpr char kSelectSourceColumns[] =
    "select TABLE_NAME, COLUMN_NAME from information_schema.COLUMNS where TABLE_SCHEMA = "
    "database() and TABLE_NAME in (%0q, %1q, %2q)";
inline constexpr char kSelectTags[] = "select tid,tagname,gid from %stag";
inline constexpr char kSelectPosts[] =
    "select gid,title,date,content,excerpt,alias,sortid,type,allow_remark,hide,checked,password "
    "from %sblog";
// Only the comments shown on the source blog: the others are written as waiting.
inline constexpr char kCountPostComments[] =
    "select count(cid) from `%0comment` where gid=%1q and not (hide <=> 'y')";
inline constexpr char kCountAllComments[] =
    "select gid, count(cid) from `%scomment` where not (hide <=> 'y') group by gid";
// By name: the two source generations order their comment columns differently.
inline constexpr char kSelectComments[] =
    "SELECT `cid`, `gid`, `pid`, `date`, `poster`, `comment`, `mail`, `url`, `ip`, `hide` FROM "
    "`%scomment`";

// Target side, plain statements.
inline constexpr char kDeleteMetas[] = "delete from %smetas";
inline constexpr char kDeleteContents[] = "delete from %scontents";
inline constexpr char kDeleteRelationships[] = "delete from %srelationships";
inline constexpr char kDeleteComments[] = "delete from %scomments";
inline constexpr char kSelectMaxMid[] = "select MAX( mid ) FROM `%smetas`";
inline constexpr char kMakeSessionStrict[] =
    "SET SESSION sql_mode = IF(@@SESSION.sql_mode = '', 'STRICT_ALL_TABLES', "
    "CONCAT(@@SESSION.sql_mode, ',STRICT_ALL_TABLES'))";
// Typecho's own recount: the published posts linked to each category and tag.
inline constexpr char kRecountMetas[] =
    "UPDATE `%smetas` m SET m.`count` = (SELECT COUNT(*) FROM `%srelationships` r JOIN "
    "`%scontents` c ON c.cid = r.cid WHERE r.mid = m.mid AND c.type = 'post' AND c.status = "
    "'publish')";
// A category whose parent did not reach the target becomes a top-level one.
inline constexpr char kClearCategoryParent[] = "UPDATE `%0metas` SET parent = 0 WHERE mid = %1q";

/// An insert template in two pieces, so that the batched writer can repeat the row part:
/// the single-row statement is head followed by row.
struct InsertTemplate
{
    const char* head;
    const char* row;
};

inline constexpr InsertTemplate kInsertCategory = {
    "insert into %0metas (mid, name, slug, type, description, `count`, `order`, parent) VALUES "
    "\t\t\t   ",
    "(%1q, %2q, %3q, 'category', %4q, 0, %5q, %6q)"};

inline constexpr InsertTemplate kInsertContent = {
    "insert into `%0contents` (`cid`, `title`, `slug`, `created`, `modified`,\t\t\t\t   text, "
    "`order`, `authorId`, `template`, `type`, `status`, `password`, `commentsNum`,\t\t\t\t   "
    "`allowComment`, `allowPing`, `allowFeed`, `parent`) VALUES\t\t\t\t   ",
    "(%1q, %2q, %3q, %4q, NULL, %5q, '0', '1', NULL, %6q, %9q, %10q, %7, %8q, '0', '1', '0')"};

inline constexpr InsertTemplate kInsertRelationship = {
    "insert into `%0relationships` (`cid`, `mid`) VALUES ", "(%1q, %2q)"};

inline constexpr InsertTemplate kInsertTag = {
    "insert into `%0metas` (`mid`, `name`, `slug`, `type`, `description`, `count`, `order`) "
    "\t\t\t\t   VALUES ",
    "(%1, %2q, %3q, 'tag', NULL, 0, 0)"};

inline constexpr InsertTemplate kInsertComment = {
    "INSERT INTO `%0comments` (`coid`, `cid`, `created`, `author`, `authorId`, `ownerId`, "
    "`mail`, \t\t\t   `url`, `ip`, `agent`, `text`, `type`, `status`, `parent`) \t\t\t   "
    "VALUES ",
    "(%1q, %2q, %3q, %4q, '0', '1', %5q, %6q, %7q, NULL, %8q, 'comment' , %10q, %9q)"};

// Log lines: the target prefix, then the server's error text.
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
// The post's id, the password column's width.
inline constexpr char kLogPasswordTooLong[] =
    "文章%s的密码超过%s个字符，目标无法保存：已作为草稿写入，不设密码\n";
// The post's id, the category's id, the target prefix.
inline constexpr char kLogCategoryLinkDropped[] = "跳过文章%s的分类关联：分类%s不在表%smetas中\n";

} // namespace larchway::sql
