#!/usr/bin/env bash
# Times the MySQL export on tables of 10,000 and 100,000 rows against the
# stock mariadb client writing the same table, with the peak memory of each
# run (GNU time), and checks that the bigger table takes no more memory; then
# times the vCard generator on 100,000 records.
#
#     bench/vcard_sql.sh [BUILD_DIR]
#
# It uses the test server when KELVORY_TEST_MYSQL_SOCKET and
# KELVORY_TEST_MYSQL_PORT name one, else starts a private MariaDB on
# KELVORY_BENCH_MYSQL_PORT (33990).
set -euo pipefail
BUILD="${1:-$(cd "$(dirname "$0")/.." && pwd)/build}"
TOOL="$BUILD/bench/vcard_sql_bench"
[[ -x "$TOOL" ]] || { echo "build $TOOL first" >&2; exit 1; }
WORK="$(mktemp -d)"
PID_FILE=""
cleanup() {
    [[ -n "$PID_FILE" && -f "$PID_FILE" ]] && kill "$(cat "$PID_FILE")" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

if [[ -n "${KELVORY_TEST_MYSQL_SOCKET:-}" && -n "${KELVORY_TEST_MYSQL_PORT:-}" ]]; then
    SOCKET="$KELVORY_TEST_MYSQL_SOCKET" PORT="$KELVORY_TEST_MYSQL_PORT"
else
    SOCKET="$WORK/mysqld.sock" PORT="${KELVORY_BENCH_MYSQL_PORT:-33990}" PID_FILE="$WORK/mysqld.pid"
    mkdir -p "$WORK/data"
    mariadb-install-db --no-defaults --user="$(id -un)" --datadir="$WORK/data" \
        --auth-root-authentication-method=normal >"$WORK/install.log" 2>&1
    mariadbd --no-defaults --user="$(id -un)" --datadir="$WORK/data" --socket="$SOCKET" --port="$PORT" \
        --bind-address=127.0.0.1 --skip-name-resolve --pid-file="$PID_FILE" >"$WORK/server.log" 2>&1 &
    for _ in $(seq 1 60); do
        mariadb-admin --no-defaults --socket="$SOCKET" -uroot ping >/dev/null 2>&1 && break
        sleep 0.5
    done
fi
root() { mariadb --no-defaults --socket="$SOCKET" -uroot "$@"; }

DB="kbench_$$" USER_NAME="kbench_$$" PASS="bench-$RANDOM$RANDOM"
root -e "CREATE DATABASE $DB CHARACTER SET utf8mb4; CREATE USER '$USER_NAME'@'%' IDENTIFIED BY '$PASS';
         GRANT ALL ON $DB.* TO '$USER_NAME'@'%';"
# Eight columns as a mailing job has them (10,000 rows make more than the
# megabyte the output buffers before it writes); every tenth note holds a TAB
# and a line break, which the export turns into a space and "|".
for rows in 10000 100000; do
    root "$DB" -e "CREATE TABLE t$rows (id INT, name VARCHAR(60), mobile VARCHAR(20), street VARCHAR(80),
                     city VARCHAR(40), state CHAR(2), pin CHAR(6), note TEXT);
                   INSERT INTO t$rows SELECT seq, CONCAT('Customer ', seq), CONCAT('98', LPAD(seq, 8, '0')),
                     CONCAT(seq % 500, ', Main Street, Second Cross, Near the Bus Stand, Anna Nagar West'),
                     'Chennai', 'TN', CONCAT('6000', LPAD(seq % 99, 2, '0')),
                     IF(seq % 10 = 0, CONCAT('call\tbefore\n', seq), CONCAT('code ', seq * 7919 % 1000003))
                   FROM seq_1_to_$rows;"
done
export KELVORY_BENCH_MYSQL_PORT="$PORT" KELVORY_BENCH_MYSQL_DB="$DB" KELVORY_BENCH_MYSQL_USER="$USER_NAME"
export KELVORY_BENCH_MYSQL_PASSWORD="$PASS"

measure() { /usr/bin/time -f "%e %M" "$@" 2>&1 >/dev/null | tail -1; }
row() {  # name rows seconds kb
    local rate
    rate=$(awk -v r="$2" -v s="$3" 'BEGIN { if (s < 0.005) s = 0.005; printf "%.0f", r / s }')
    printf "%-36s %9s rows %7.2f s %12s rows/s %7.1f MB\n" "$1" "$2" "$3" "$rate" "$(awk -v k="$4" 'BEGIN{print k/1024}')"
}

declare -A PEAK
echo "== MySQL export"
for rows in 10000 100000; do
    read -r s k < <(measure "$TOOL" export "t$rows" "$WORK/t$rows.txt")
    PEAK[$rows]=$k
    row "Convert to TSV" "$rows" "$s" "$k"
    read -r s k < <(measure sh -c "MYSQL_PWD='$PASS' mariadb --no-defaults -h127.0.0.1 -P$PORT -u$USER_NAME -B --quick -e 'SELECT * FROM t$rows' $DB > '$WORK/q$rows.txt'")
    row "  mariadb -B --quick (streaming)" "$rows" "$s" "$k"
    read -r s k < <(measure sh -c "MYSQL_PWD='$PASS' mariadb --no-defaults -h127.0.0.1 -P$PORT -u$USER_NAME -B -e 'SELECT * FROM t$rows' $DB > '$WORK/b$rows.txt'")
    row "  mariadb -B (whole result)" "$rows" "$s" "$k"
    echo "  lines written: $(($(wc -l < "$WORK/t$rows.txt") + 1)) (heading and $rows rows), $(du -h "$WORK/t$rows.txt" | cut -f1)"
done
# A quarter of a megabyte is the noise of the peak between runs.
if (( PEAK[100000] <= PEAK[10000] + 256 )); then
    echo "  peak memory at 100,000 rows (${PEAK[100000]} kB) is no higher than at 10,000 rows (${PEAK[10000]} kB)"
else
    echo "  PEAK MEMORY GREW: $((PEAK[10000])) kB at 10,000 rows, $((PEAK[100000])) kB at 100,000" >&2
    exit 1
fi

echo "== vCard generator"
awk 'BEGIN { print "First\tLast\tMobile\tStreet\tCity\tPin";
             for (i = 1; i <= 100000; i++) printf "Name%d\tSurname%d\t98%08d\t%d Main Street\tChennai\t6000%02d\n", i, i, i, i % 500, i % 99 }' \
    > "$WORK/people.txt"
mkdir -p "$WORK/one" "$WORK/each"
read -r s k < <(measure "$TOOL" vcard "$WORK/people.txt" "$WORK/one" single card)
row "Generate VCARD, one file" 100000 "$s" "$k"
read -r s k < <(measure "$TOOL" vcard "$WORK/people.txt" "$WORK/one" single text)
row "Generate VCARD Text, one file" 100000 "$s" "$k"
head -10001 "$WORK/people.txt" > "$WORK/people10k.txt"
read -r s k < <(measure "$TOOL" vcard "$WORK/people10k.txt" "$WORK/each" each card)
row "Generate VCARD, a file per card" 10000 "$s" "$k"
echo "  files: $(ls "$WORK/each" | wc -l)"
root -e "DROP DATABASE $DB; DROP USER '$USER_NAME'@'%';"
