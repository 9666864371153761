#!/usr/bin/env bash
# The demo's sample blog loads and converts: the only log lines are the cases the sample
# shows on purpose (a renamed slug, a password too long, a link to a deleted category, a
# comment author with markup, tag names made safe, two tags named alike), the founder's
# name and the closing check, which finds the new blog the same as the old one.
set -euo pipefail
cli="$1"
if [ -z "${LARCHWAY_TEST_DB_PORT:-}" ]; then
    echo "no test server: run through scripts/with-private-mariadb" >&2
    # CTest's skip code only when run by hand; under scripts/test a missing server is a fault.
    [ "${LARCHWAY_REQUIRE_TEST_DB:-}" = 1 ] && exit 1
    exit 77
fi
cd "$(dirname "$0")/../.."
scripts/load-sample-blog
log=$(mktemp)
trap 'rm -f "$log"' EXIT
export LARCHWAY_SOURCE_PASSWORD="$LARCHWAY_TEST_DB_PASSWORD" LARCHWAY_TARGET_PASSWORD="$LARCHWAY_TEST_DB_PASSWORD"
status=0
"$cli" --source-port "$LARCHWAY_TEST_DB_PORT" --target-port "$LARCHWAY_TEST_DB_PORT" --log "$log" --quiet --yes --no-backup \
    >/dev/null || status=$?
# The link to the deleted category is left out on purpose: no failure.
[ "$status" = 0 ] || { echo "exit status $status, expected 0"; exit 1; }
expected_log='目标表typecho_users的uid 1保留其登录名、密码和邮箱，昵称改为源博客站长的“博主”
文章8的别名Hangzhou-Weekend已被占用，改用Hangzhou-Weekend-1
文章10的密码超过32个字符，目标无法保存：已作为草稿写入，不设密码
跳过文章12的分类关联：分类99不在表typecho_metas中
标签“a<b”含有Typecho表单不接受的字符（< > " ( ) \ 或控制字符），已写作“a＜b”
标签“"q"”含有Typecho表单不接受的字符（< > " ( ) \ 或控制字符），已写作“＂q＂”
标签“C#”与前面的同名标签“C#”合并为一个标签，文章都归入它
评论7的作者“<b>路人</b>”含有Typecho表单不接受的字符（< > " ( ) \ 或控制字符），已写作“＜b＞路人＜/b＞”
校验：检查60项，不一致0项，转换后在新博客中的改动0项'
# The sample's timezone is a zone name, whose offset at the time of the run the log names.
[ "$(grep -v '^时区Asia/Shanghai按本次转换时的偏移写入：28800秒' "$log")" = "$expected_log" ] || { echo "unexpected log:"; cat "$log"; exit 1; }
export MYSQL_PWD="$LARCHWAY_TEST_DB_PASSWORD"
counts=$(mariadb --no-defaults -h 127.0.0.1 -P "$LARCHWAY_TEST_DB_PORT" -uroot -N typecho -e \
    "SELECT (SELECT count(*) FROM typecho_metas), (SELECT count(*) FROM typecho_contents),
            (SELECT count(*) FROM typecho_relationships), (SELECT count(*) FROM typecho_comments),
            (SELECT type FROM typecho_contents WHERE cid = 6),
            (SELECT type FROM typecho_contents WHERE cid = 10),
            (SELECT count(*) FROM typecho_comments WHERE status = 'waiting'),
            (SELECT group_concat(slug ORDER BY mid) FROM typecho_metas WHERE mid IN (4, 11)),
            (SELECT group_concat(concat(cid, ':', authorId) ORDER BY cid) FROM typecho_contents
              WHERE cid >= 14),
            (SELECT group_concat(concat(uid, ':', name, ':', \`group\`) ORDER BY uid) FROM typecho_users),
            (SELECT concat(authorId, ':', ownerId) FROM typecho_comments WHERE coid = 14),
            (SELECT value FROM typecho_options WHERE name = 'title'),
            (SELECT parent FROM typecho_contents WHERE cid = 17),
            (SELECT str_value FROM typecho_fields WHERE cid = 13 AND name = 'excerpt')")
expected=$(printf '17\t17\t28\t14\tpost_draft\tpost_draft\t4\t读书-电影,C-C\t14:2,15:1,16:2,17:1\t%s\t2:2\t%s\t15\t%s' \
    '1:admin:administrator,2:lin:contributor' '小雨 & 博主的博客' '给岁月以文明的读后感')
[ "$counts" = "$expected" ] || { echo "unexpected target: $counts"; exit 1; }
echo "sample blog converted: $counts"
