-- A small blog of the current Emlog generation, written for the Larchway demo: Chinese and
-- English posts, a page, categories with and without slugs, tags, threaded comments, emoji,
-- a post without category and a draft. Loaded after the table definitions.
INSERT INTO emlog_sort (sid, sortname, alias, taxis, pid, description) VALUES
  (1, '技术笔记', 'tech', 1, 0, '编程与工具'),
  (2, '生活', '', 2, 0, '日常随笔'),
  (3, 'Travel', 'travel', 3, 0, 'Trips and photos');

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
   '', '', 'draft-trip', 1, 3, 'blog', 0, 0, 'y', 'y', 'y', '');

INSERT INTO emlog_tag (tid, tagname, description, title, kw, gid) VALUES
  (1, 'MariaDB', '', '', '', ',1,'),
  (2, '旅行', '', '', '', ',2,6,'),
  (3, '美食', '', '', '', ',3,'),
  (4, 'Debian', '', '', '', ',1,4,');

INSERT INTO emlog_comment (cid, gid, pid, top, poster, avatar, uid, comment, mail, url, ip, agent, hide, like_count, date) VALUES
  (1, 1, 0, 'n', '小王', '', 0, '写得很清楚，照着做成功了 👍', 'wang@example.org', '', '203.0.113.5', 'Mozilla/5.0', 'n', 2, 1704153600),
  (2, 1, 1, 'n', '博主', '', 1, '谢谢！有问题随时留言。', 'me@example.org', 'https://blog.example.org', '127.0.0.1', 'Mozilla/5.0', 'n', 0, 1704157200),
  (3, 1, 2, 'n', '小王', '', 0, '好的 😄', 'wang@example.org', '', '203.0.113.5', 'Mozilla/5.0', 'n', 0, 1704160800),
  (4, 2, 0, 'n', 'Alice', '', 0, 'Beautiful photos! Which month was it?', 'alice@example.org', 'https://alice.example.org', '198.51.100.7', 'Mozilla/5.0', 'n', 1, 1706832000),
  (5, 2, 4, 'n', '博主', '', 1, 'Early April, right when the cherry blossoms open 🌸', 'me@example.org', 'https://blog.example.org', '127.0.0.1', 'Mozilla/5.0', 'n', 0, 1706835600),
  (6, 3, 0, 'n', '吃货', '', 0, '看饿了……', '', '', '192.0.2.44', 'Mozilla/5.0', 'n', 0, 1709337600);

-- The site around the posts: the founder and a second author (password "lin-password-2024",
-- stored as Emlog stores it), a post of hers with her own reply, the blog's settings and
-- an uploaded photo that her post embeds by the old blog's address.
INSERT INTO emlog_user (uid, username, password, nickname, role, ischeck, email, description, state, create_time, update_time) VALUES
  (1, 'owner', '$P$BlarchwayrPGmbqLJ1pteW7E9JRmFk0', '博主', 'admin', 'n', 'me@example.org', '', 0, 1700000000, 1700000000),
  (2, 'lin', '$P$BlarchwayrPGmbqLJ1pteW7E9JRmFk0', '林小雨', 'writer', 'n', 'lin@example.org', '旅行写手', 0, 1705000000, 1705000000);

INSERT INTO emlog_blog (gid, title, date, content, excerpt, cover, alias, author, sortid, type, views, comnum, hide, checked, allow_remark, password) VALUES
  (7, '西湖边的一个下午', 1706832000,
   '<p>断桥边的柳树刚发芽。</p><p><img src="https://blog.example.org/content/uploadfile/202402/westlake01.png" alt="西湖"></p>',
   '', '', 'west-lake-afternoon', 2, 3, 'blog', 66, 1, 'n', 'y', 'y', '');

INSERT INTO emlog_comment (cid, gid, pid, top, poster, avatar, uid, comment, mail, url, ip, agent, hide, like_count, date) VALUES
  (7, 7, 0, 'n', '林小雨', '', 2, '补充一句：下午四点的光线最好。', 'lin@example.org', '', '127.0.0.1', 'Mozilla/5.0', 'n', 0, 1706918400);

INSERT INTO emlog_attachment (aid, alias, author, sortid, blogid, filename, filesize, filepath, addtime, width, height, mimetype, thumfor, download_count) VALUES
  (1, 'westlake01', 2, 0, 7, '西湖.png', 2048, '../content/uploadfile/202402/westlake01.png', 1706832000, 640, 480, 'image/png', 0, 0);

INSERT INTO emlog_options (option_name, option_value) VALUES
  ('blogname', '小雨 & 博主的博客'), ('bloginfo', '技术、生活与旅行'), ('site_title', ''),
  ('site_description', ''), ('site_key', '技术,生活,旅行'), ('blogurl', 'https://blog.example.org/'),
  ('timezone', 'Asia/Shanghai'), ('index_lognum', '6'), ('isurlrewrite', '0');
