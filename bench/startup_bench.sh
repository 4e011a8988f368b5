#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up of the program until its main window is mapped, against an empty QMainWindow
# program built here (startup_peer.cpp), under a virtual display without a window manager.
# Usage: bash bench/startup_bench.sh [RUNS]     (RUNS alternating pairs, 15 by default)
# Prints each side's median milliseconds, the shared libraries loaded by then, the
# instruction counts (valgrind, when installed), the ratio and PASS/FAIL against 1.5 x.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
RUNS="${1:-15}"
if ! [[ "$RUNS" =~ ^[1-9][0-9]*$ ]]; then
    echo "uso: bash bench/startup_bench.sh [PARES]   (pares de arranques alternos)" >&2
    exit 2
fi
missing=()
command -v xvfb-run >/dev/null || missing+=(xvfb xauth)
command -v g++ >/dev/null || missing+=(g++)
command -v pkg-config >/dev/null || missing+=(pkg-config)
[ -f /usr/include/xcb/xcb.h ] || missing+=(libxcb1-dev)
bench_install "${missing[@]}"
bench_build_cli
APP="$ROOT/build/bin/tarsell"

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
# The peer and the probe, built as a user would build a Qt program.
g++ -O2 -fPIC -std=c++20 "$ROOT/bench/startup_peer.cpp" -o "$WORK/peer" \
    $(pkg-config --cflags --libs Qt6Widgets)
g++ -O2 -std=c++20 "$ROOT/bench/startup_probe.cpp" -o "$WORK/probe" -lxcb

cat > "$WORK/runs.sh" <<INNER
set -euo pipefail
export HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/run" LC_ALL=es_ES.UTF-8 LANG=es_ES.UTF-8
mkdir -p "\$HOME" "\$XDG_RUNTIME_DIR"; chmod 700 "\$XDG_RUNTIME_DIR"
probe() { "$WORK/probe" Tarsell "\$@" | awk '{printf "%s ", \$3} END {print ""}'; }
# One start of each first: the program makes its user folders, the caches fill.
probe "$WORK/peer" >/dev/null; probe "$APP" >/dev/null
for i in \$(seq $RUNS); do
    echo "peer \$(probe "$WORK/peer")"
    echo "app \$(probe "$APP")"
done
if command -v valgrind >/dev/null; then
    for side in peer app; do
        program="$WORK/peer"; [ "\$side" = app ] && program="$APP"
        "$WORK/probe" Tarsell valgrind --tool=callgrind --callgrind-out-file="$WORK/cg.\$side" \
            "\$program" >/dev/null 2>&1 || true
        echo "instructions \$side \$(awk '/^summary:/ {print \$2}' "$WORK/cg.\$side" 2>/dev/null)"
    done
fi
INNER
xvfb-run -a -s "-screen 0 1366x768x24" bash "$WORK/runs.sh" > "$WORK/results"

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
peer_ms=$(awk '$1 == "peer" {print $2}' "$WORK/results" | median)
app_ms=$(awk '$1 == "app" {print $2}' "$WORK/results" | median)
peer_libs=$(awk '$1 == "peer" {print $3}' "$WORK/results" | median)
app_libs=$(awk '$1 == "app" {print $3}' "$WORK/results" | median)
peer_ir=$(awk '$1 == "instructions" && $2 == "peer" {print $3}' "$WORK/results")
app_ir=$(awk '$1 == "instructions" && $2 == "app" {print $3}' "$WORK/results")
ratio=$(awk -v a="$app_ms" -v p="$peer_ms" 'BEGIN {printf "%.2f", a / p}')

echo "Arranque hasta la ventana principal en pantalla ($RUNS pares alternos, nproc $(nproc))"
printf '%-28s %10s %12s %16s\n' "" "ms (mediana)" "bibliotecas" "instrucciones"
printf '%-28s %10s %12s %16s\n' "tarsell" "$app_ms" "$app_libs" "${app_ir:--}"
printf '%-28s %10s %12s %16s\n' "QMainWindow vacía" "$peer_ms" "$peer_libs" "${peer_ir:--}"
verdict=$(awk -v r="$ratio" 'BEGIN {print (r <= 1.5) ? "PASS" : "FAIL"}')
echo "tarsell / vacía: $ratio x (objetivo <= 1.5 x): $verdict"
