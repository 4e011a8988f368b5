#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Pictures of every window as it opens on a screen of 1366x768 and of 1600x1000 (under Xvfb,
# with openbox when installed so that windows maximise as on a desktop), to check that no text
# is cut and no window opens outside. They go to build/ventanas/<size>/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build.sh"
cmake --build "$root/build" --target tarsell_capturas
for size in 1366x768 1600x1000; do
    out="$root/build/ventanas/$size"
    rm -rf "$out"
    xvfb-run -a -s "-screen 0 ${size}x24" bash -c '
        if command -v openbox >/dev/null; then openbox >/dev/null 2>&1 & sleep 1; fi
        "$0" --ventanas "$1" "$2"' \
        "$root/build/bin/tarsell_capturas" "$out" "$root/build/bin"
    echo "Ventanas a $size en $out"
done
