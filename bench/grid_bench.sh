#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the grid benchmark and runs it on N synthetic declaration records (100000 by default)
# under a virtual display (Xvfb when available, Qt's offscreen platform otherwise).
# Usage: bash bench/grid_bench.sh [N]
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
N="$(bench_count grid_bench.sh "${1:-}")"
BUILD="${TARSELL_BENCH_BUILD:-$ROOT/build/grid-bench}"

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARSELL_BUILD_BENCH=ON \
    -DBUILD_TESTING=OFF >/dev/null
cmake --build "$BUILD" --target grid_bench

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
BENCH=("$BUILD/bin/grid_bench" --rows "$N" --data "$WORK")
if command -v xvfb-run >/dev/null 2>&1; then
    xvfb-run -a -s "-screen 0 1280x1024x24" "${BENCH[@]}"
else
    QT_QPA_PLATFORM=offscreen "${BENCH[@]}"
fi
