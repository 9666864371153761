#!/usr/bin/env bash
# The demo's sample blog loads and converts without a single rejected row.
set -euo pipefail
cli="$1"
cd "$(dirname "$0")/../.."
scripts/load-sample-blog
log=$(mktemp)
trap 'rm -f "$log"' EXIT
export LARCHWAY_SOURCE_PASSWORD="$LARCHWAY_TEST_DB_PASSWORD" LARCHWAY_TARGET_PASSWORD="$LARCHWAY_TEST_DB_PASSWORD"
"$cli" --source-port "$LARCHWAY_TEST_DB_PORT" --target-port "$LARCHWAY_TEST_DB_PORT" --log "$log" --quiet
# The sample's timezone is a zone name, whose offset at the time of the run the log names.
! grep -v '^时区Asia/Shanghai按本次转换时的偏移写入：28800秒' "$log" || exit 1
export MYSQL_PWD="$LARCHWAY_TEST_DB_PASSWORD"
counts=$(mariadb --no-defaults -h 127.0.0.1 -P "$LARCHWAY_TEST_DB_PORT" -uroot -N typecho -e \
    "SELECT (SELECT count(*) FROM typecho_metas), (SELECT count(*) FROM typecho_contents),
            (SELECT count(*) FROM typecho_relationships), (SELECT count(*) FROM typecho_comments),
            (SELECT type FROM typecho_contents WHERE cid = 6),
            (SELECT group_concat(concat(cid, ':', authorId) ORDER BY cid) FROM typecho_contents
              WHERE cid >= 7),
            (SELECT group_concat(concat(uid, ':', name, ':', \`group\`) ORDER BY uid) FROM typecho_users),
            (SELECT concat(authorId, ':', ownerId) FROM typecho_comments WHERE coid = 7),
            (SELECT value FROM typecho_options WHERE name = 'title')")
expected=$(printf '7\t8\t11\t7\tpost_draft\t7:2,8:2\t1:admin:administrator,2:lin:contributor\t2:2\t%s' \
    '小雨 &amp; 博主的博客')
[ "$counts" = "$expected" ] || { echo "unexpected target: $counts"; exit 1; }
echo "sample blog converted: $counts"
