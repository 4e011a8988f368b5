#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times the Excel 2007 export and import of N declaration-shaped rows against Debian's Python
# peers: python3-xlsxwriter (constant-memory mode) writing the same rows, and python3-openpyxl
# (read-only mode) reading the same file. The export's peak memory is measured at N and N/4:
# it should not grow with N.
# Then what the reader process costs: the same rows (at most 50000) as xls and dBase, read in
# this process and through tarsell-lector, and imported by tarsell-cli; TARSELL_CLI_ANTES names
# a tarsell-cli that read those formats in its own process, to compare the import with it.
# Usage: bash bench/sheet_bench.sh [N]      (default N=100000)
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
N="$(bench_count sheet_bench.sh "${1:-}")"
RUNS="${RUNS:-1}"
BENCH="$ROOT/build/bin/sheet_bench"
PEERS="$ROOT/bench/sheet_peers.py"
PYTHON=/usr/bin/python3

# --- dependencies ------------------------------------------------------------

missing=()
[ -x /usr/bin/time ] || missing+=(time)
"$PYTHON" -c 'import xlsxwriter' 2>/dev/null || missing+=(python3-xlsxwriter)
"$PYTHON" -c 'import openpyxl' 2>/dev/null || missing+=(python3-openpyxl)
bench_install "${missing[@]}"

if [ ! -x "$BENCH" ]; then
    (cd "$ROOT" && cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARSELL_BUILD_BENCH=ON &&
        cmake --build build --target sheet_bench)
fi

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
TIMING="$WORK/timing"
ERRLOG="$WORK/stderr"

# --- timing ------------------------------------------------------------------

# Runs a command RUNS times; prints "best_seconds highest_peak_kb" (the peak is a bound, so
# the worst run counts). A failed command stops the benchmark with its error.
timed() {
    local label="$1" results=""
    shift
    for _ in $(seq "$RUNS"); do
        if ! /usr/bin/time -f '%e %M' -o "$TIMING" "$@" >"$WORK/out" 2>"$ERRLOG"; then
            echo "FALLO en «$label»: $*" >&2
            cat "$ERRLOG" >&2
            exit 1
        fi
        results+="$(tail -n 1 "$TIMING")"$'\n'
    done
    printf '%s' "$results" |
        awk 'NF != 2 { next } !seen++ || $1 < t { t = $1 } $2 > m { m = $2 } END { printf "%s %d\n", t, m }'
}

SMALL=$(( N / 4 > 0 ? N / 4 : 1 ))

read -r ours_small_s ours_small_kb <<<"$(timed "exportar N/4" "$BENCH" escribir "$SMALL" "$WORK/small.xlsx")"
read -r ours_write_s ours_write_kb <<<"$(timed "exportar" "$BENCH" escribir "$N" "$WORK/ours.xlsx")"
read -r peer_write_s peer_write_kb <<<"$(timed "xlsxwriter" "$PYTHON" "$PEERS" escribir "$N" "$WORK/peer.xlsx")"

# Both readers read the file the peer wrote (shared strings, as other programs write them).
read -r ours_read_s ours_read_kb <<<"$(timed "importar" "$BENCH" leer "$WORK/peer.xlsx")"
ours_counts="$(cat "$WORK/out")"
read -r peer_read_s peer_read_kb <<<"$(timed "openpyxl" "$PYTHON" "$PEERS" leer "$WORK/peer.xlsx")"
peer_counts="$(cat "$WORK/out")"

# --- report --------------------------------------------------------------------

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
verdict() { awk -v r="$1" -v limit="$2" 'BEGIN { print (r != "-" && r <= limit) ? "PASS" : "FAIL" }'; }

write_ratio="$(ratio "$ours_write_s" "$peer_write_s")"
read_ratio="$(ratio "$ours_read_s" "$peer_read_s")"
memory_ratio="$(ratio "$ours_write_kb" "$ours_small_kb")"

echo
echo "N=$N  nproc=$(nproc)  runs=$RUNS (best time, highest peak)"
echo "rows and non-empty cells read: tarsell $ours_counts, openpyxl $peer_counts"
printf '%-34s %10s %12s\n' "" "seconds" "peak KB"
printf '%-34s %10s %12s\n' "xlsx export, tarsell (N/4=$SMALL)" "$ours_small_s" "$ours_small_kb"
printf '%-34s %10s %12s\n' "xlsx export, tarsell" "$ours_write_s" "$ours_write_kb"
printf '%-34s %10s %12s\n' "xlsx export, python3-xlsxwriter" "$peer_write_s" "$peer_write_kb"
printf '%-34s %10s %12s\n' "xlsx import, tarsell" "$ours_read_s" "$ours_read_kb"
printf '%-34s %10s %12s\n' "xlsx import, openpyxl read-only" "$peer_read_s" "$peer_read_kb"
echo
echo "export time ratio  $write_ratio (target <= 0.3)  $(verdict "$write_ratio" 0.3)"
echo "export peak N vs N/4  $memory_ratio (flat: <= 1.2)  $(verdict "$memory_ratio" 1.2)"
echo "import time ratio  $read_ratio (target <= 0.3)  $(verdict "$read_ratio" 0.3)"
[ "$ours_counts" = "$peer_counts" ] || { echo "FAIL: the readers disagree on what the file holds"; exit 1; }

# --- the reader process ---------------------------------------------------------

CLI="$ROOT/build/bin/tarsell-cli"
[ -x "$CLI" ] || (cd "$ROOT" && cmake --build build --target tarsell-cli)
ROWS=$(( N < 50000 ? N : 50000 ))
RUNS=$(( RUNS > 3 ? RUNS : 3 ))
echo
echo "reader process (tarsell-lector), $ROWS rows; best of $RUNS runs"
printf '%-34s %10s %12s\n' "" "seconds" "peak KB"

failed=0
for ext in xls dbf; do
    "$BENCH" escribir "$ROWS" "$WORK/rows.$ext"
    read -r in_s in_kb <<<"$(timed "leer en proceso $ext" "$BENCH" leer-en-proceso "$WORK/rows.$ext")"
    in_counts="$(cat "$WORK/out")"
    read -r out_s out_kb <<<"$(timed "leer $ext" "$BENCH" leer "$WORK/rows.$ext")"
    [ "$(cat "$WORK/out")" = "$in_counts" ] || { echo "FAIL: $ext read differently"; exit 1; }
    printf '%-34s %10s %12s\n' "$ext read, in process" "$in_s" "$in_kb"
    printf '%-34s %10s %12s\n' "$ext read, reader process" "$out_s" "$out_kb"
    read_cost="$(ratio "$out_s" "$in_s")"
    echo "  $ext read: reader process / in process  $read_cost (target <= 1.10)  $(verdict "$read_cost" 1.10)"
    [ "$(verdict "$read_cost" 1.10)" = PASS ] || failed=1
    import_run() { rm -rf "$WORK/app" && mkdir "$WORK/app" && "$1" --carpeta "$WORK/app" importar "$WORK/rows.$ext"; }
    read -r imp_s imp_kb <<<"$(timed "importar $ext" bash -c "$(declare -f import_run); WORK='$WORK' ext=$ext import_run '$CLI'")"
    printf '%-34s %10s %12s\n' "$ext import (tarsell-cli)" "$imp_s" "$imp_kb"
    if [ -n "${TARSELL_CLI_ANTES:-}" ]; then
        read -r old_s old_kb <<<"$(timed "importar antes $ext" bash -c "$(declare -f import_run); WORK='$WORK' ext=$ext import_run '$TARSELL_CLI_ANTES'")"
        printf '%-34s %10s %12s\n' "$ext import, in process (before)" "$old_s" "$old_kb"
        import_cost="$(ratio "$imp_s" "$old_s")"
        echo "  $ext import: reader process / in process  $import_cost (target <= 1.10)  $(verdict "$import_cost" 1.10)"
        [ "$(verdict "$import_cost" 1.10)" = PASS ] || failed=1
    fi
    rm -f "$WORK/rows.$ext"
done
exit $failed
