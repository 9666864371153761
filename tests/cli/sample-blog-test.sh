#!/usr/bin/env bash
# The demo's sample blog loads and converts without a single rejected row.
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
"$cli" --source-port "$LARCHWAY_TEST_DB_PORT" --target-port "$LARCHWAY_TEST_DB_PORT" --log "$log" --quiet
[ ! -s "$log" ] || { cat "$log"; exit 1; }
export MYSQL_PWD="$LARCHWAY_TEST_DB_PASSWORD"
counts=$(mariadb --no-defaults -h 127.0.0.1 -P "$LARCHWAY_TEST_DB_PORT" -uroot -N typecho -e \
    "SELECT (SELECT count(*) FROM typecho_metas), (SELECT count(*) FROM typecho_contents),
            (SELECT count(*) FROM typecho_relationships), (SELECT count(*) FROM typecho_comments),
            (SELECT type FROM typecho_contents WHERE cid = 6)")
[ "$counts" = "$(printf '7\t6\t10\t6\tpost_draft')" ] || { echo "unexpected target: $counts"; exit 1; }
echo "sample blog converted: $counts"
