-- The physical limit: the same target rows as a Larchway run, produced by the server itself
-- with INSERT ... SELECT from the source database named in @source (no client in between).
-- Run against a freshly installed target database; mirrors the conversion rules of a run.
SET @blog = concat('`', @source, '`.emlog_');

DELETE FROM typecho_metas;
SET @sql = concat('INSERT INTO typecho_metas (mid, name, slug, type, description, `count`, `order`)
  SELECT s.sid, s.sortname, IF(s.alias = '''', s.sortname, s.alias), ''category'', NULL,
         (SELECT count(*) FROM ', @blog, 'blog b WHERE b.sortid = s.sid), 0
  FROM ', @blog, 'sort s');
PREPARE statement FROM @sql; EXECUTE statement; DEALLOCATE PREPARE statement;

DELETE FROM typecho_contents;
DELETE FROM typecho_relationships;
DELETE FROM typecho_comments;
SET @sql = concat('INSERT INTO typecho_contents (cid, title, slug, created, modified, text, `order`,
    authorId, template, type, status, password, commentsNum, allowComment, allowPing, allowFeed, parent)
  SELECT b.gid, b.title, IF(b.alias = '''', b.gid, b.alias), b.date, NULL, b.content, ''0'', ''1'', NULL,
         concat(IF(b.type = ''blog'', ''post'', ''page''), IF(b.hide = ''y'', ''_draft'', '''')),
         IF(b.checked = ''n'', ''waiting'', ''publish''), IF(b.password = '''', NULL, b.password),
         IFNULL(c.n, 0), IF(b.allow_remark = ''y'', ''1'', ''0''), ''0'', ''0'', ''0''
  FROM ', @blog, 'blog b
  LEFT JOIN (SELECT gid, count(cid) AS n FROM ', @blog, 'comment GROUP BY gid) c ON c.gid = b.gid');
PREPARE statement FROM @sql; EXECUTE statement; DEALLOCATE PREPARE statement;
SET @sql = concat('INSERT INTO typecho_relationships (cid, mid)
  SELECT gid, sortid FROM ', @blog, 'blog WHERE sortid <> -1');
PREPARE statement FROM @sql; EXECUTE statement; DEALLOCATE PREPARE statement;

SELECT IFNULL(MAX(mid), 0) INTO @first FROM typecho_metas;
SET @sql = concat('INSERT INTO typecho_metas (mid, name, slug, type, description, `count`, `order`)
  SELECT @first + ROW_NUMBER() OVER (ORDER BY t.tid), t.tagname, t.tagname, ''tag'', NULL,
         (LENGTH(t.gid) - LENGTH(REPLACE(t.gid, '','', ''''))) - IF(t.gid = '''', 0, 1), 0
  FROM ', @blog, 'tag t');
PREPARE statement FROM @sql; EXECUTE statement; DEALLOCATE PREPARE statement;
-- The generator writes lists as ",1,2,": split them with JSON_TABLE.
SET @sql = concat('INSERT INTO typecho_relationships (cid, mid)
  SELECT j.post, @first + t.n
  FROM (SELECT tid, gid, ROW_NUMBER() OVER (ORDER BY tid) AS n FROM ', @blog, 'tag) t,
       JSON_TABLE(concat(''["'', REPLACE(TRIM(BOTH '','' FROM t.gid), '','', ''","''), ''"]''),
                  ''$[*]'' COLUMNS (post VARCHAR(20) PATH ''$'')) j
  WHERE j.post <> ''''');
PREPARE statement FROM @sql; EXECUTE statement; DEALLOCATE PREPARE statement;

SET @sql = concat('INSERT INTO typecho_comments (coid, cid, created, author, authorId, ownerId, mail,
    url, ip, agent, text, type, status, parent)
  SELECT c.cid, c.gid, c.date, c.poster, ''0'', ''1'', c.mail, c.url, c.ip, NULL, c.comment,
         ''comment'', ''approved'', c.pid
  FROM ', @blog, 'comment c WHERE c.gid IN (SELECT cid FROM typecho_contents)');
PREPARE statement FROM @sql; EXECUTE statement; DEALLOCATE PREPARE statement;
