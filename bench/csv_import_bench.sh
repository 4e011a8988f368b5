#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times the CSV import of tarsell-cli on N synthetic records against the sqlite3 shell's .import.
# Usage: [RUNS=5] bash bench/csv_import_bench.sh [N]      (default N=100000)
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
N="$(bench_count csv_import_bench.sh "${1:-}")"
RUNS="${RUNS:-5}"

missing=()
command -v sqlite3 >/dev/null 2>&1 || missing+=(sqlite3)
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

# Alternating runs, each into an empty table made before the clock starts.
OURS="$WORK/ours" PEER="$WORK/peer"
: >"$OURS"
: >"$PEER"
for _ in $(seq "$RUNS"); do
    rm -rf "$APP"
    mkdir -p "$APP/modelos"
    bench_measure "tarsell-cli importar" "$OURS" "$CLI" --carpeta "$APP" importar "$CSV"
    rm -f "$PEER_DB"
    sqlite3 "$PEER_DB" "$PEER_TABLE"
    bench_measure "sqlite3 .import" "$PEER" sqlite3 "$PEER_DB" ".mode csv" ".import --skip 1 $CSV t"
done
imported="$(sqlite3 "$DB" 'SELECT count(*) FROM aeat2018')"
peer_imported="$(sqlite3 "$PEER_DB" 'SELECT count(*) FROM t')"

# --- report --------------------------------------------------------------------

WALL="$(median_of 1 "$OURS")" CPU="$(median_of 2 "$OURS")" MEM="$(highest_of 3 "$OURS")"
PWALL="$(median_of 1 "$PEER")" PCPU="$(median_of 2 "$PEER")" PMEM="$(highest_of 3 "$PEER")"
echo
echo "N=$N  nproc=$(nproc)  sqlite3 $(sqlite3 --version | cut -d' ' -f1)  runs=$RUNS alternating (medians, highest peak)"
echo "records imported: tarsell $imported, sqlite3 .import $peer_imported"
printf '%-22s %9s %9s %9s\n' "" "wall s" "CPU s" "peak MB"
printf '%-22s %9s %9s %9s\n' "tarsell-cli importar" "$(seconds "$WALL")" "$(seconds "$CPU")" \
    "$(megabytes "$MEM")"
printf '%-22s %9s %9s %9s\n' "sqlite3 .import" "$(seconds "$PWALL")" "$(seconds "$PCPU")" \
    "$(megabytes "$PMEM")"
echo "ratio: CPU $(ratio "$CPU" "$PCPU"), wall $(ratio "$WALL" "$PWALL")"
echo "target importar CPU <= 1.3 x sqlite3 .import: $(verdict_within "$CPU" \
    "$(awk -v p="$PCPU" 'BEGIN { print 1.3 * p }')")"
echo "target importar wall <= 1.0 x sqlite3 .import: $(verdict_within "$WALL" "$PWALL")"
