#!/usr/bin/env bash
# The demo's sample blog loads and converts: the only log lines are the cases the sample
# shows on purpose (a renamed slug, a password too long, a link to a deleted category).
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
[ "$status" = 1 ] || { echo "exit status $status, expected 1 (the link to the deleted category)"; exit 1; }
expected_log='文章8的别名Hangzhou-Weekend已被占用，改用Hangzhou-Weekend-1
文章10的密码超过32个字符，目标无法保存：已作为草稿写入，不设密码
跳过文章12的分类关联：分类99不在表typecho_metas中'
# The sample's timezone is a zone name, whose offset at the time of the run the log names.
[ "$(grep -v '^时区Asia/Shanghai按本次转换时的偏移写入：28800秒' "$log")" = "$expected_log" ] || { echo "unexpected log:"; cat "$log"; exit 1; }
export MYSQL_PWD="$LARCHWAY_TEST_DB_PASSWORD"
counts=$(mariadb --no-defaults -h 127.0.0.1 -P "$LARCHWAY_TEST_DB_PORT" -uroot -N typecho -e \
    "SELECT (SELECT count(*) FROM typecho_metas), (SELECT count(*) FROM typecho_contents),
            (SELECT count(*) FROM typecho_relationships), (SELECT count(*) FROM typecho_comments),
            (SELECT type FROM typecho_contents WHERE cid = 6),
            (SELECT type FROM typecho_contents WHERE cid = 10),
            (SELECT count(*) FROM typecho_comments WHERE status = 'waiting'),
            (SELECT group_concat(slug ORDER BY mid) FROM typecho_metas WHERE mid IN (4, 10)),
            (SELECT group_concat(concat(cid, ':', authorId) ORDER BY cid) FROM typecho_contents
              WHERE cid >= 14),
            (SELECT group_concat(concat(uid, ':', name, ':', \`group\`) ORDER BY uid) FROM typecho_users),
            (SELECT concat(authorId, ':', ownerId) FROM typecho_comments WHERE coid = 14),
            (SELECT value FROM typecho_options WHERE name = 'title')")
expected=$(printf '13\t15\t23\t14\tpost_draft\tpost_draft\t4\t读书-电影,C-C\t14:2,15:2\t%s\t2:2\t%s' \
    '1:admin:administrator,2:lin:contributor' '小雨 &amp; 博主的博客')
[ "$counts" = "$expected" ] || { echo "unexpected target: $counts"; exit 1; }
echo "sample blog converted: $counts"
