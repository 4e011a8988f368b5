#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times tarsell-cli modelo233 on N synthetic records (a school's size by default) against the
# sqlite3 shell selecting the same 34 fields, and what starting each program costs.
# Usage: [RUNS=11] bash bench/modelo233_bench.sh [N]      (default N=1000)
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
N="$(bench_count modelo233_bench.sh "${1:-1000}")"
RUNS="${RUNS:-11}"

missing=()
command -v sqlite3 >/dev/null 2>&1 || missing+=(sqlite3)
bench_install "${missing[@]}"
bench_build_cli

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
CSV="$WORK/records.csv"
APP="$WORK/app"
DB="$APP/db/tarsell.sqlite"
mkdir -p "$APP/modelos"

bench_records "$N" "$CSV"
"$CLI" --carpeta "$APP" importar "$CSV" >/dev/null

PEER_SQL="$(bench_modelo233_peer_sql sqlite)"

# Alternating runs: the presentation file, the peer, and each program doing next to nothing
# (tarsell-cli checking one tax identifier, the shell one SELECT of a constant on the same file):
# what starting costs, apart from the data path.
OURS="$WORK/ours" PEER="$WORK/peer" OURSTART="$WORK/ourstart" PEERSTART="$WORK/peerstart"
: >"$OURS"
: >"$PEER"
: >"$OURSTART"
: >"$PEERSTART"
for _ in $(seq "$RUNS"); do
    bench_measure modelo233 "$OURS" "$CLI" --carpeta "$APP" modelo233 --ejercicio 2024 \
        --codauto ABC123 --ccaa 13
    BENCH_OUT="$WORK/peer233.csv" bench_measure "sqlite3 SELECT" "$PEER" \
        sqlite3 -csv -noheader "$DB" "$PEER_SQL"
    bench_measure "tarsell-cli nif" "$OURSTART" "$CLI" nif 12345678Z
    bench_measure "sqlite3 SELECT 1" "$PEERSTART" sqlite3 "$DB" "SELECT 1"
done

WALL="$(median_of 1 "$OURS")" CPU="$(median_of 2 "$OURS")" MEM="$(highest_of 3 "$OURS")"
PWALL="$(median_of 1 "$PEER")" PCPU="$(median_of 2 "$PEER")" PMEM="$(highest_of 3 "$PEER")"
SWALL="$(median_of 1 "$OURSTART")" SCPU="$(median_of 2 "$OURSTART")"
PSWALL="$(median_of 1 "$PEERSTART")" PSCPU="$(median_of 2 "$PEERSTART")"
data_wall="$(awk -v a="$WALL" -v b="$SWALL" 'BEGIN { print a - b }')"
peer_data_wall="$(awk -v a="$PWALL" -v b="$PSWALL" 'BEGIN { print a - b }')"

echo
echo "N=$N  nproc=$(nproc)  sqlite3 $(sqlite3 --version | cut -d' ' -f1)  runs=$RUNS alternating (medians, highest peak)"
if tr ';' ',' < "$APP/modelos/TARSELL_2024.CSV" | sed 's/,\r$//' | cmp -s - "$WORK/peer233.csv"; then
    echo "modelo233 file: $(wc -l < "$APP/modelos/TARSELL_2024.CSV") lines, same values as the sqlite3 output"
else
    echo "modelo233 file: DIFFERS from the sqlite3 output"
fi
printf '%-28s %9s %9s %9s\n' "" "wall s" "CPU s" "peak MB"
printf '%-28s %9s %9s %9s\n' "tarsell-cli modelo233" "$(seconds "$WALL")" "$(seconds "$CPU")" \
    "$(megabytes "$MEM")"
printf '%-28s %9s %9s %9s\n' "sqlite3 SELECT (34 fields)" "$(seconds "$PWALL")" \
    "$(seconds "$PCPU")" "$(megabytes "$PMEM")"
printf '%-28s %9s %9s\n' "start-up: tarsell-cli nif" "$(seconds "$SWALL")" "$(seconds "$SCPU")"
printf '%-28s %9s %9s\n' "start-up: sqlite3 SELECT 1" "$(seconds "$PSWALL")" "$(seconds "$PSCPU")"
echo "ratio: wall $(ratio "$WALL" "$PWALL"), CPU $(ratio "$CPU" "$PCPU")"
echo "beyond start-up: tarsell $(seconds "$data_wall") s, sqlite3 $(seconds "$peer_data_wall") s;" \
    "start-up is $(seconds "$(awk -v a="$SWALL" -v b="$PSWALL" 'BEGIN { print a - b }')") s" \
    "of the $(seconds "$(awk -v a="$WALL" -v b="$PWALL" 'BEGIN { print a - b }')") s between them"
echo "target modelo233 wall <= 1.5 x sqlite3 SELECT: $(verdict_within "$WALL" \
    "$(awk -v p="$PWALL" 'BEGIN { print 1.5 * p }')")"
