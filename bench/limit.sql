-- The tight limit: the same target rows as a Larchway run on the generated blog (bench/run
-- compares the checksums), produced by the server itself with INSERT ... SELECT from the source
-- database named in @source, no client in between. Each statement reads its source in the key
-- order of the table it fills, which is the order in which the server writes fastest.
-- Follows the run's rules as far as the generated blog needs them: titles and comment texts
-- escaped, comment authors made safe for the target's form, category slugs from the name where
-- the alias is empty, private posts' comments held and not counted, the Markdown mark of the
-- current generation, the browser cut to the target's column, every post in the feed, counts
-- as the run recounts them. Not covered, since the generator makes none: slug clashes, rows
-- the target rejects, accounts, attachments and URL rewrites.
-- Run against a freshly installed target database.
SET @blog = concat('`', @source, '`.emlog_');

DELETE FROM typecho_metas;
DELETE FROM typecho_contents;
DELETE FROM typecho_relationships;
DELETE FROM typecho_comments;

SET @sql = concat('INSERT INTO typecho_metas (mid, name, slug, type, description, `count`, `order`, parent)
  SELECT s.sid, s.sortname,
         IF(s.alias = '''',
            REGEXP_REPLACE(REGEXP_REPLACE(TRIM(s.sortname), ''(*UCP)[^\\\\w-]+'', ''-''), ''^[-_]+|[-_]+$'', ''''),
            s.alias),
         ''category'', NULLIF(s.description, ''''), 0, s.taxis, s.pid
  FROM ', @blog, 'sort s ORDER BY s.sid');
PREPARE statement FROM @sql; EXECUTE statement; DEALLOCATE PREPARE statement;

-- A post is private when it is a draft or awaits review; its comments are then all held. The
-- counts come from one scan of the comments: a lookup per post reads each comment's row at
-- random, which at L is slower than all the rest together once the table outgrows the cache.
SET @sql = concat('INSERT INTO typecho_contents (cid, title, slug, created, modified, text, `order`,
    authorId, template, type, status, password, commentsNum, allowComment, allowPing, allowFeed, parent)
  SELECT b.gid,
         REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(b.title, ''&'', ''&amp;''), ''<'', ''&lt;''), ''>'', ''&gt;''),
                 ''"'', ''&quot;''), '''''''', ''&#039;''),
         IF(b.alias = '''', b.gid, b.alias), b.date, NULL, concat(''<!--markdown-->'', b.content), ''0'', ''1'', NULL,
         concat(IF(b.type = ''blog'', ''post'', ''page''), IF(b.hide = ''y'', ''_draft'', '''')),
         IF(b.checked = ''n'', ''waiting'', ''publish''), IF(b.password = '''', NULL, b.password),
         IF(b.hide = ''y'' OR b.checked = ''n'', 0, IFNULL(c.n, 0)),
         IF(b.allow_remark = ''y'', ''1'', ''0''), ''0'', ''1'', ''0''
  FROM ', @blog, 'blog b
  LEFT JOIN (SELECT gid, count(*) AS n FROM ', @blog, 'comment WHERE hide = ''n'' GROUP BY gid) c
    ON c.gid = b.gid
  ORDER BY b.gid');
PREPARE statement FROM @sql; EXECUTE statement; DEALLOCATE PREPARE statement;

-- The categories' links, then the tags' after them, each in its own key order.
SET @sql = concat('INSERT INTO typecho_relationships (cid, mid)
  SELECT gid, sortid FROM ', @blog, 'blog WHERE sortid <> -1 ORDER BY gid, sortid');
PREPARE statement FROM @sql; EXECUTE statement; DEALLOCATE PREPARE statement;

SELECT IFNULL(MAX(mid), 0) INTO @first FROM typecho_metas;
SET @sql = concat('INSERT INTO typecho_metas (mid, name, slug, type, description, `count`, `order`)
  SELECT @first + ROW_NUMBER() OVER (ORDER BY t.tid), t.tagname, t.tagname, ''tag'', NULL, 0, 0
  FROM ', @blog, 'tag t ORDER BY t.tid');
PREPARE statement FROM @sql; EXECUTE statement; DEALLOCATE PREPARE statement;
-- The generator writes lists as ",1,2,": split them with JSON_TABLE.
SET @sql = concat('INSERT INTO typecho_relationships (cid, mid)
  SELECT j.post, @first + t.n
  FROM (SELECT tid, gid, ROW_NUMBER() OVER (ORDER BY tid) AS n FROM ', @blog, 'tag) t,
       JSON_TABLE(concat(''["'', REPLACE(TRIM(BOTH '','' FROM t.gid), '','', ''","''), ''"]''),
                  ''$[*]'' COLUMNS (post VARCHAR(20) PATH ''$'')) j
  WHERE j.post <> ''''');
PREPARE statement FROM @sql; EXECUTE statement; DEALLOCATE PREPARE statement;

UPDATE typecho_metas m LEFT JOIN (SELECT r.mid, COUNT(*) AS n FROM typecho_relationships r
    JOIN typecho_contents c ON c.cid = r.cid WHERE c.type = 'post' AND c.status = 'publish'
    GROUP BY r.mid) p ON p.mid = m.mid SET m.`count` = IFNULL(p.n, 0);

-- In the comments' own key order (a semi-join on the posts would insert them in the posts'
-- order, a quarter to a third slower); only comments whose post is there.
SET @sql = concat('INSERT INTO typecho_comments (coid, cid, created, author, authorId, ownerId, mail,
    url, ip, agent, text, type, status, parent)
  SELECT STRAIGHT_JOIN c.cid, c.gid, c.date,
         REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(c.poster, ''<'', ''＜''), ''>'', ''＞''), ''"'', ''＂''),
                 ''('', ''（''), '')'', ''）''), ''\\\\'', ''＼''),
         ''0'', ''1'', c.mail, c.url, c.ip, NULLIF(LEFT(c.agent, 150), ''''),
         REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(c.comment, ''&'', ''&amp;''), ''<'', ''&lt;''), ''>'', ''&gt;''),
                 ''"'', ''&quot;''), '''''''', ''&#039;''),
         ''comment'',
         IF(c.hide = ''y'' OR p.status <> ''publish'' OR p.type LIKE ''%\\_draft'', ''waiting'', ''approved''),
         c.pid
  FROM ', @blog, 'comment c JOIN typecho_contents p ON p.cid = c.gid ORDER BY c.cid');
PREPARE statement FROM @sql; EXECUTE statement; DEALLOCATE PREPARE statement;
