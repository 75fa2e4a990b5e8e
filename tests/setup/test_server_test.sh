#!/usr/bin/env bash
# The MariaDB server scripts/test starts for the MySQL tests
# (scripts/mariadb.sh):
#   port      two servers asked for the same port both start, the second on
#             another free loopback port, and each says where it listens;
#   failures  a data folder that cannot be made, or a server that does not
#             start, fails with the last lines of the log that says why.
#
#     test_server_test.sh SOURCE_FOLDER port|failures
set -uo pipefail
ROOT="${1:?source folder}"
T="$(mktemp -d)"
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}
source "$ROOT/scripts/mariadb.sh"
trap 'stop_mysql "$T/a"; stop_mysql "$T/b"; rm -rf "$T"' EXIT

# listening_port FOLDER: the TCP port the server of FOLDER reports.
listening_port() {
    mariadb-admin --no-defaults --socket="$1/mysqld.sock" -uroot variables 2>/dev/null |
        awk -F'|' '$2 ~ /^ *port *$/ { gsub(/ /, "", $3); print $3 }'
}

case "${2:?port or failures}" in
port)
    # The first server is asked for the default port, and takes it when it is
    # free (another test run may hold it); the second is asked for the first
    # one's port.
    unset KELVORY_TEST_MYSQL_PORT
    start_mysql "$T/a" >"$T/a.out" 2>&1 || { cat "$T/a.out"; fail "the first server did not start"; exit 1; }
    first="$KELVORY_TEST_MYSQL_PORT"
    if [[ "$first" == 33061 ]]; then
        grep -qx "MariaDB test server on 127.0.0.1:33061" "$T/a.out" || fail "the first server does not say its port: $(cat "$T/a.out")"
    else
        grep -qx "MariaDB test server on 127.0.0.1:$first (port 33061 is taken)" "$T/a.out" ||
            fail "the first server does not say that 33061 is taken: $(cat "$T/a.out")"
    fi
    [[ "$(listening_port "$T/a")" == "$first" ]] || fail "the first server does not listen on $first"
    [[ "$KELVORY_TEST_MYSQL_SOCKET" == "$T/a/mysqld.sock" ]] || fail "the first server's socket is not given to the tests"

    export KELVORY_TEST_MYSQL_PORT="$first"
    start_mysql "$T/b" >"$T/b.out" 2>&1 || { cat "$T/b.out"; fail "a second server asked for a taken port did not start"; exit 1; }
    second="$KELVORY_TEST_MYSQL_PORT"
    [[ "$second" != "$first" ]] || fail "both servers were given port $first"
    grep -qx "MariaDB test server on 127.0.0.1:$second (port $first is taken)" "$T/b.out" ||
        fail "the second server does not say where it listens and why: $(cat "$T/b.out")"
    [[ "$(listening_port "$T/b")" == "$second" ]] || fail "the second server does not listen on $second"
    # Both answer over TCP, as the program connects.
    for port in "$first" "$second"; do
        mariadb-admin --no-defaults --protocol=tcp -h 127.0.0.1 -P "$port" -uroot ping >/dev/null 2>&1 ||
            fail "nothing answers on 127.0.0.1:$port"
    done
    ;;
failures)
    # Stand-ins that fail as the real programs do, saying why on their
    # output; the server's set-up fails and shows it.
    mkdir -p "$T/bin"
    stand_in() {
        local name="$1" status="$2"
        shift 2
        { echo '#!/bin/sh'; printf 'echo "%s"\n' "$@"; echo "exit $status"; } >"$T/bin/$name"
        chmod +x "$T/bin/$name"
    }
    fails_showing() {
        local dir="$1" what="$2" line
        shift 2
        PATH="$T/bin:$PATH" start_mysql "$dir" >"$dir.out" 2>&1 && { fail "$what: taken as started"; return; }
        for line in "$@"; do
            grep -qF -- "$line" "$dir.out" || fail "$what: the output does not say \"$line\": $(cat "$dir.out")"
        done
    }
    stand_in mariadb-install-db 1 "Neither host kelvory-test nor localhost could be looked up (stand-in)"
    fails_showing "$T/a" "a failed mariadb-install-db" "mariadb-install-db failed" "install.log" \
        "Neither host kelvory-test nor localhost could be looked up (stand-in)"
    stand_in mariadb-install-db 0
    stand_in mariadbd 1 "[ERROR] Cannot open the data folder (stand-in)" "[ERROR] Aborting"
    fails_showing "$T/b" "a server that stopped at its start" "MariaDB did not start" "server.log" \
        "Cannot open the data folder (stand-in)"
    ;;
*)
    echo "unknown case $2" >&2
    exit 2
    ;;
esac
exit $failed
