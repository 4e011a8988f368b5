#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The small orders of tarsell-cli at a school's size: nif, listar, comprobar and modelo233 on
# N records (1000 by default). For each: the median milliseconds of alternating runs, the
# shared libraries the run loaded (LD_DEBUG=files, those it loads later included) and whether
# any of them is a drawing, script, PDF or table-file library (target: none). modelo233 is also
# timed against the sqlite3 shell selecting the same fields (target <= 1.5 x).
# Usage: bash bench/cli_small_bench.sh [N]
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
N="$(bench_count cli_small_bench.sh "${1:-1000}")"
RUNS=15
missing=()
command -v sqlite3 >/dev/null 2>&1 || missing+=(sqlite3)
bench_install "${missing[@]}"
bench_build_cli

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
APP="$WORK/escuela"
mkdir -p "$APP"
bench_records "$N" "$WORK/records.csv"
"$CLI" --carpeta "$APP" importar "$WORK/records.csv" >/dev/null
DB="$APP/db/tarsell.sqlite"
printf '12345678Z\n00000000T\nX1234567L\n' > "$WORK/nifs.txt"

# Libraries that a small order must not load.
HEAVY='libQt6Gui|libQt6Qml|libQt6PrintSupport|libQt6Widgets|libQt6Network|libxlsxwriter|libzip|libfreexl|libpx|libshp|libmdb|libpq|libharfbuzz|libfontconfig|libX11|libEGL'

PEER_SQL="$(bench_modelo233_peer_sql sqlite)"

# ms of one run of a command, its output thrown away.
ms() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 < "$WORK/nifs.txt" || true
    end=$(date +%s%N)
    awk -v a="$start" -v b="$end" 'BEGIN {printf "%.2f\n", (b - a) / 1e6}'
}
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

declare -A ORDER=(
    [nif]="nif"
    [listar]="listar"
    [comprobar]="comprobar --ejercicio 2024"
    [modelo233]="modelo233 --ejercicio 2024 --codauto ABC123 --ccaa 13"
)
echo "Órdenes pequeñas de tarsell-cli con $N registros ($RUNS ejecuciones alternas, nproc $(nproc))"
printf '%-11s %12s %12s %-30s %s\n' orden "ms (mediana)" bibliotecas "de dibujo/hojas/PDF" veredicto
for name in nif listar comprobar modelo233; do
    read -r -a words <<< "${ORDER[$name]}"
    # comprobar answers 1 or 2 when the records have problems.
    loaded=$({ LD_DEBUG=files "$CLI" --carpeta "$APP" "${words[@]}" 2>&1 >/dev/null \
        < "$WORK/nifs.txt" || true; } | { grep -o 'file=[^ ]*' || true; } | sort -u)
    count=$(echo "$loaded" | grep -c . || true)
    heavy=$(echo "$loaded" | { grep -oE "$HEAVY" || true; } | sort -u | tr "\n" " ")
    : > "$WORK/$name.ms"
    : > "$WORK/$name.peer"
    for i in $(seq $RUNS); do
        ms "$CLI" --carpeta "$APP" "${words[@]}" >> "$WORK/$name.ms"
        if [ "$name" = modelo233 ]; then
            ms sqlite3 -csv -noheader "$DB" "$PEER_SQL" >> "$WORK/$name.peer"
        fi
    done
    verdict=PASS
    [ -z "$heavy" ] || verdict=FAIL
    printf '%-11s %12s %12s %-30s %s\n' "$name" "$(median < "$WORK/$name.ms")" "$count" \
        "${heavy:-ninguna}" "$verdict"
done
tool=$(median < "$WORK/modelo233.ms")
peer=$(median < "$WORK/modelo233.peer")
r=$(ratio "$tool" "$peer")
verdict=$(awk -v r="$r" 'BEGIN {print (r <= 1.5) ? "PASS" : "FAIL"}')
echo "modelo233: $tool ms; sqlite3 SELECT: $peer ms; $r x (objetivo <= 1.5 x): $verdict"
