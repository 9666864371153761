-- A small blog of the current Emlog generation (Markdown texts), written for the Larchway demo
-- and for scripts/check-in-typecho: Chinese and English posts, a page, categories with and
-- without slugs and a sub-category, tags, threaded comments, emoji, a post without category
-- and a draft. It also holds every case the conversion has to adjust: a title, comment author
-- and comment text with HTML characters, a slug taken by another post (differing in case
-- only), a password post and one whose password is too long for Typecho, a post awaiting
-- review, a post whose category was deleted, a comment awaiting approval and comments on
-- private posts, tag names that make no slug as they stand, a tag naming a post twice and one
-- that is gone; names as Typecho's forms take them or refuse them (a category with &, tags
-- R&D, a<b and "q", two tags named alike), an upload that Emlog tied to no post but a post
-- embeds, an excerpt of its own, and comment settings. Loaded after the table definitions.
INSERT INTO emlog_sort (sid, sortname, alias, taxis, pid, description) VALUES
  (1, '技术笔记', 'tech', 1, 0, '编程与工具'),
  (2, '生活', '', 2, 0, '日常随笔'),
  (3, 'Travel', 'travel', 3, 0, 'Trips and photos'),
  (4, '读书/电影', '', 4, 0, '书和电影'),
  (5, '小说', 'novel', 1, 4, '读书下的小说'),
  (6, '读书 & 笔记', 'notes', 5, 0, 'Tom''s notes');

INSERT INTO emlog_blog (gid, title, date, content, excerpt, cover, alias, author, sortid, type, views, comnum, hide, checked, allow_remark, password) VALUES
  (1, '用 MariaDB 搭建博客数据库', 1704067200,
   '<p>记录一下在 Debian 上安装 MariaDB 并为博客建库的过程。</p><pre>CREATE DATABASE blog CHARACTER SET utf8mb4;</pre>',
   '', '', 'mariadb-blog', 1, 1, 'blog', 120, 3, 'n', 'y', 'y', ''),
  (2, 'A weekend in Hangzhou 🌸', 1706745600,
   '<p>West Lake in spring is lovely. We walked the Su Causeway and had 龙井 tea.</p>',
   '', 'hangzhou.jpg', 'hangzhou-weekend', 1, 3, 'blog', 80, 2, 'n', 'y', 'y', ''),
  (3, '今天的晚饭 🍜', 1709251200,
   '<p>一碗热汤面，治愈一整天。</p>',
   '', '', '', 1, 2, 'blog', 45, 1, 'n', 'y', 'y', ''),
  (4, '随手记：没有分类的文章', 1711929600,
   '<p>这篇文章不属于任何分类。It has no category at all.</p>',
   '', '', 'no-category', 1, -1, 'blog', 10, 0, 'n', 'y', 'n', ''),
  (5, '关于我', 1700000000,
   '<p>你好！这里是一个关于技术和生活的小博客。Thanks for visiting 😊</p>',
   '', '', 'about', 1, -1, 'page', 300, 0, 'n', 'y', 'y', ''),
  (6, '草稿：还没写完的游记', 1714521600,
   '<p>To be continued…</p>',
   '', '', 'draft-trip', 1, 3, 'blog', 0, 0, 'y', 'y', 'y', ''),
  (7, '<Hello> & "Typecho" 的 ''转义''', 1714608000,
   '## 标题里的尖括号\n\n标题写着 `<Hello>`，页面上应该原样显示。\n\n- 列表第一项\n- 列表第二项\n\n[Typecho 官网](https://typecho.org)',
   '', '', 'hello-escape', 1, 4, 'blog', 5, 1, 'n', 'y', 'y', ''),
  (8, 'Hangzhou again', 1714694400,
   'Back to the lake in autumn: **osmanthus** everywhere.',
   '', '', 'Hangzhou-Weekend', 1, 3, 'blog', 3, 0, 'n', 'y', 'y', ''),
  (9, '加了密码的文章', 1714780800,
   '只有知道密码的人才能读到这一段。',
   '', '', 'locked', 1, 2, 'blog', 1, 0, 'n', 'y', 'y', 'open-sesame'),
  (10, '密码太长的文章', 1714867200,
   '这段正文只有作者自己能看到。',
   '', '', 'too-long-password', 1, 2, 'blog', 0, 1, 'n', 'y', 'y', 'a-password-of-forty-characters-is-long!!'),
  (11, '还在审核中的文章', 1714953600,
   '审核通过之前谁也看不到这一段。',
   '', '', 'waiting-review', 1, 5, 'blog', 0, 1, 'n', 'n', 'y', ''),
  (12, '分类已被删除的文章', 1715040000,
   '它原来的分类已经不在了，文章本身照常显示。',
   '', '', 'lost-category', 1, 99, 'blog', 2, 0, 'n', 'y', 'y', ''),
  (13, '《三体》读后感', 1715126400,
   '# 黑暗森林\n\n宇宙就是一座黑暗森林。\n\n> 给岁月以文明，而不是给文明以岁月。',
   '给岁月以文明的读后感', '', 'three-body', 1, 5, 'blog', 9, 2, 'n', 'y', 'y', ''),
  (15, 'R&D 周报：a<b 与 "q"', 1715212800,
   '这周的研发笔记。\n\n![湖边](https://blog.example.org/content/uploadfile/202405/lake02.jpg)',
   '', '', 'rd-weekly', 1, 6, 'blog', 4, 0, 'n', 'y', 'y', '');

INSERT INTO emlog_tag (tid, tagname, description, title, kw, gid) VALUES
  (1, 'MariaDB', '', '', '', ',1,'),
  (2, '旅行', '', '', '', ',2,6,'),
  (3, '美食', '', '', '', ',3,'),
  (4, 'Debian', '', '', '', ',1,4,'),
  (5, 'C/C++', '', '', '', ',1,7,'),
  (6, 'C#', '', '', '', ',7,999,7,'),
  (7, '生活 随笔', '', '', '', ',3,8,'),
  (8, '！！！', '', '', '', ',13,'),
  (9, 'R&D', '', '', '', ',15,'),
  (10, 'a<b', '', '', '', ',15,'),
  (11, '"q"', '', '', '', ',15,'),
  (12, 'C#', '', '', '', ',15,');

INSERT INTO emlog_comment (cid, gid, pid, top, poster, avatar, uid, comment, mail, url, ip, agent, hide, like_count, date) VALUES
  (1, 1, 0, 'n', '小王', '', 0, '写得很清楚，照着做成功了 👍', 'wang@example.org', '', '203.0.113.5', 'Mozilla/5.0', 'n', 2, 1704153600),
  (2, 1, 1, 'n', '博主', '', 1, '谢谢！有问题随时留言。', 'me@example.org', 'https://blog.example.org', '127.0.0.1', 'Mozilla/5.0', 'n', 0, 1704157200),
  (3, 1, 2, 'n', '小王', '', 0, '好的 😄', 'wang@example.org', '', '203.0.113.5', 'Mozilla/5.0', 'n', 0, 1704160800),
  (4, 2, 0, 'n', 'Alice', '', 0, 'Beautiful photos! Which month was it?', 'alice@example.org', 'https://alice.example.org', '198.51.100.7', 'Mozilla/5.0', 'n', 1, 1706832000),
  (5, 2, 4, 'n', '博主', '', 1, 'Early April, right when the cherry blossoms open 🌸', 'me@example.org', 'https://blog.example.org', '127.0.0.1', 'Mozilla/5.0', 'n', 0, 1706835600),
  (6, 3, 0, 'n', '吃货', '', 0, '看饿了……', '', '', '192.0.2.44', 'Mozilla/5.0', 'n', 0, 1709337600),
  (7, 7, 0, 'n', '<b>路人</b>', '', 0, '我觉得 <script>alert(1)</script> 不好 & "也不对"', 'passer@example.org', '', '192.0.2.50', 'Mozilla/5.0', 'n', 0, 1714611600),
  (8, 2, 0, 'n', '推销员', '', 0, '这条评论还在等待审核，不该公开', 'spam@example.org', 'https://spam.example.org', '192.0.2.51', 'Mozilla/5.0', 'y', 0, 1706900000),
  (9, 6, 0, 'n', '朋友', '', 0, '草稿上的评论也不该公开', '', '', '192.0.2.52', 'Mozilla/5.0', 'n', 0, 1714525200),
  (10, 11, 0, 'n', '读者', '', 0, '审核中文章上的评论不该公开', '', '', '192.0.2.53', 'Mozilla/5.0', 'n', 0, 1714957200),
  (11, 10, 0, 'n', '读者', '', 0, '密码太长的文章上的评论不该公开', '', '', '192.0.2.54', 'Mozilla/5.0', 'n', 0, 1714870800),
  (12, 13, 0, 'n', '书友', '', 0, '第一行：很喜欢这本书\n第二行：尤其是第二部', '', '', '192.0.2.55', 'Mozilla/5.0', 'n', 0, 1715130000),
  (13, 13, 12, 'n', '博主', '', 1, '同感！', 'me@example.org', 'https://blog.example.org/', '127.0.0.1', 'Mozilla/5.0 (X11; Linux x86_64) Firefox/128.0', 'n', 0, 1715133600);

-- The site around the posts: the founder and a second author (password "lin-password-2024",
-- stored as Emlog stores it), a post of hers with her own reply, the blog's settings and
-- an uploaded photo that her post embeds by the old blog's address.
INSERT INTO emlog_user (uid, username, password, nickname, role, ischeck, email, description, state, create_time, update_time) VALUES
  (1, 'owner', '$P$BlarchwayrPGmbqLJ1pteW7E9JRmFk0', '博主', 'admin', 'n', 'me@example.org', '', 0, 1700000000, 1700000000),
  (2, 'lin', '$P$BlarchwayrPGmbqLJ1pteW7E9JRmFk0', '林小雨', 'writer', 'n', 'lin@example.org', '旅行写手', 0, 1705000000, 1705000000);

INSERT INTO emlog_blog (gid, title, date, content, excerpt, cover, alias, author, sortid, type, views, comnum, hide, checked, allow_remark, password) VALUES
  (14, '西湖边的一个下午', 1706832000,
   '<p>断桥边的柳树刚发芽。</p><p><img src="https://blog.example.org/content/uploadfile/202402/westlake01.png" alt="西湖"></p>',
   '', '', 'west-lake-afternoon', 2, 3, 'blog', 66, 1, 'n', 'y', 'y', '');

INSERT INTO emlog_comment (cid, gid, pid, top, poster, avatar, uid, comment, mail, url, ip, agent, hide, like_count, date) VALUES
  (14, 14, 0, 'n', '林小雨', '', 2, '补充一句：下午四点的光线最好。', 'lin@example.org', '', '127.0.0.1', 'Mozilla/5.0', 'n', 0, 1706918400);

INSERT INTO emlog_attachment (aid, alias, author, sortid, blogid, filename, filesize, filepath, addtime, width, height, mimetype, thumfor, download_count) VALUES
  (1, 'westlake01', 2, 0, 14, '西湖.png', 2048, '../content/uploadfile/202402/westlake01.png', 1706832000, 640, 480, 'image/png', 0, 0),
  (2, 'lake02', 1, 0, 0, '湖边.jpg', 4096, '../content/uploadfile/202405/thum-lake02.jpg', 1715212800, 800, 600, 'image/jpeg', 0, 0);

INSERT INTO emlog_options (option_name, option_value) VALUES
  ('blogname', '小雨 & 博主的博客'), ('bloginfo', '技术、生活与旅行'), ('site_title', ''),
  ('site_description', ''), ('site_key', '技术,生活,旅行'), ('blogurl', 'https://blog.example.org/'),
  ('timezone', 'Asia/Shanghai'), ('index_lognum', '6'), ('isurlrewrite', '0'),
  ('ischkcomment', 'y'), ('comment_order', 'newer'), ('comment_paging', 'y'), ('comment_pnum', '5');
