#pragma once

// Every statement text the engine sends and every line it writes to the log. "%s" texts are
// filled with FormatText; "%N" texts are MySQL++ template queries, where %Nq quotes a value
// by its SQL type and a bare %N writes it unchanged (only program-made numbers stand bare).
// The table prefix in %s and %0 has been checked to be a plain identifier part.

#include <cstddef>
#include <iterator>

namespace larchway::sql {

// Either side, after a connect that read an option file.
inline constexpr char kSelectClientCharset[] = "SELECT @@character_set_client";

// Source side.
// The parent, order and description columns, or "0", "0" and "NULL" where the source has none.
inline constexpr char kSelectCategories[] =
    "select sid, sortname, alias, %s AS pid, %s AS taxis, %s AS description FROM %ssort";
// The full names of the blog, comment, sort, user, options and attachment tables.
inline constexpr char kSelectSourceColumns[] =
    "select TABLE_NAME, COLUMN_NAME from information_schema.COLUMNS where TABLE_SCHEMA = "
    "database() and TABLE_NAME in (%0q, %1q, %2q, %3q, %4q, %5q)";
inline constexpr char kSelectTags[] = "select tid,tagname,gid from %stag";
inline constexpr char kSelectPosts[] =
    "select gid,title,date,content,excerpt,alias,sortid,type,allow_remark,hide,checked,password "
    "from %sblog";
// By name: the two source generations order their comment columns differently. Then the
// account that wrote the comment (`uid`, current generation only) or 0, the browser (`agent`,
// current generation only) or '', and the prefix.
inline constexpr char kSelectComments[] =
    "SELECT `cid`, `gid`, `pid`, `date`, `poster`, `comment`, `mail`, `url`, `ip`, `hide`, %s, "
    "%s FROM `%scomment`";

// One snapshot for every source connection: started on each under a short global read lock
// (which needs the RELOAD privilege), so that all of them read the blog as it was at one
// moment; the wait for that lock is kept short, for the blog's writers wait behind it.
inline constexpr char kSetShortLockWait[] = "SET SESSION lock_wait_timeout = 5";
inline constexpr char kSetDefaultLockWait[] = "SET SESSION lock_wait_timeout = DEFAULT";
inline constexpr char kSetRepeatableRead[] =
    "SET SESSION TRANSACTION ISOLATION LEVEL REPEATABLE READ";
inline constexpr char kFlushWithReadLock[] = "FLUSH TABLES WITH READ LOCK";
inline constexpr char kStartSnapshot[] = "START TRANSACTION WITH CONSISTENT SNAPSHOT";
inline constexpr char kUnlockTables[] = "UNLOCK TABLES";
// Tables without transactions have no snapshot: the read holds them (and the others) with a
// read lock instead, so that nobody writes them until it ends. The source tables present,
// with 'NO' for those without transactions: the blog, comment, sort, tag, user, options and
// attachment tables' full names.
inline constexpr char kSelectSourceTables[] =
    "select t.TABLE_NAME, e.TRANSACTIONS from information_schema.TABLES t join "
    "information_schema.ENGINES e on e.ENGINE = t.ENGINE where t.TABLE_SCHEMA = database() and "
    "t.TABLE_NAME in (%0q, %1q, %2q, %3q, %4q, %5q, %6q)";
// "`a` READ, `b` READ".
inline constexpr char kLockTablesForRead[] = "LOCK TABLES %s";

// Target side, plain statements.
// A table's full name.
inline constexpr char kDeleteTable[] = "delete from `%s`";
inline constexpr char kStartTransaction[] = "START TRANSACTION";
inline constexpr char kCommit[] = "COMMIT";
inline constexpr char kRollback[] = "ROLLBACK";
inline constexpr char kSelectInTransaction[] = "select @@in_transaction";
inline constexpr char kSelectTableTransactional[] =
    "select e.TRANSACTIONS from information_schema.TABLES t join information_schema.ENGINES e on "
    "e.ENGINE = t.ENGINE where t.TABLE_SCHEMA = database() and t.TABLE_NAME = %0q";
inline constexpr char kSelectTableExists[] =
    "select count(*) from information_schema.TABLES where TABLE_SCHEMA = database() and "
    "TABLE_NAME = %0q";
inline constexpr char kSelectNarrowCharset[] =
    "select CHARACTER_SET_NAME from information_schema.COLUMNS where TABLE_SCHEMA = database() "
    "and TABLE_NAME = %0q and CHARACTER_SET_NAME in ('utf8mb3', 'utf8') limit 1";

// The backup file: a quoted table name in each; the insert's column list.
inline constexpr char kSelectWholeTable[] = "SELECT * FROM %s";
inline constexpr char kBackupHeader[] =
    "-- Larchway: the rows these tables held before a conversion.\n"
    "-- Restore with: mariadb DATABASE < FILE\n"
    "SET NAMES utf8mb4;\nSET FOREIGN_KEY_CHECKS = 0;\nSTART TRANSACTION;\n";
inline constexpr char kBackupDelete[] = "DELETE FROM %s;\n";
inline constexpr char kBackupInsertHead[] = "INSERT INTO %s (%s) VALUES\n";
inline constexpr char kBackupEnd[] = "COMMIT;\n";
// The new tables beside the live ones and the swap: full table names, quoted where "%s"
// stands alone.
inline constexpr char kCreateTableLike[] = "CREATE TABLE `%s` LIKE `%s`";
inline constexpr char kCopyTableRows[] = "INSERT INTO `%s` SELECT * FROM `%s`";
inline constexpr char kDropTablesIfExist[] = "DROP TABLE IF EXISTS %s";
inline constexpr char kRenameTables[] = "RENAME TABLE %s";
inline constexpr char kChecksumTable[] = "CHECKSUM TABLE `%s`";
// What the target holds before the run: posts, pages, comments, categories, tags, and the
// accounts besides the installer's; the prefix six times.
inline constexpr char kSelectTargetHoldings[] =
    "SELECT (SELECT count(*) FROM `%scontents` WHERE type LIKE 'post%'), (SELECT count(*) FROM "
    "`%scontents` WHERE type LIKE 'page%'), (SELECT count(*) FROM `%scomments`), (SELECT "
    "count(*) FROM `%smetas` WHERE type = 'category'), (SELECT count(*) FROM `%smetas` WHERE "
    "type = 'tag'), (SELECT count(*) FROM `%susers` WHERE uid <> 1)";
// The account's global and database grants among CREATE, DROP and ALTER.
inline constexpr char kSelectReplacePrivileges[] =
    "select count(distinct PRIVILEGE_TYPE) from (select GRANTEE, PRIVILEGE_TYPE from "
    "information_schema.USER_PRIVILEGES union all select GRANTEE, PRIVILEGE_TYPE from "
    "information_schema.SCHEMA_PRIVILEGES where database() like TABLE_SCHEMA) p where GRANTEE = "
    "concat('''', substring_index(current_user(), '@', 1), '''@''', "
    "substring_index(current_user(), '@', -1), '''') and PRIVILEGE_TYPE in ('CREATE', 'DROP', "
    "'ALTER')";
inline constexpr char kSelectMaxMid[] = "select MAX( mid ) FROM `%smetas`";
inline constexpr char kMakeSessionStrict[] =
    "SET SESSION sql_mode = IF(@@SESSION.sql_mode = '', 'STRICT_ALL_TABLES', "
    "CONCAT(@@SESSION.sql_mode, ',STRICT_ALL_TABLES'))";
// Typecho's own recount: the published posts linked to each category and tag.
// One pass over the links: a subquery per meta would scan them once for every meta, since
// their key starts with the post.
inline constexpr char kRecountMetas[] =
    "UPDATE `%smetas` m LEFT JOIN (SELECT r.mid, COUNT(*) AS n FROM `%srelationships` r JOIN "
    "`%scontents` c ON c.cid = r.cid WHERE c.type = 'post' AND c.status = 'publish' GROUP BY "
    "r.mid) p ON p.mid = m.mid SET m.`count` = IFNULL(p.n, 0)";
// The same count where the published posts are known (the list of their cids): without
// reading every post's row again.
inline constexpr char kRecountMetasOfPosts[] =
    "UPDATE `%smetas` m LEFT JOIN (SELECT r.mid, COUNT(*) AS n FROM `%srelationships` r WHERE "
    "r.cid IN (%s) GROUP BY r.mid) p ON p.mid = m.mid SET m.`count` = IFNULL(p.n, 0)";
// A category whose parent did not reach the target becomes a top-level one.
inline constexpr char kClearCategoryParent[] = "UPDATE `%0metas` SET parent = 0 WHERE mid = %1q";

// Redirect rules: the old addresses from the source, the new ones from the target as the
// run wrote it. Users and options are read when their tables exist.
inline constexpr char kSelectRedirectPosts[] = "SELECT `gid`, `alias`, `sortid` FROM `%sblog`";
inline constexpr char kSelectRedirectSorts[] =
    "SELECT `sid`, `sortname`, `alias`, `pid` FROM `%ssort`";
inline constexpr char kSelectRedirectTags[] = "SELECT `tagname` FROM `%stag` ORDER BY `tid`";
inline constexpr char kSelectRedirectUsers[] = "SELECT `uid`, `username` FROM `%suser`";
inline constexpr char kSelectRedirectContents[] =
    "SELECT `cid`, `slug`, `type`, `created` FROM `%scontents`";
inline constexpr char kSelectRedirectMetas[] =
    "SELECT `mid`, `name`, `slug`, `type`, `parent` FROM `%smetas` ORDER BY `mid`";
// A post's first category, as Typecho's permalinks take it.
inline constexpr char kSelectRedirectPostCategories[] =
    "SELECT r.`cid`, m.`mid` FROM `%srelationships` r JOIN `%smetas` m ON m.`mid` = r.`mid` "
    "WHERE m.`type` = 'category' ORDER BY r.`cid`, m.`order`, m.`mid`";
inline constexpr char kSelectRedirectTargetUsers[] = "SELECT `uid`, `name` FROM `%susers`";
// The new blog's settings that decide its addresses.
inline constexpr char kSelectRedirectOptions[] =
    "SELECT `name`, `value` FROM `%soptions` WHERE `user` = 0 AND `name` IN "
    "('commentsPageBreak', 'routingTable', 'rewrite', 'timezone')";

/// A column of an insert, as its statement head names it, and its value in each row: the
/// row's value in slot \a value (one of the statement's slot names below), or, for a column
/// that every row sets alike, the SQL text \a fixed.
struct InsertColumn
{
    const char* name;
    int value;
    const char* fixed = nullptr;
};
inline constexpr int kFixed = -1;

/// An insert: the statement head, followed by one "(...)" per row with the values of
/// columns, one for each column the head names, in its order (InsertValues.h writes them).
struct InsertTemplate
{
    const char* head;
    const InsertColumn* columns;
    std::size_t columnCount;
};

/// The slots of a category row's values.
namespace category {
enum Slot : int
{
    kMid,
    kName,
    kSlug,
    kDescription,
    kOrder,
    kParent
};
inline constexpr InsertColumn kColumns[] = {{"mid", kMid},
                                            {"name", kName},
                                            {"slug", kSlug},
                                            {"type", kFixed, "'category'"},
                                            {"description", kDescription},
                                            {"count", kFixed, "0"},
                                            {"order", kOrder},
                                            {"parent", kParent}};
} // namespace category

inline constexpr InsertTemplate kInsertCategory = {
    "insert into %0metas (mid, name, slug, type, description, `count`, `order`, parent) VALUES "
    "\t\t\t   ",
    category::kColumns, std::size(category::kColumns)};

/// The slots of a post's values.
namespace content {
enum Slot : int
{
    kCid,
    kTitle,
    kSlug,
    kCreated,
    kText,
    kAuthorId,
    kType,
    kStatus,
    kPassword,
    kCommentsNum,
    kAllowComment
};
inline constexpr InsertColumn kColumns[] = {{"cid", kCid},
                                            {"title", kTitle},
                                            {"slug", kSlug},
                                            {"created", kCreated},
                                            {"modified", kFixed, "NULL"},
                                            {"text", kText},
                                            {"order", kFixed, "'0'"},
                                            {"authorId", kAuthorId},
                                            {"template", kFixed, "NULL"},
                                            {"type", kType},
                                            {"status", kStatus},
                                            {"password", kPassword},
                                            {"commentsNum", kCommentsNum},
                                            {"allowComment", kAllowComment},
                                            {"allowPing", kFixed, "'0'"},
                                            {"allowFeed", kFixed, "'1'"},
                                            {"parent", kFixed, "'0'"}};
} // namespace content

inline constexpr InsertTemplate kInsertContent = {
    "insert into `%0contents` (`cid`, `title`, `slug`, `created`, `modified`,\t\t\t\t   text, "
    "`order`, `authorId`, `template`, `type`, `status`, `password`, `commentsNum`,\t\t\t\t   "
    "`allowComment`, `allowPing`, `allowFeed`, `parent`) VALUES\t\t\t\t   ",
    content::kColumns, std::size(content::kColumns)};

// Which posts' slugs may meet another's, under the slug column's own collation (SlugClash.cpp):
// temporary tables of the session, in memory, with room for %s bytes; %s is the contents table.
inline constexpr char kDropSlugCheck[] =
    "DROP TEMPORARY TABLE IF EXISTS `lw_slug_check`, `lw_slug_cut`, `lw_slug_digit`";
inline constexpr char kMakeRoomForSlugCheck[] =
    "SET SESSION max_heap_table_size = GREATEST(@@SESSION.max_heap_table_size, %s)";
inline constexpr char kEndRoomForSlugCheck[] = "SET SESSION max_heap_table_size = DEFAULT";
inline constexpr char kCreateSlugCheck[] =
    "CREATE TEMPORARY TABLE `lw_slug_check` (`id` INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY "
    "KEY, `pos` INT UNSIGNED NULL, `risky` TINYINT NOT NULL DEFAULT 0, KEY (`slug`)) "
    "ENGINE=MEMORY SELECT `slug` FROM `%s` WHERE 0";
inline constexpr char kInsertSlugCheckHead[] =
    "INSERT IGNORE INTO `lw_slug_check` (`pos`, `slug`) VALUES ";
inline constexpr char kCopySlugsThere[] =
    "INSERT INTO `lw_slug_check` (`slug`) SELECT `slug` FROM `%s` WHERE `slug` IS NOT NULL";
inline constexpr char kMarkEqualSlugs[] =
    "UPDATE `lw_slug_check` s JOIN `lw_slug_check` g ON g.`slug` = s.`slug` AND g.`id` <> s.`id` "
    "SET s.`risky` = 1";
inline constexpr char kCreateSlugDigits[] =
    "CREATE TEMPORARY TABLE `lw_slug_digit` (`k` SMALLINT UNSIGNED PRIMARY KEY) ENGINE=MEMORY";
inline constexpr char kInsertSlugDigitsHead[] = "INSERT INTO `lw_slug_digit` VALUES ";
// Every cut of a slug just before a character equal to the dash: the part before it.
inline constexpr char kCreateSlugCuts[] =
    "CREATE TEMPORARY TABLE `lw_slug_cut` (KEY (`head`)) ENGINE=MEMORY SELECT c.`pos`, "
    "LEFT(c.`slug`, d.`k`) "
    "AS `head` FROM `lw_slug_check` c JOIN `lw_slug_digit` d ON d.`k` < CHAR_LENGTH(c.`slug`) "
    "WHERE c.`pos` IS NOT NULL AND SUBSTRING(c.`slug`, d.`k` + 1, 1) = '-'";
// A slug whose part before a dash equals a slug that may be renamed.
inline constexpr char kMarkNumberedSlugs[] =
    "UPDATE `lw_slug_check` s JOIN `lw_slug_cut` u ON u.`pos` = s.`pos` JOIN `lw_slug_check` g "
    "ON g.`risky` = 1 AND g.`slug` = u.`head` SET s.`risky` = 1 WHERE s.`risky` = 0";
inline constexpr char kSelectRiskySlugs[] =
    "SELECT `pos` FROM `lw_slug_check` WHERE `risky` = 1 AND `pos` IS NOT NULL";

/// The slots of a link between a post and a category or tag.
namespace relationship {
enum Slot : int
{
    kCid,
    kMid
};
inline constexpr InsertColumn kColumns[] = {{"cid", kCid}, {"mid", kMid}};
} // namespace relationship

inline constexpr InsertTemplate kInsertRelationship = {
    "insert into `%0relationships` (`cid`, `mid`) VALUES ", relationship::kColumns,
    std::size(relationship::kColumns)};

/// The slots of a tag's values.
namespace tag {
enum Slot : int
{
    kMid,
    kName,
    kSlug
};
inline constexpr InsertColumn kColumns[] = {{"mid", kMid},
                                            {"name", kName},
                                            {"slug", kSlug},
                                            {"type", kFixed, "'tag'"},
                                            {"description", kFixed, "NULL"},
                                            {"count", kFixed, "0"},
                                            {"order", kFixed, "0"}};
} // namespace tag

inline constexpr InsertTemplate kInsertTag = {
    "insert into `%0metas` (`mid`, `name`, `slug`, `type`, `description`, `count`, `order`) "
    "\t\t\t\t   VALUES ",
    tag::kColumns, std::size(tag::kColumns)};

/// The slots of a comment's values.
namespace comment {
enum Slot : int
{
    kCoid,
    kCid,
    kCreated,
    kAuthor,
    kAuthorId,
    kOwnerId,
    kMail,
    kUrl,
    kIp,
    kAgent,
    kText,
    kStatus,
    kParent
};
inline constexpr InsertColumn kColumns[] = {
    {"coid", kCoid},     {"cid", kCid},           {"created", kCreated},
    {"author", kAuthor}, {"authorId", kAuthorId}, {"ownerId", kOwnerId},
    {"mail", kMail},     {"url", kUrl},           {"ip", kIp},
    {"agent", kAgent},   {"text", kText},         {"type", kFixed, "'comment' "},
    {"status", kStatus}, {"parent", kParent}};
} // namespace comment

inline constexpr InsertTemplate kInsertComment = {
    "INSERT INTO `%0comments` (`coid`, `cid`, `created`, `author`, `authorId`, `ownerId`, "
    "`mail`, \t\t\t   `url`, `ip`, `agent`, `text`, `type`, `status`, `parent`) \t\t\t   "
    "VALUES ",
    comment::kColumns, std::size(comment::kColumns)};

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

// The site beyond posts: accounts, settings, attachments (SiteReader and the site writers).
// Tables that old backups may lack; a missing one, or a missing column, reads as empty.
// The created column or '0', the state column or 0, then the prefix.
inline constexpr char kSelectUsers[] =
    "select uid, username, password, nickname, role, email, %s, %s from `%suser` order by uid";
inline constexpr char kSelectOptions[] = "select option_name, option_value from `%soptions`";
// blogid or 0, author or '', thumfor or 0, then the prefix.
inline constexpr char kSelectAttachments[] =
    "select aid, %s, filename, filesize, filepath, addtime, mimetype, %s, %s from `%sattachment` "
    "order by aid";
inline constexpr char kSelectPostAuthors[] = "select gid, author from `%sblog` where author <> 1";

// Which of uid, name and mail an existing account shares with a new one; a NULL mail
// matches an empty one, as the new account's mail is then NULL too.
inline constexpr char kSelectUserClashes[] =
    "select uid = %1q, name = %2q, mail <=> %3q from `%0users` where uid = %1q or name = %2q or "
    "mail = %3q";
inline constexpr char kInsertUser[] =
    "insert into `%0users` (`uid`, `name`, `password`, `mail`, `url`, `screenName`, `created`, "
    "`activated`, `logged`, `group`, `authCode`) VALUES (%1q, %2q, %3q, %4q, NULL, %5q, %6q, 0, "
    "0, %7q, NULL)";
// An account an earlier run wrote: uid, then password, mail, screen name and group.
inline constexpr char kUpdateUser[] =
    "update `%0users` set `password` = %2q, `mail` = %3q, `screenName` = %4q, `group` = %5q "
    "where `uid` = %1q";
inline constexpr char kUpdateFounderScreenName[] =
    "update `%0users` set `screenName` = %1q where `uid` = 1";
inline constexpr char kWriteOption[] =
    "insert into `%0options` (`name`, `user`, `value`) VALUES (%1q, 0, %2q) on duplicate key "
    "update `value` = VALUES(`value`)";

// A post's custom field holding text, as Typecho stores one: type str, the numbers 0.
namespace field {
enum Slot : int
{
    kCid,
    kName,
    kText
};
inline constexpr InsertColumn kColumns[] = {{"cid", kCid},
                                            {"name", kName},
                                            {"type", kFixed, "'str'"},
                                            {"str_value", kText},
                                            {"int_value", kFixed, "0"},
                                            {"float_value", kFixed, "0"}};
} // namespace field

inline constexpr InsertTemplate kInsertTextField = {
    "insert into `%0fields` (`cid`, `name`, `type`, `str_value`, `int_value`, `float_value`) "
    "VALUES ",
    field::kColumns, std::size(field::kColumns)};
// The target prefix, the server's error text.
inline constexpr char kLogFieldsFailed[] = "插入表%sfields出错，错误%s\n";

/// The slots of an attachment's values: its time is both created and modified.
namespace attachment {
enum Slot : int
{
    kCid,
    kTitle,
    kSlug,
    kTime,
    kText,
    kAuthorId,
    kParent
};
inline constexpr InsertColumn kColumns[] = {{"cid", kCid},
                                            {"title", kTitle},
                                            {"slug", kSlug},
                                            {"created", kTime},
                                            {"modified", kTime},
                                            {"text", kText},
                                            {"order", kFixed, "0"},
                                            {"authorId", kAuthorId},
                                            {"template", kFixed, "NULL"},
                                            {"type", kFixed, "'attachment'"},
                                            {"status", kFixed, "'publish'"},
                                            {"password", kFixed, "NULL"},
                                            {"commentsNum", kFixed, "0"},
                                            {"allowComment", kFixed, "'1'"},
                                            {"allowPing", kFixed, "'0'"},
                                            {"allowFeed", kFixed, "'1'"},
                                            {"parent", kParent}};
} // namespace attachment

inline constexpr InsertTemplate kInsertAttachment = {
    "insert into `%0contents` (`cid`, `title`, `slug`, `created`, `modified`, `text`, `order`, "
    "`authorId`, `template`, `type`, `status`, `password`, `commentsNum`, `allowComment`, "
    "`allowPing`, `allowFeed`, `parent`) VALUES ",
    attachment::kColumns, std::size(attachment::kColumns)};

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
inline constexpr char kSelectMaxAllowedPacket[] = "select @@max_allowed_packet";
// How many connections the write phase may add: the server's connection limits and load.
inline constexpr char kSelectConnectionRoom[] =
    "select @@max_connections, @@max_user_connections, (select VARIABLE_VALUE from "
    "information_schema.GLOBAL_STATUS where VARIABLE_NAME = 'THREADS_CONNECTED')";
// The server's thread groups, one per core by default; missing on some servers.
inline constexpr char kSelectThreadPoolSize[] = "select @@thread_pool_size";
inline constexpr char kGetTargetLock[] = "select GET_LOCK(%0q, 0)";
inline constexpr char kReleaseTargetLock[] = "select RELEASE_LOCK(%0q)";
// The statement's size and the limit, both in bytes; the error text of a failed insert.
inline constexpr char kRowAbovePacketLimit[] =
    "该行的语句有%s字节，超过了目标服务器的max_allowed_packet（%s字节），没有发送";
// The source table, the server's error.
inline constexpr char kLogSourceReadFailed[] =
    "读取表%s出错，错误%s；转换已停止，没有写入任何数据\n";
// A target table's columns and their widths in characters (NULL for columns without text).
inline constexpr char kSelectTableColumns[] =
    "select COLUMN_NAME, CHARACTER_MAXIMUM_LENGTH from information_schema.COLUMNS where "
    "TABLE_SCHEMA = database() and TABLE_NAME = %0q";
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
// The server's error, the attempt that starts now.
inline constexpr char kLogTransactionUndone[] =
    "服务器撤销了整个写入事务（%s），目标数据库没有改变；第%s次从头写入\n";
// The number of rows not written.
inline constexpr char kLogInterrupted[] =
    "转换被中断：未提交的事务已回滚；有%s行没有写入目标数据库\n";

// The verification's reads of the target (the prefix each time).
// Posts' and comments' texts, the bulk of the tables, come in passes of their own that are
// not held.
inline constexpr char kVerifySelectContents[] =
    "SELECT `cid`, `title`, `slug`, `created`, `modified`, IF(`type` = 'attachment', `text`, "
    "NULL), `authorId`, `type`, `status`, `password`, `commentsNum`, `allowComment`, `parent` "
    "FROM `%scontents`";
inline constexpr char kVerifySelectPostTexts[] =
    "SELECT `cid`, `text` FROM `%scontents` WHERE `type` <> 'attachment'";
inline constexpr char kVerifySelectMetas[] =
    "SELECT `mid`, `name`, `slug`, `type`, `description`, `count`, `order`, `parent` "
    "FROM `%smetas`";
inline constexpr char kVerifySelectRelationships[] = "SELECT `cid`, `mid` FROM `%srelationships`";
inline constexpr char kVerifySelectComments[] =
    "SELECT `coid`, `cid`, `created`, `author`, `authorId`, `mail`, `url`, NULL, `status`, "
    "`parent`, `ip`, `agent` FROM `%scomments`";
inline constexpr char kVerifySelectCommentTexts[] = "SELECT `coid`, `text` FROM `%scomments`";
inline constexpr char kVerifySelectUsers[] =
    "SELECT `uid`, `name`, `screenName`, `group`, `mail`, `password` FROM `%susers`";
inline constexpr char kVerifySelectFields[] = "SELECT `cid`, `name`, `str_value` FROM `%sfields`";
inline constexpr char kVerifySelectOptions[] =
    "SELECT `name`, `value` FROM `%soptions` WHERE `user` = 0";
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
// Why the verification could not compare (a refused connection, the server's error).
inline constexpr char kLogVerifyFailed[] = "校验没有完成：%s\n";

} // namespace larchway::sql
