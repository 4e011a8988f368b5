#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those missing.
# Safe to run again: with everything present it does nothing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql
    qt6-declarative-dev qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
    libxlsxwriter-dev libfreexl-dev mdbtools-dev libshp-dev libzip-dev pxlib-dev
    libsqlite3-dev libpq-dev libxkbcommon-dev fonts-dejavu-core xvfb xauth postgresql
    # The real-input tests: real key and mouse events, and a window manager to give the focus.
    xdotool openbox
    python3-dbfread
    # Independent readers the spreadsheet and PDF tests check our files with.
    python3-openpyxl python3-xlrd poppler-utils
)
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Instalando paquetes: ${missing[*]}"
if [[ $(id -u) -eq 0 ]]; then
    sudo=()
elif command -v sudo >/dev/null; then
    sudo=(sudo)
else
    echo "Faltan paquetes y no hay permisos de administrador (root o sudo): ${missing[*]}" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
