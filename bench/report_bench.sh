#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The shipped certificate "C001 - Certificado AEAT DETALLADO.QR2" printed to PDF by
# `tarsell-cli informe`, against python3-reportlab's canvas drawing the same certificate from
# the same SQLite database (report_peer.py): pages per second at each timed size (median of
# alternating runs) and the peak resident memory of tarsell-cli at each memory size.
# Usage: bash bench/report_bench.sh
#   TARSELL_BENCH_RUNS=5                 runs of each side per timed size
#   TARSELL_BENCH_MILLION=1              also the memory at 1 000 000 records (many minutes)
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
RUNS="${TARSELL_BENCH_RUNS:-5}"
TIMED=(1000 10000)
MEMORY=(1000 10000 100000)
[ "${TARSELL_BENCH_MILLION:-0}" = 1 ] && MEMORY+=(1000000)
PYTHON=/usr/bin/python3  # Debian's, where python3-reportlab is installed
TARGET_RATIO=1.0
TARGET_MB=64

missing=()
[ -x /usr/bin/time ] || missing+=(time)
"$PYTHON" -c 'import reportlab' 2>/dev/null || missing+=(python3-reportlab)
command -v pdfinfo >/dev/null 2>&1 || missing+=(poppler-utils)
bench_install "${missing[@]}"
bench_build_cli

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
export QT_QPA_PLATFORM=offscreen
REPORT_FILE="$ROOT/REPORT/C001 - Certificado AEAT DETALLADO.QR2"
PEER="$ROOT/bench/report_peer.py"

# app N: an application folder with N synthetic records (made once per size).
app() {
    local dir="$WORK/app-$1"
    if [ ! -d "$dir" ]; then
        mkdir -p "$dir/modelos"
        bench_records "$1" "$WORK/records.csv"
        "$CLI" --carpeta "$dir" importar "$WORK/records.csv" >/dev/null
        rm -f "$WORK/records.csv"
    fi
    echo "$dir"
}

# timed OUT CMD...: runs CMD under /usr/bin/time; prints "seconds peak_kb".
timed() {
    local out="$1"
    shift
    if ! /usr/bin/time -f '%e %M' -o "$WORK/time" "$@" >/dev/null 2>"$WORK/err"; then
        echo "FALLO: $*" >&2
        cat "$WORK/err" >&2
        exit 1
    fi
    [ "${KEEP:-0}" = 1 ] || rm -f "$out"
    tail -n 1 "$WORK/time"
}

ours() { timed "$WORK/ours.pdf" "$CLI" --carpeta "$1" informe "$REPORT_FILE" --pdf "$WORK/ours.pdf"; }
peer() { timed "$WORK/peer.pdf" "$PYTHON" "$PEER" "$REPORT_FILE" "$1/db/tarsell.sqlite" "$WORK/peer.pdf"; }

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
verdict() { awk -v ok="$1" 'BEGIN { print (ok ? "PASS" : "FAIL") }'; }

printf "tarsell-cli informe «C001 - Certificado AEAT DETALLADO» frente a python3-reportlab %s\n" \
    "$("$PYTHON" -c 'import reportlab; print(reportlab.Version)')"
printf "nproc %s, %s ejecuciones alternas de cada lado por tamaño (mediana)\n\n" "$(nproc)" "$RUNS"
printf "registros\tpáginas\ttarsell pág/s\treportlab pág/s\tproporción\tobjetivo ≤ %s\n" "$TARGET_RATIO"
status=0
for n in "${TIMED[@]}"; do
    dir="$(app "$n")"
    # The pages of one run, checked once: one certificate per record.
    "$CLI" --carpeta "$dir" informe "$REPORT_FILE" --pdf "$WORK/pages.pdf" >/dev/null
    pages="$(pdfinfo "$WORK/pages.pdf" | awk '/^Pages:/ { print $2 }')"
    rm -f "$WORK/pages.pdf"
    : >"$WORK/ours.s"
    : >"$WORK/peer.s"
    for ((run = 0; run < RUNS; run++)); do
        ours "$dir" | cut -d' ' -f1 >>"$WORK/ours.s"
        peer "$dir" | cut -d' ' -f1 >>"$WORK/peer.s"
    done
    ours_s="$(median <"$WORK/ours.s")"
    peer_s="$(median <"$WORK/peer.s")"
    r="$(ratio "$ours_s" "$peer_s")"
    ok="$(awk -v r="$r" -v t="$TARGET_RATIO" 'BEGIN { print (r <= t) }')"
    [ "$ok" = 1 ] || status=1
    printf "%s\t%s\t%.0f\t%.0f\t%s ×\t%s\n" "$n" "$pages" \
        "$(awk -v p="$pages" -v s="$ours_s" 'BEGIN { print p / s }')" \
        "$(awk -v p="$pages" -v s="$peer_s" 'BEGIN { print p / s }')" "$r" "$(verdict "$ok")"
done

# Each file is also read back through its cross-reference table (pdf_check.py): past 2 GB
# (about 400 000 pages) a table of 32-bit offsets would point nowhere.
printf "\nregistros\ttarsell pico MB\tobjetivo ≤ %s MB, plano\tfichero\n" "$TARGET_MB"
for n in "${MEMORY[@]}"; do
    dir="$(app "$n")"
    kb="$(KEEP=1 ours "$dir" | cut -d' ' -f2)"
    ok="$(awk -v k="$kb" -v t="$TARGET_MB" 'BEGIN { print (k / 1024 <= t) }')"
    if ! check="$("$PYTHON" "$ROOT/bench/pdf_check.py" "$WORK/ours.pdf" "$n" 2>&1)"; then
        ok=0
    fi
    [ "$ok" = 1 ] || status=1
    printf "%s\t%.1f\t%s\t%s, %s bytes\n" "$n" "$(awk -v k="$kb" 'BEGIN { print k / 1024 }')" \
        "$(verdict "$ok")" "$check" "$(stat -c %s "$WORK/ours.pdf")"
    rm -rf "$dir" "$WORK/ours.pdf"
done
exit "$status"
