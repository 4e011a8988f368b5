#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package of Tarsell in build/ (tarsell_<version>-<revision>_<arch>.deb),
# checks it as a distribution would (lintian, the menu entry, the AppStream metadata, the
# manual pages) and prints its path. Install it with `sudo apt install ./build/tarsell_*.deb`,
# remove it with `sudo apt remove tarsell` (each user's data stays in their folder).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# dpkg-shlibdeps (dpkg-dev) finds the packages of the libraries the programs link; the others
# check the package.
bash "$root/scripts/deps.sh" dpkg-dev lintian appstream desktop-file-utils man-db
bash "$root/scripts/build.sh"
cd "$root/build"
rm -f tarsell_*.deb
cpack -G DEB >/dev/null
deb=$(ls "$root"/build/tarsell_*.deb)

# What the package holds, unpacked where nothing else is.
contents=$(mktemp -d)
trap 'rm -rf "$contents"' EXIT
dpkg-deb -x "$deb" "$contents"
desktop-file-validate "$contents/usr/share/applications/tarsell.desktop"
appstreamcli validate --no-net "$contents"/usr/share/metainfo/*.metainfo.xml >/dev/null
# The metadata and the menu entry together: the launchable and the icon are where they say.
appstreamcli validate-tree --no-net "$contents" >/dev/null
for page in "$contents"/usr/share/man/man1/*.1.gz; do
    problems=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
        man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    if [[ -n "$problems" ]]; then
        echo "$page:" >&2
        echo "$problems" >&2
        exit 1
    fi
done
# No error and no warning; the few that do not apply are overridden in the package, each with
# its reason (packaging/debian/lintian-overrides).
lintian --fail-on error,warning "$deb" 2> >(grep -v '^running with root privileges' >&2)
echo "$deb"
