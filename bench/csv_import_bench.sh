#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times the CSV import of tarsell-cli on N synthetic records against the sqlite3 shell's .import.
# Usage: bash bench/csv_import_bench.sh [N]      (default N=100000)
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
N="$(bench_count csv_import_bench.sh "${1:-}")"
RUNS=3

missing=()
command -v sqlite3 >/dev/null 2>&1 || missing+=(sqlite3)
[ -x /usr/bin/time ] || missing+=(time)
bench_install "${missing[@]}"
bench_build_cli

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
CSV="$WORK/records.csv"
APP="$WORK/app"
DB="$APP/db/tarsell.sqlite"

# --- synthetic records ---------------------------------------------------------

bench_records "$N" "$CSV"

# --- timing ------------------------------------------------------------------

TIMING="$WORK/timing"
ERRLOG="$WORK/stderr"
# Prints "seconds peak_kb" of one run; a failed command stops the benchmark with its error.
timed() {
    if ! /usr/bin/time -f '%e %M' -o "$TIMING" "$@" >/dev/null 2>"$ERRLOG"; then
        echo "FALLO: $*" >&2
        cat "$ERRLOG" >&2
        exit 1
    fi
    tail -n 1 "$TIMING"
}

# The peer table has the file's columns with the types and unique key the tool's table gives
# them, taken from a database the tool made.
mkdir -p "$APP/modelos"
head -n 1 "$CSV" > "$WORK/header.csv"
"$CLI" --carpeta "$APP" importar "$WORK/header.csv" >/dev/null
PEER_TABLE="$(sqlite3 -separator '|' "$DB" "SELECT name, type FROM pragma_table_info('aeat2018')" |
    awk -F'|' -v header="$(head -n 1 "$CSV")" '
        { type[$1] = $2 }
        END {
            n = split(header, col, ",")
            for (i = 1; i <= n; i++) cols = cols (i > 1 ? "," : "") "\"" col[i] "\" " type[col[i]]
            print "CREATE TABLE t (" cols ", UNIQUE (\"Codnin\"))"
        }')"
PEER_DB="$WORK/peer.sqlite"

ours="" peer=""
for _ in $(seq "$RUNS"); do
    rm -rf "$APP"
    mkdir -p "$APP/modelos"
    ours+="$(timed "$CLI" --carpeta "$APP" importar "$CSV")"$'\n'
    rm -f "$PEER_DB"
    sqlite3 "$PEER_DB" "$PEER_TABLE"
    peer+="$(timed sqlite3 "$PEER_DB" ".mode csv" ".import --skip 1 $CSV t")"$'\n'
done
read -r SEC MEM <<< "$(printf '%s' "$ours" | best_of)"
read -r PSEC PMEM <<< "$(printf '%s' "$peer" | best_of)"
imported="$(sqlite3 "$DB" 'SELECT count(*) FROM aeat2018')"
peer_imported="$(sqlite3 "$PEER_DB" 'SELECT count(*) FROM t')"

# --- report --------------------------------------------------------------------

ratio="$(ratio "$SEC" "$PSEC")"
pass="$(awk -v a="$SEC" -v b="$PSEC" 'BEGIN { print (a <= 1.5 * b) ? "PASS" : "FAIL" }')"
echo
echo "N=$N  nproc=$(nproc)  sqlite3 $(sqlite3 --version | cut -d' ' -f1)  runs=$RUNS (best time, highest peak)"
echo "records imported: tarsell $imported, sqlite3 .import $peer_imported"
printf '%-22s %9s %9s\n' "" seconds "peak MB"
printf '%-22s %9s %9.1f\n' "tarsell-cli importar" "$SEC" "$(awk -v k="$MEM" 'BEGIN { print k / 1024 }')"
printf '%-22s %9s %9.1f\n' "sqlite3 .import" "$PSEC" "$(awk -v k="$PMEM" 'BEGIN { print k / 1024 }')"
echo "ratio: $ratio"
echo "target importar <= 1.5 x sqlite3 .import: $pass"
