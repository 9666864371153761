#pragma once

// Every statement text the engine sends and every line it writes to the log. "%s" texts are
// filled with FormatText; "%N" texts are MySQL++ template queries, where %Nq quotes a value
// by its SQL type and a bare %N writes it unchanged (only program-made numbers stand bare).
// The table prefix in %s and %0 has been checked to be a plain identifier part.

namespace larchway::sql {

// Either side, after a connect that read an option file.
inline constexpr char kSelectClientCharset[] = "SELECT @@character_set_client";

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

// Redirect rules: the old addresses from the source, the new ones from the target as the
// run wrote it. Users and options are read when their tables exist.
inline constexpr char kSelectRedirectPosts[] = "SELECT `gid`, `alias`, `sortid` FROM `%sblog`";
inline constexpr char kSelectRedirectSorts[] =
    "SELECT `sid`, `sortname`, `alias`, `pid` FROM `%ssort`";
inline constexpr char kSelectRedirectTags[] = "SELECT `tagname` FROM `%stag` ORDER BY `tid`";
inline constexpr char kSelectRedirectUsers[] = "SELECT `uid`, `username` FROM `%suser`";
inline constexpr char kSelectRedirectContents[] = "SELECT `cid`, `slug`, `type` FROM `%scontents`";
inline constexpr char kSelectRedirectMetas[] =
    "SELECT `mid`, `name`, `slug`, `type` FROM `%smetas` ORDER BY `mid`";
inline constexpr char kSelectRedirectTargetUsers[] = "SELECT `uid`, `name` FROM `%susers`";
inline constexpr char kSelectCommentPaging[] =
    "SELECT `value` FROM `%soptions` WHERE `name` = 'commentsPageBreak' AND `user` = 0";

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

} // namespace larchway::sql
