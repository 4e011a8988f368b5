#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes again the pictures of the help documents (src/app/ayuda/img) from the real windows,
# under a virtual display. Run it after changing a window the help shows.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build.sh"
cmake --build "$root/build" --target tarsell_capturas
xvfb-run -a -s "-screen 0 1600x1000x24" \
    "$root/build/bin/tarsell_capturas" "$root/src/app/ayuda/img" \
    "$root/ini/estilos.ini" "$root/build/bin/bmp/fondo.bmp"
echo "Capturas en $root/src/app/ayuda/img"
