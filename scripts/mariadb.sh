# Sourced by scripts/test: a private MariaDB server on loopback for the MySQL
# tests, with its data, socket and logs in a folder of its own.
#
#     start_mysql FOLDER   starts it and returns 0 once it answers, with
#                          KELVORY_TEST_MYSQL_PORT and KELVORY_TEST_MYSQL_SOCKET
#                          exported for the tests; else prints the last lines
#                          of the log that says why and returns 1
#     stop_mysql FOLDER    stops it and waits for it to end
#
# It listens on 127.0.0.1 at KELVORY_TEST_MYSQL_PORT (33061 when unset) when
# that port is free, else at a free port the system gives, and says which.

# free_port PORT: PORT when a server can listen on it at 127.0.0.1, else a
# free port the system gives (with perl, which every Debian system has).
free_port() {
    perl -MIO::Socket::INET -e '
        for my $port (@ARGV, 0) {
            my $s = IO::Socket::INET->new(LocalAddr => "127.0.0.1", LocalPort => $port, Proto => "tcp",
                                          Listen => 1, ReuseAddr => 1) or next;
            print $s->sockport, "\n";
            exit 0;
        }
        exit 1' "$1"
}

# show_log FILE: the last lines of a log, on stderr (the folder that holds it
# is removed when the script ends).
show_log() {
    echo "The last lines of $(basename "$1"):" >&2
    tail -n 25 "$1" 2>/dev/null | sed 's/^/    /' >&2
}

start_mysql() {
    local dir="$1" asked="${KELVORY_TEST_MYSQL_PORT:-33061}" port pid
    local socket="$dir/mysqld.sock"
    mkdir -p "$dir/data"
    # --force: the server resolves no names (--skip-name-resolve below), so
    # a machine whose own name and "localhost" cannot be looked up (a fresh
    # chroot has no /etc/hosts) makes its data folder all the same.
    if ! mariadb-install-db --no-defaults --force --user="$(id -un)" --datadir="$dir/data" \
        --auth-root-authentication-method=normal >"$dir/install.log" 2>&1; then
        echo "MariaDB's data folder could not be made (mariadb-install-db failed)." >&2
        show_log "$dir/install.log"
        return 1
    fi
    # A port another program takes between the look and the server's start
    # is given up for another one.
    for _ in 1 2 3; do
        port="$(free_port "$asked")" || { echo "MariaDB: no free port on 127.0.0.1" >&2; return 1; }
        mariadbd --no-defaults --user="$(id -un)" --datadir="$dir/data" \
            --socket="$socket" --port="$port" \
            --bind-address=127.0.0.1 --skip-name-resolve --pid-file="$dir/mysqld.pid" \
            >"$dir/server.log" 2>&1 &
        pid=$!
        for _ in $(seq 1 120); do
            if mariadb-admin --no-defaults --socket="$socket" -uroot ping >/dev/null 2>&1; then
                if [[ "$port" == "$asked" ]]; then
                    echo "MariaDB test server on 127.0.0.1:$port"
                else
                    echo "MariaDB test server on 127.0.0.1:$port (port $asked is taken)"
                fi
                export KELVORY_TEST_MYSQL_PORT="$port" KELVORY_TEST_MYSQL_SOCKET="$socket"
                return 0
            fi
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.5
        done
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
        grep -q 'Address already in use' "$dir/server.log" || break
    done
    echo "MariaDB did not start." >&2
    show_log "$dir/server.log"
    return 1
}

stop_mysql() {
    local pid
    pid="$(cat "$1/mysqld.pid" 2>/dev/null)" || return 0
    kill "$pid" 2>/dev/null || return 0
    for _ in $(seq 1 150); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.2
    done
    kill -9 "$pid" 2>/dev/null || true
}
