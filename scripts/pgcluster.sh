#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A throw-away PostgreSQL cluster on 127.0.0.1 for the tests.
#
#   eval "$(bash scripts/pgcluster.sh start)"   # sets TARSELL_TEST_PG and TARSELL_TEST_PG_DIR
#   bash scripts/pgcluster.sh stop "$TARSELL_TEST_PG_DIR"
#
# start creates a cluster in a new temporary folder (trust authentication, loopback only, a
# free port, the database tarsell_test) and prints the shell assignments; stop shuts it down
# and removes the folder. As root the server runs as the unprivileged user postgres.
# Answers 2 when the server programs are not installed.
set -euo pipefail

bindir() {
    local dir
    for dir in /usr/lib/postgresql/*/bin; do
        [[ -x "$dir/initdb" && -x "$dir/pg_ctl" ]] && last="$dir"
    done
    [[ -n "${last:-}" ]] && echo "$last"
}

as_server_user() {
    if [[ $(id -u) -eq 0 ]]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

port_is_free() {
    ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

start() {
    local bin
    bin=$(bindir) || true
    if [[ -z "$bin" ]]; then
        echo "pgcluster: no están instalados los programas del servidor PostgreSQL" >&2
        exit 2
    fi
    local dir
    dir=$(mktemp -d "${TMPDIR:-/tmp}/tarsell-pg.XXXXXX")
    [[ $(id -u) -eq 0 ]] && chown postgres: "$dir"
    if ! as_server_user "$bin/initdb" -D "$dir/data" -A trust -U postgres -E UTF8 \
            --locale=C.UTF-8 >"$dir/initdb.log" 2>&1; then
        cat "$dir/initdb.log" >&2
        rm -rf "$dir"
        exit 1
    fi
    local attempt port
    for attempt in 1 2 3 4 5 6 7 8 9 10; do
        port=$((20000 + RANDOM % 40000))
        port_is_free "$port" || continue
        if as_server_user "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
                -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=off" start \
                >/dev/null 2>&1; then
            as_server_user "$bin/createdb" -h 127.0.0.1 -p "$port" -U postgres tarsell_test
            echo "export TARSELL_TEST_PG_DIR=$dir"
            echo "export TARSELL_TEST_PG=postgresql://postgres@127.0.0.1:$port/tarsell_test"
            return 0
        fi
    done
    cat "$dir/server.log" >&2 || true
    rm -rf "$dir"
    echo "pgcluster: no se pudo arrancar el servidor PostgreSQL" >&2
    exit 1
}

stop() {
    local dir=${1:-}
    if [[ -z "$dir" || ! -d "$dir/data" ]]; then
        echo "pgcluster: indique la carpeta que dio start" >&2
        exit 1
    fi
    local bin
    bin=$(bindir)
    as_server_user "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    rm -rf "$dir"
}

case "${1:-}" in
    start) start ;;
    stop) stop "${2:-}" ;;
    *)
        echo "uso: pgcluster.sh start | stop CARPETA" >&2
        exit 1
        ;;
esac
