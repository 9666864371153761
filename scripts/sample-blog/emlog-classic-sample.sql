-- A small blog of the classic Emlog generation (5.x, HTML texts from the visual editor),
-- for scripts/check-in-typecho: posts whose block elements stand on lines of their own, a
-- <pre> code block, a "[break]" read-more mark, a sub-category, a title and comments with
-- HTML characters, a comment awaiting approval and a draft. Loaded after the classic table
-- definitions (scripts/table-definitions source-classic).
INSERT INTO emlog_sort (sid, sortname, alias, taxis, pid, description) VALUES
  (1, '编程', 'code', 1, 0, '代码和工具'),
  (2, 'C/C++', '', 2, 1, '');

INSERT INTO emlog_blog (gid, title, date, content, excerpt, alias, author, sortid, type, views, comnum, hide, checked, allow_remark, password) VALUES
  (1, '在 Debian 上编译 C++ 程序', 1400000000,
   '<p>先装好编译器，再写一个最小的程序。</p>\r\n<h3>安装</h3>\r\n<ul>\r\n<li>build-essential</li>\r\n<li>cmake</li>\r\n</ul>\r\n[break]\r\n<p>下面是<strong>完整的</strong>程序，\r\n编辑器把长句折成了两行。</p>\r\n<pre class="prettyprint lang-cpp">#include &lt;iostream&gt;\r\n\r\nint main() {\r\n    std::cout &lt;&lt; "hi\\n";\r\n}\r\n</pre>\r\n<blockquote>\r\n<p>编译：g++ -o hi hi.cpp</p>\r\n</blockquote>\r\n<table border="1">\r\n<tbody>\r\n<tr>\r\n<td>选项</td>\r\n<td>含义</td>\r\n</tr>\r\n<tr>\r\n<td>-O2</td>\r\n<td>优化</td>\r\n</tr>\r\n</tbody>\r\n</table>\r\n<p>第一行<br />\r\n第二行</p>',
   '', 'compile-cpp', 1, 2, 'blog', 10, 2, 'n', 'y', 'y', ''),
  (2, 'if (a < b && c > "d")', 1400100000,
   '<p>标题里的比较符号应当原样显示。</p>',
   '', 'compare', 1, 1, 'blog', 3, 1, 'n', 'y', 'y', ''),
  (3, '没写完的草稿', 1400200000,
   '<p>草稿的正文不该被看到。</p>',
   '', 'draft', 1, 1, 'blog', 0, 0, 'y', 'y', 'y', ''),
  (4, '关于', 1390000000,
   '<p>一个经典版的 Emlog 博客。</p>\r\n<p>第二段。</p>',
   '', 'about', 1, -1, 'page', 5, 0, 'n', 'y', 'y', '');

INSERT INTO emlog_tag (tid, tagname, gid) VALUES (1, 'C++', ',1,'), (2, 'Debian', ',1,3,');

INSERT INTO emlog_comment (cid, gid, pid, date, poster, comment, mail, url, ip, hide) VALUES
  (1, 1, 0, 1400003600, 'Tom & Jerry', '照着做成功了 <b>谢谢</b>', 'tom@example.org', '', '192.0.2.60', 'n'),
  (2, 1, 1, 1400007200, '博主', '不客气', 'me@example.org', 'http://blog.example.org', '127.0.0.1', 'n'),
  (3, 2, 0, 1400103600, '广告', '经典版里等待审核的评论', '', '', '192.0.2.61', 'y');
