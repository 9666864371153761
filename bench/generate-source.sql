-- Fills the current-generation source tables (created beforehand) with a large blog made by
-- MariaDB's sequence engine. Session variables set by bench/run: @posts, @comments, @tags,
-- @categories. Sizes: posts of 1-8 KB of mixed Chinese and ASCII, comments of 50-500 bytes,
-- each post in one category (5 % without), 0-5 tags per post, a third of the comments
-- answering another comment, one post in fifty a draft.
SET SESSION group_concat_max_len = 1073741824;

INSERT INTO emlog_sort (sid, sortname, alias, taxis, pid, description)
  SELECT seq, concat('分类 ', seq), IF(seq % 4 = 0, '', concat('category-', seq)), seq, 0, ''
  FROM seq_1_to_1000000 WHERE seq <= @categories;

INSERT INTO emlog_blog (gid, title, date, content, excerpt, cover, alias, author, sortid, type,
                        hide, checked, allow_remark, password)
  SELECT seq,
         concat('文章标题 Post title ', seq),
         1500000000 + seq * 60,
         -- 26 bytes a piece, 40 to 315 pieces: 1 KB to 8 KB
         repeat(concat('博客正文 text ', lpad(seq % 1000, 3, '0'), ' 内容 '), 40 + (seq * 7919) % 276),
         '',
         '',
         IF(seq % 3 = 0, '', concat('post-', seq)),
         1,
         IF(seq % 20 = 0, -1, seq % @categories + 1),
         IF(seq % 100 = 0, 'page', 'blog'),
         IF(seq % 50 = 0, 'y', 'n'),
         'y',
         IF(seq % 10 = 0, 'n', 'y'),
         IF(seq % 200 = 0, 'secret', '')
  FROM seq_1_to_10000000 WHERE seq <= @posts;

-- Post p carries p % 6 tags: (p * 7 + k * 13) % @tags + 1 for k = 0 .. p % 6 - 1.
CREATE TEMPORARY TABLE post_tag (tag int unsigned, post int unsigned, PRIMARY KEY (tag, post));
INSERT IGNORE INTO post_tag
  SELECT (p.seq * 7 + k.seq * 13) % @tags + 1, p.seq
  FROM seq_1_to_10000000 p JOIN seq_0_to_4 k ON k.seq < p.seq % 6
  WHERE p.seq <= @posts;

INSERT INTO emlog_tag (tid, tagname, description, title, kw, gid)
  SELECT t.seq, concat('标签', t.seq), '', '', '',
         IFNULL(concat(',', group_concat(pt.post ORDER BY pt.post SEPARATOR ','), ','), '')
  FROM seq_1_to_1000000 t LEFT JOIN post_tag pt ON pt.tag = t.seq
  WHERE t.seq <= @tags
  GROUP BY t.seq;
DROP TEMPORARY TABLE post_tag;

INSERT INTO emlog_comment (cid, gid, pid, top, poster, avatar, uid, comment, mail, url, ip,
                           agent, hide, like_count, date)
  SELECT seq,
         (seq * 31) % @posts + 1,
         IF(seq % 3 = 0, seq - 1, 0),
         'n',
         concat('读者', seq % 5000),
         'https://avatar.example.org/a.png',
         0,
         -- 17 bytes a piece, 3 to 29 pieces: 50 to 500 bytes
         repeat(concat('评论 comment ', seq % 10, ' '), 3 + seq % 27),
         concat('reader', seq % 5000, '@example.org'),
         IF(seq % 4 = 0, concat('https://reader', seq % 5000, '.example.org'), ''),
         concat('10.', seq % 250, '.', seq % 200, '.', seq % 100),
         'Mozilla/5.0',
         'n',
         0,
         1500000000 + seq * 10
  FROM seq_1_to_10000000 WHERE seq <= @comments;
