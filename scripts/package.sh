#!/usr/bin/env bash
# Builds the Debian package of Tarsell in build/ (tarsell_<version>_<arch>.deb) and prints its
# path. Install it with `sudo apt install ./build/tarsell_*.deb`, remove it with
# `sudo apt remove tarsell` (each user's data stays in their folder).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# dpkg-shlibdeps (dpkg-dev) finds the packages of the libraries the programs link.
bash "$root/scripts/deps.sh" dpkg-dev
bash "$root/scripts/build.sh"
cd "$root/build"
rm -f tarsell_*.deb
cpack -G DEB
ls "$root"/build/tarsell_*.deb
