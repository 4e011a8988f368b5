#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times tarsell-cli on N synthetic declaration records against the sqlite3 shell.
# Usage: bash bench/cli_bench.sh [N]      (default N=100000)
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
N="$(bench_count cli_bench.sh "${1:-}")"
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

# Leaves "seconds peak_kb" as the last line of $TIMING; a failed command stops the benchmark
# with its error.
TIMING="$WORK/timing"
ERRLOG="$WORK/stderr"
timed() {
    local label="$1"
    shift
    if ! /usr/bin/time -f '%e %M' -o "$TIMING" "$@" 2>"$ERRLOG"; then
        echo "FALLO en «$label»: $*" >&2
        cat "$ERRLOG" >&2
        tail -n 1 "$TIMING" >&2 || true
        exit 1
    fi
}

fresh_app() {
    rm -rf "$APP"
    mkdir -p "$APP/modelos"
}

declare -A SEC MEM PSEC PMEM

record() {  # record NAME "results..." [peer]
    local name="$1" summary
    summary="$(printf '%s\n' "$2" | best_of)"
    if [ "${3:-}" = peer ]; then
        PSEC[$name]="${summary% *}"; PMEM[$name]="${summary#* }"
    else
        SEC[$name]="${summary% *}"; MEM[$name]="${summary#* }"
    fi
}

run3() {  # run3 NAME command...
    local name="$1" results=""
    shift
    for _ in $(seq "$RUNS"); do
        "$@"
        results+="$(tail -n 1 "$TIMING")"$'\n'
    done
    record "$name" "$results" "${PEER:-}"
}

importar() { fresh_app; timed importar "$CLI" --carpeta "$APP" importar "$CSV" >/dev/null; }
listar() { timed listar "$CLI" --carpeta "$APP" listar >/dev/null; }
exportar() { timed exportar "$CLI" --carpeta "$APP" exportar "$WORK/out.csv" >/dev/null; }
modelo233() {
    timed modelo233 "$CLI" --carpeta "$APP" modelo233 --ejercicio 2024 --codauto ABC123 --ccaa 13 \
        >/dev/null
}
run3 importar importar
imported="$(sqlite3 "$DB" 'SELECT count(*) FROM aeat2018')"
run3 listar listar
run3 exportar exportar
run3 modelo233 modelo233

# --- peers ---------------------------------------------------------------------

PEER_SQL="$(bench_modelo233_peer_sql sqlite)"
peer_modelo() {
    timed "sqlite3 SELECT" sqlite3 -csv -noheader "$DB" "$PEER_SQL" > "$WORK/peer233.csv"
}
PEER=peer run3 modelo233 peer_modelo

# The peer table has the file's columns with the types and unique key the tool's table gives them.
PEER_TABLE="$(sqlite3 -separator '|' "$DB" "SELECT name, type FROM pragma_table_info('aeat2018')" |
    awk -F'|' -v header="$(head -n 1 "$CSV")" '
        { type[$1] = $2 }
        END {
            n = split(header, col, ",")
            for (i = 1; i <= n; i++) cols = cols (i > 1 ? "," : "") "\"" col[i] "\" " type[col[i]]
            print "CREATE TABLE t (" cols ", UNIQUE (\"Codnin\"))"
        }')"
PEER_DB="$WORK/peer.sqlite"
peer_import() {
    rm -f "$PEER_DB"
    sqlite3 "$PEER_DB" "$PEER_TABLE"
    timed "sqlite3 .import" sqlite3 "$PEER_DB" ".mode csv" ".import --skip 1 $CSV t"
}
PEER=peer run3 importar peer_import
peer_imported="$(sqlite3 "$PEER_DB" 'SELECT count(*) FROM t')"

# --- report --------------------------------------------------------------------

verdict() { if [ "$1" = 1 ]; then echo PASS; else echo FAIL; fi; }
within() { awk -v a="$1" -v b="$2" 'BEGIN { print (a <= b) ? 1 : 0 }'; }

echo
echo "N=$N  nproc=$(nproc)  sqlite3 $(sqlite3 --version | cut -d' ' -f1)  runs=$RUNS (best time, highest peak)"
echo "records imported: tarsell $imported, sqlite3 .import $peer_imported;" \
    "modelo233 lines: tarsell $(wc -l < "$APP/modelos/TARSELL_2024.CSV"), sqlite3 $(wc -l < "$WORK/peer233.csv")"
# Same records, same values: only the separator and the line ending differ between the two files.
if tr ';' ',' < "$APP/modelos/TARSELL_2024.CSV" | sed 's/,\r$//' | cmp -s - "$WORK/peer233.csv"; then
    echo "modelo233 file: same values as the sqlite3 output"
else
    echo "modelo233 file: DIFFERS from the sqlite3 output"
fi
echo
printf '%-10s %9s %9s %11s %9s %8s\n' operation seconds "peak MB" "peer s" "peer MB" ratio
for op in importar listar exportar modelo233; do
    mb="$(awk -v k="${MEM[$op]}" 'BEGIN { printf "%.1f", k / 1024 }')"
    if [ -n "${PSEC[$op]:-}" ]; then
        pmb="$(awk -v k="${PMEM[$op]}" 'BEGIN { printf "%.1f", k / 1024 }')"
        printf '%-10s %9s %9s %11s %9s %8s\n' "$op" "${SEC[$op]}" "$mb" "${PSEC[$op]}" "$pmb" \
            "$(ratio "${SEC[$op]}" "${PSEC[$op]}")"
    else
        printf '%-10s %9s %9s %11s %9s %8s\n' "$op" "${SEC[$op]}" "$mb" - - -
    fi
done

echo
limit233="$(awk -v p="${PSEC[modelo233]}" 'BEGIN { printf "%.2f", 1.5 * p }')"
limitimp="$(awk -v p="${PSEC[importar]}" 'BEGIN { printf "%.2f", 3 * p }')"
mem233="$(awk -v k="${MEM[modelo233]}" 'BEGIN { printf "%.1f", k / 1024 }')"
echo "target modelo233 time <= 1.5 x sqlite3 (${SEC[modelo233]} s <= $limit233 s):" \
    "$(verdict "$(within "${SEC[modelo233]}" "$limit233")")"
if [ "$N" -eq 100000 ]; then
    echo "target modelo233 peak <= 64 MB at 100000 records ($mem233 MB):" \
        "$(verdict "$(within "${MEM[modelo233]}" 65536)")"
else
    echo "target modelo233 peak <= 64 MB applies at N=100000 (here $mem233 MB at N=$N): not judged"
fi
echo "target importar time <= 3 x sqlite3 .import (${SEC[importar]} s <= $limitimp s):" \
    "$(verdict "$(within "${SEC[importar]}" "$limitimp")")"
