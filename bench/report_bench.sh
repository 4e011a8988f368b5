#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The C001 certificate over 1 000 and 10 000 synthetic records to PDF, through the report
# engine and through the peer (the same pages as one HTML document printed by QTextDocument):
# seconds, pages per second and peak resident memory of each, one process per run.
# Usage: bash bench/report_bench.sh [N ...]   (1000 10000 by default)
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SIZES=("$@")
[ ${#SIZES[@]} -gt 0 ] || SIZES=(1000 10000)

# A build of its own by default; TARSELL_BENCH_BUILD names an existing build to add it to.
if [ -n "${TARSELL_BENCH_BUILD:-}" ]; then
    BUILD="$TARSELL_BENCH_BUILD"
    cmake -S "$ROOT" -B "$BUILD" -DTARSELL_BUILD_BENCH=ON >/dev/null
else
    BUILD="$ROOT/build/report-bench"
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTARSELL_BUILD_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$BUILD" --target report_bench >/dev/null

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
export QT_QPA_PLATFORM=offscreen
printf "modo\tregistros\tpáginas\tsegundos\tpág/s\tpico MB\n"
for n in "${SIZES[@]}"; do
    for mode in engine peer; do
        "$BUILD/bin/report_bench" "$mode" "$n" "$WORK/$mode-$n.pdf"
        rm -f "$WORK/$mode-$n.pdf"
    done
done
