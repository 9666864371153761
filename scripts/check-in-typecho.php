<?php
// The visitor's half of scripts/check-in-typecho: reads what the conversion wrote into the
// Typecho database and visits the running blog to see that visitors get exactly the public
// part of it. Prints each failed check; exits with 1 when one failed.
//
// Environment: LARCHWAY_CHECK_SITE (the blog's address), LARCHWAY_CHECK_SOURCE (the source
// database that was converted) and LARCHWAY_TEST_DB_* (the server).

mysqli_report(MYSQLI_REPORT_ERROR | MYSQLI_REPORT_STRICT);
$db = new mysqli(getenv('LARCHWAY_TEST_DB_HOST'), getenv('LARCHWAY_TEST_DB_USER'),
    getenv('LARCHWAY_TEST_DB_PASSWORD'), 'typecho', (int) getenv('LARCHWAY_TEST_DB_PORT'));
$db->set_charset('utf8mb4');
$site = rtrim(getenv('LARCHWAY_CHECK_SITE'), '/') . '/index.php';
$source = getenv('LARCHWAY_CHECK_SOURCE');

$failures = 0;
$checks = 0;
function check(bool $ok, string $what): void
{
    global $failures, $checks;
    ++$checks;
    if (!$ok) {
        ++$failures;
        echo "FAIL: $what\n";
    }
}

function rows(string $sql, string $database = 'typecho'): array
{
    global $db;
    $db->select_db($database);
    return $db->query($sql)->fetch_all(MYSQLI_ASSOC);
}

/** Fetches a path of the blog: [status, body]. Every page is also checked for PHP errors. */
function visit(string $path): array
{
    global $site;
    static $seen = [];
    if (isset($seen[$path])) {
        return $seen[$path];
    }
    $context = stream_context_create(['http' => ['ignore_errors' => true, 'timeout' => 30]]);
    $body = @file_get_contents($site . $path, false, $context);
    $status = 0;
    if (isset($http_response_header[0]) && preg_match('/\s(\d{3})\s/', $http_response_header[0] . ' ', $m)) {
        $status = (int) $m[1];
    }
    $body = $body === false ? '' : $body;
    check(!preg_match('/<b>(Fatal error|Warning|Notice|Deprecated|Parse error)<\/b>|Uncaught /', $body),
        "$path shows no PHP error");
    return $seen[$path] = [$status, $body];
}

/** The first plain words of a stored text: a marker that a page shows the text. */
function marker(string $text): string
{
    $text = preg_replace('/^<!--markdown-->/', '', $text);
    foreach (preg_split('/<[^>]*>/', $text) as $run) {
        $line = ltrim((string) strtok(trim(str_replace("\r", '', $run)), "\n"), " #>*-\t");
        $plain = trim(preg_split('/[*_`\[<>&"\']/', $line)[0]);
        if ($plain !== '') {
            return mb_substr($plain, 0, 30);
        }
    }
    return '';
}

/** Feed item titles, decoded to the text a reader shows. */
function feedTitles(string $xml): array
{
    $titles = [];
    $feed = @simplexml_load_string($xml);
    if ($feed === false) {
        // Typecho's Atom feed prints category names raw into an attribute, so a name with &
        // (which Typecho's own category form stores as typed) makes it ill-formed; read it as
        // a forgiving feed reader would, and say so once.
        static $noted = false;
        $dom = new DOMDocument();
        $dom->recover = true;
        $quiet = libxml_use_internal_errors(true);
        $loaded = $dom->loadXML($xml);
        libxml_clear_errors();
        libxml_use_internal_errors($quiet);
        if (!$loaded) {
            return [];
        }
        if (!$noted && preg_match('/term="[^"]*&(?!amp;|lt;|gt;|quot;|#)/u', $xml)) {
            echo "NOTE: Typecho's Atom feed is not well-formed XML: it prints a category name with & raw\n";
            $noted = true;
        }
        $feed = simplexml_import_dom($dom);
    }
    foreach ($feed->channel->item ?? [] as $item) {
        $titles[] = html_entity_decode((string) $item->title, ENT_QUOTES | ENT_HTML5, 'UTF-8');
    }
    foreach ($feed->entry ?? [] as $entry) {
        $titles[] = html_entity_decode((string) $entry->title, ENT_QUOTES | ENT_HTML5, 'UTF-8');
    }
    return $titles;
}

$published = rows("SELECT cid, title, slug, text, password FROM typecho_contents
                   WHERE type = 'post' AND status = 'publish' ORDER BY cid");
$pages = rows("SELECT cid, title, slug, text FROM typecho_contents
               WHERE type = 'page' AND status = 'publish' ORDER BY cid");
// Attachments are the media library's public files, not posts.
$private = rows("SELECT cid, title, slug, text, type FROM typecho_contents WHERE type <> 'attachment'
                 AND (type NOT IN ('post', 'page') OR status <> 'publish') ORDER BY cid");
$metas = rows("SELECT mid, name, slug, type, `count` FROM typecho_metas ORDER BY mid");
$approved = rows("SELECT c.coid, c.cid, c.text, c.author FROM typecho_comments c
                  JOIN typecho_contents p ON p.cid = c.cid
                  WHERE c.status = 'approved' AND p.type = 'post' AND p.status = 'publish'
                  AND p.password IS NULL ORDER BY c.coid");
$held = rows("SELECT coid, cid, text FROM typecho_comments WHERE status <> 'approved'");
check(count($published) > 0 && count($pages) > 0 && count($private) > 0 && count($held) > 0,
    'the converted sample has public and private posts, pages and held comments');

// Every public post and page, with the comments visitors may see.
[$status, $home] = visit('/');
check($status === 200, "the home page answers 200 (got $status)");
foreach ($published as $post) {
    [$status, $body] = visit("/archives/{$post['cid']}/");
    if ($post['password'] !== null) {
        // Typecho answers 403 and masks the title until the password is given.
        check($status === 403, "protected post {$post['cid']} answers 403 (got $status)");
        check(str_contains($body, 'protectPassword'), "post {$post['cid']} asks for its password");
        check(!str_contains($body, marker($post['text'])), "post {$post['cid']} hides its text");
    } else {
        check($status === 200, "post {$post['cid']} answers 200 (got $status)");
        check(str_contains($body, $post['title']), "post {$post['cid']} shows its title as stored");
        check(str_contains($body, marker($post['text'])), "post {$post['cid']} shows its text");
        check(!str_contains($body, '[break]'), "post {$post['cid']} shows no read-more mark");
    }
}
foreach ($pages as $page) {
    [$status, $body] = visit('/' . rawurlencode($page['slug']) . '.html');
    check($status === 200, "page {$page['slug']} answers 200 (got $status)");
    check(str_contains($body, $page['title']), "page {$page['slug']} shows its title");
}
foreach ($approved as $comment) {
    [, $body] = visit("/archives/{$comment['cid']}/");
    check(str_contains($body, marker($comment['text'])),
        "comment {$comment['coid']} is shown on post {$comment['cid']}");
    check(str_contains($body, $comment['author']),
        "comment {$comment['coid']} shows its author as stored");
}

// Categories and tags: each page answers and lists its published posts.
$linked = [];
foreach (rows("SELECT r.mid, p.cid, IF(p.password IS NULL, p.title, '此内容被密码保护') AS title
               FROM typecho_relationships r
               JOIN typecho_contents p ON p.cid = r.cid
               WHERE p.type = 'post' AND p.status = 'publish'") as $link) {
    $linked[$link['mid']][] = $link;
}
foreach ($metas as $meta) {
    $path = '/' . $meta['type'] . '/' . rawurlencode($meta['slug']) . '/';
    [$status, $body] = visit($path);
    $expected = $meta['count'] > 0 ? 200 : 404;
    check($status === $expected || ($meta['count'] == 0 && $status === 200),
        "{$meta['type']} {$meta['slug']} answers $expected (got $status)");
    if ($meta['count'] == 0) {
        continue;
    }
    check(str_contains($body, $meta['name']), "{$meta['type']} {$meta['slug']} shows its name");
    check(count($linked[$meta['mid']] ?? []) == $meta['count'],
        "{$meta['type']} {$meta['slug']} counts its published posts");
    foreach ($linked[$meta['mid']] ?? [] as $link) {
        check(str_contains($body, $link['title']),
            "{$meta['type']} {$meta['slug']} lists post {$link['cid']}");
    }
}

// Feeds: every public post is in them, no private one.
$feeds = ['/feed/', '/feed/atom/'];
foreach ($feeds as $feed) {
    [$status, $xml] = visit($feed);
    check($status === 200, "$feed answers 200 (got $status)");
    $titles = feedTitles($xml);
    foreach ($published as $post) {
        if ($post['password'] === null) {
            $title = html_entity_decode($post['title'], ENT_QUOTES | ENT_HTML5, 'UTF-8');
            check(in_array($title, $titles, true), "$feed lists post {$post['cid']}");
        }
    }
}
[$status, $commentFeed] = visit('/feed/comments/');
check($status === 200, "/feed/comments/ answers 200 (got $status)");
foreach ($approved as $comment) {
    check(str_contains($commentFeed, htmlspecialchars(marker($comment['text']), ENT_NOQUOTES)) ||
        str_contains($commentFeed, marker($comment['text'])),
        "the comment feed lists comment {$comment['coid']}");
}

// Nothing private anywhere a visitor goes.
foreach ($private as $post) {
    [$status] = visit("/archives/{$post['cid']}/");
    check($status === 404, "private post {$post['cid']} ({$post['type']}) answers 404 (got $status)");
}
$public = array_merge(['/', '/feed/', '/feed/atom/', '/feed/comments/'],
    array_map(fn($p) => "/archives/{$p['cid']}/", $published),
    array_map(fn($p) => '/' . rawurlencode($p['slug']) . '.html', $pages),
    array_map(fn($m) => '/' . $m['type'] . '/' . rawurlencode($m['slug']) . '/', $metas));
foreach ($public as $path) {
    [, $body] = visit($path);
    foreach ($private as $post) {
        $text = marker($post['text']);
        check($text === '' || !str_contains($body, $text), "$path leaks the text of private post {$post['cid']}");
        check(!str_contains($body, $post['title']), "$path leaks the title of private post {$post['cid']}");
    }
    foreach ($published as $post) {
        if ($post['password'] !== null) {
            check(!str_contains($body, marker($post['text'])),
                "$path leaks the text of protected post {$post['cid']}");
        }
    }
    foreach ($held as $comment) {
        check(!str_contains($body, marker($comment['text'])), "$path leaks held comment {$comment['coid']}");
    }
}

// The source's own view: what its visitors saw, and what they never saw.
$sourcePublic = rows("SELECT gid, title FROM emlog_blog WHERE type = 'blog' AND hide = 'n'
                      AND checked = 'y' AND password = ''", $source);
foreach (['/feed/', '/feed/atom/'] as $feed) {
    $titles = feedTitles(visit($feed)[1]);
    foreach ($sourcePublic as $post) {
        check(in_array($post['title'], $titles, true),
            "$feed shows post {$post['gid']} with the title the old blog showed");
    }
}
$sourceHidden = rows("SELECT b.gid, b.content FROM emlog_blog b
                      WHERE b.hide = 'y' OR b.checked = 'n' OR b.password <> ''", $source);
$sourceHeld = rows("SELECT c.cid, c.comment FROM emlog_comment c
                    LEFT JOIN emlog_blog b ON b.gid = c.gid
                    WHERE c.hide = 'y' OR b.hide = 'y' OR b.checked = 'n'", $source);
$rawMarkup = array_filter(array_merge(
    array_column(rows("SELECT title FROM emlog_blog", $source), 'title'),
    array_column(rows("SELECT poster FROM emlog_comment", $source), 'poster'),
    array_column(rows("SELECT comment FROM emlog_comment", $source), 'comment')),
    fn($text) => preg_match('/<[a-z][^>]*>/i', $text));
foreach ($public as $path) {
    [, $body] = visit($path);
    foreach ($sourceHidden as $post) {
        check(!str_contains($body, marker($post['content'])),
            "$path shows the text of post {$post['gid']}, which the old blog kept private");
    }
    foreach ($sourceHeld as $comment) {
        check(!str_contains($body, marker($comment['comment'])),
            "$path shows comment {$comment['cid']}, which the old blog did not show");
    }
    foreach ($rawMarkup as $text) {
        preg_match('/<[a-z][^>]*>/i', $text, $tag);
        check(!str_contains($body, $tag[0]), "$path carries the raw markup {$tag[0]} of a title or comment");
    }
}

// Markdown texts of the current generation are rendered, not shown as plain text.
$current = rows("SELECT COUNT(*) AS n FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '$source'
          AND TABLE_NAME = 'emlog_comment' AND COLUMN_NAME IN ('top', 'uid')")[0]['n'] > 0;
if ($current) {
    foreach (rows("SELECT gid, content FROM emlog_blog WHERE type = 'blog' AND hide = 'n' AND
                   checked = 'y' AND password = ''", $source) as $post) {
        if (!preg_match('/^(#+) (.+)$/m', $post['content'], $heading)) {
            continue;
        }
        [, $body] = visit("/archives/{$post['gid']}/");
        $level = strlen($heading[1]);
        check(str_contains($body, "<h$level>" . trim($heading[2]) . "</h$level>"),
            "post {$post['gid']} renders its Markdown heading");
        check(!str_contains($body, $heading[0]), "post {$post['gid']} shows no raw Markdown");
    }
}

// Classic HTML texts: the read-more mark works, and the paragraph filter adds no line break
// that the old blog's browser did not show.
if (!$current) {
    foreach (rows("SELECT gid, content FROM emlog_blog WHERE type = 'blog' AND hide = 'n' AND
                   checked = 'y' AND password = ''", $source) as $post) {
        [, $body] = visit("/archives/{$post['gid']}/");
        check(!str_contains($body, '[break]'), "post {$post['gid']} shows no [break]");
        preg_match('#<div class="post-content" itemprop="articleBody">(.*?)</div>\s*<p itemprop="keywords"#s',
            $body, $content);
        $shown = $content[1] ?? '';
        check($shown !== '', "post {$post['gid']} has its text where the theme puts it");
        $breaks = fn($html) => preg_match_all('#<br\s*/?>#i', $html);
        check($breaks($shown) === $breaks($post['content']),
            "post {$post['gid']} shows as many line breaks as the old blog (" . $breaks($shown) .
            ' instead of ' . $breaks($post['content']) . ')');
        if (str_contains($post['content'], '[break]')) {
            [$before, $after] = explode('[break]', $post['content'], 2);
            check(str_contains($home, marker($before)), "the home page shows the start of post {$post['gid']}");
            check(!str_contains($home, marker($after)),
                "the home page stops post {$post['gid']} at its read-more mark");
            check(str_contains($body, marker($after)), "post {$post['gid']} shows its whole text");
        }
    }
}

// The owner's half, after the current-generation sample: logged in as the administrator, save
// unchanged the edit form of every post whose title, category or tag holds what HTML treats
// specially, of each such category, and of the general settings. Typecho then stores what its
// forms send back, so nothing may change: no category or tag made anew, every post keeping
// its title, text, categories and tags, the settings their values.
$adminPassword = getenv('LARCHWAY_CHECK_ADMIN_PASSWORD');
if ($adminPassword !== false && $adminPassword !== '') {
    $root = rtrim(getenv('LARCHWAY_CHECK_SITE'), '/');
    $jar = tempnam(sys_get_temp_dir(), 'larchway-jar');

    /** Fetches a URL with the owner's cookies, following where a page leads: [status, body];
     *  a form sent is not followed, so that its answer shows whether it was taken. */
    $http = function (string $url, ?string $form = null, ?string $referer = null) use ($jar): array {
        $curl = curl_init($url);
        curl_setopt_array($curl, [CURLOPT_RETURNTRANSFER => true, CURLOPT_COOKIEJAR => $jar,
            CURLOPT_COOKIEFILE => $jar, CURLOPT_FOLLOWLOCATION => $form === null,
            CURLOPT_TIMEOUT => 30]);
        if ($referer !== null) {
            curl_setopt($curl, CURLOPT_REFERER, $referer);
        }
        if ($form !== null) {
            curl_setopt($curl, CURLOPT_POST, true);
            curl_setopt($curl, CURLOPT_POSTFIELDS, $form);
        }
        $body = curl_exec($curl);
        if ($body === false) {
            echo "curl: $url: " . curl_error($curl) . "\n";
        }
        return [curl_getinfo($curl, CURLINFO_RESPONSE_CODE), (string) $body];
    };

    /** The named form of a page as a browser would send it unchanged: [action, fields]. */
    $formOf = function (string $html, string $actionPart, ?string $button = null): array {
        $dom = new DOMDocument();
        @$dom->loadHTML('<?xml encoding="UTF-8">' . $html);
        foreach ($dom->getElementsByTagName('form') as $form) {
            $action = $form->getAttribute('action');
            if (!str_contains($action, $actionPart)) {
                continue;
            }
            $fields = [];
            $xpath = new DOMXPath($dom);
            foreach ($xpath->query('.//input[@name] | .//textarea[@name] | .//select[@name]', $form) as $field) {
                $name = $field->getAttribute('name');
                $type = strtolower($field->getAttribute('type'));
                if ($field->nodeName === 'textarea') {
                    // A browser drops the line break that opens a textarea.
                    $value = preg_replace('/^\r?\n/', '', $field->textContent);
                } elseif ($field->nodeName === 'select') {
                    $value = '';
                    foreach ($xpath->query('.//option', $field) as $option) {
                        if ($value === '' || $option->hasAttribute('selected')) {
                            $value = $option->hasAttribute('value') ? $option->getAttribute('value')
                                : $option->textContent;
                        }
                        if ($option->hasAttribute('selected')) {
                            break;
                        }
                    }
                } elseif (in_array($type, ['checkbox', 'radio'], true)) {
                    if (!$field->hasAttribute('checked')) {
                        continue;
                    }
                    $value = $field->hasAttribute('value') ? $field->getAttribute('value') : 'on';
                } elseif (in_array($type, ['submit', 'button', 'file'], true)) {
                    continue;
                } else {
                    $value = $field->getAttribute('value');
                }
                $fields[] = [$name, $value];
            }
            if ($button !== null) {
                $fields[] = ['do', $button];
            }
            return [html_entity_decode($action, ENT_QUOTES | ENT_HTML5, 'UTF-8'), $fields];
        }
        return ['', []];
    };
    $encode = fn(array $fields) => implode('&', array_map(
        fn($f) => rawurlencode($f[0]) . '=' . rawurlencode($f[1]), $fields));
    [, $login] = $http("$root/admin/login.php");
    preg_match('/action="([^"]*action\/login[^"]*)"/', $login, $loginAction);
    [$status] = $http(html_entity_decode($loginAction[1] ?? '', ENT_QUOTES), $encode([
        ['name', 'admin'], ['password', $adminPassword], ['referer', "$root/admin/"]]),
        "$root/admin/login.php");
    $http("$root/admin/index.php"); // the first visit shows the welcome page
    [$status] = $status === 302 ? $http("$root/admin/index.php") : [$status];
    check($status === 200, 'the owner logs in to save forms unchanged');

    $metasBefore = rows("SELECT mid, name, slug, type, description, parent FROM typecho_metas ORDER BY mid");
    $postState = fn($cid) => rows("SELECT c.title, c.text, c.status, c.slug,
            (SELECT GROUP_CONCAT(r.mid ORDER BY r.mid) FROM typecho_relationships r WHERE r.cid = c.cid) AS metas
            FROM typecho_contents c WHERE c.cid = $cid");
    $special = "'[&\\'\"<>＜＞＂（）＼]'";
    $edited = rows("SELECT DISTINCT c.cid FROM typecho_contents c
                    LEFT JOIN typecho_relationships r ON r.cid = c.cid
                    LEFT JOIN typecho_metas m ON m.mid = r.mid
                    WHERE c.type = 'post' AND (c.title REGEXP $special OR m.name REGEXP $special)
                    ORDER BY c.cid");
    check(count($edited) > 0, 'the sample has posts whose title, category or tag holds & \' " < >');
    foreach ($edited as ['cid' => $cid]) {
        $before = $postState($cid);
        [$status, $html] = $http("$root/admin/write-post.php?cid=$cid");
        [$action, $fields] = $formOf($html, 'contents-post-edit', 'publish');
        check($status === 200 && $action !== '', "post $cid's edit page has its form");
        [$status] = $http($action, $encode($fields), "$root/admin/write-post.php?cid=$cid");
        check($status === 302, "post $cid saved unchanged (got $status)");
        $after = $postState($cid);
        foreach (['title', 'text', 'status', 'slug', 'metas'] as $column) {
            check(($before[0][$column] ?? null) === ($after[0][$column] ?? null),
                "post $cid keeps its $column after the owner saved it unchanged ("
                . ($before[0][$column] ?? '') . ' → ' . ($after[0][$column] ?? '') . ')');
        }
    }
    foreach (rows("SELECT mid FROM typecho_metas WHERE type = 'category' AND name REGEXP $special") as ['mid' => $mid]) {
        [$status, $html] = $http("$root/admin/category.php?mid=$mid");
        [$action, $fields] = $formOf($html, 'metas-category-edit');
        check($status === 200 && $action !== '', "category $mid's edit page has its form");
        [$status] = $http($action, $encode($fields), "$root/admin/category.php?mid=$mid");
        check($status === 302, "category $mid saved unchanged (got $status)");
    }
    // Typecho's form stores an empty value as NULL, which reads the same.
    $optionsBefore = rows("SELECT name, COALESCE(value, '') AS value FROM typecho_options
                          WHERE user = 0 AND name IN ('title', 'description', 'keywords') ORDER BY name");
    [$status, $html] = $http("$root/admin/options-general.php");
    [$action, $fields] = $formOf($html, 'options-general');
    [$status] = $http($action, $encode($fields), "$root/admin/options-general.php");
    check($status === 302, "the general settings saved unchanged (got $status)");
    check(rows("SELECT name, COALESCE(value, '') AS value FROM typecho_options WHERE user = 0
               AND name IN ('title', 'description', 'keywords') ORDER BY name") === $optionsBefore,
        'the title, description and keywords unchanged after the owner saved the settings');
    $metasAfter = rows("SELECT mid, name, slug, type, description, parent FROM typecho_metas ORDER BY mid");
    check($metasAfter === $metasBefore, 'no category or tag made anew or changed by the saves ('
        . count($metasBefore) . ' → ' . count($metasAfter) . ' rows)');
    unlink($jar);
}

echo $failures === 0 ? "All $checks checks passed.\n" : "$failures of $checks checks failed.\n";
exit($failures === 0 ? 0 : 1);
