#pragma once

// Every statement text the engine sends (the log's lines are in LogMessages.h). "%s" texts are
// filled with FormatText; "%N" texts are MySQL++ template queries, where %Nq quotes a value
// by its SQL type and a bare %N writes it unchanged (only program-made numbers stand bare).
// The table prefix in %s and %0 has been checked to be a plain identifier part. The selects
// that read the source's rows are made from their column lists in SourceSelects.h.

#include <cstddef>
#include <iterator>

namespace larchway::sql {

// Either side, after a connect that read an option file.
inline constexpr char kSelectClientCharset[] = "SELECT @@character_set_client";

// Source side.
// The full names of the blog, comment, sort, user, options and attachment tables.
inline constexpr char kSelectSourceColumns[] =
    "select TABLE_NAME, COLUMN_NAME from information_schema.COLUMNS where TABLE_SCHEMA = "
    "database() and TABLE_NAME in (%0q, %1q, %2q, %3q, %4q, %5q)";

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

// Redirect rules: the old addresses from the source (SourceSelects.h), the new ones from the
// target as the run wrote it. Users and options are read when their tables exist.
// The FROM parts of the map's reads of the new blog; their columns are listed beside the rows'
// positions in RedirectMap.cpp.
inline constexpr char kRedirectContentsFrom[] = "FROM `%scontents`";
inline constexpr char kRedirectMetasFrom[] = "FROM `%smetas` ORDER BY `mid`";
// A post's first category, as Typecho's permalinks take it.
inline constexpr char kRedirectPostCategoriesFrom[] =
    "FROM `%srelationships` r JOIN `%smetas` m ON m.`mid` = r.`mid` WHERE m.`type` = 'category' "
    "ORDER BY r.`cid`, m.`order`, m.`mid`";
inline constexpr char kRedirectUsersFrom[] = "FROM `%susers`";
// The new blog's settings that decide its addresses.
inline constexpr char kRedirectOptionsFrom[] =
    "FROM `%soptions` WHERE `user` = 0 AND `name` IN "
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
// A target table's columns and their widths in characters (NULL for columns without text).
inline constexpr char kSelectTableColumns[] =
    "select COLUMN_NAME, CHARACTER_MAXIMUM_LENGTH from information_schema.COLUMNS where "
    "TABLE_SCHEMA = database() and TABLE_NAME = %0q";

} // namespace larchway::sql
