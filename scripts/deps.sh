#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the build and the tests need, only those missing, and generates
# the es_ES.UTF-8 locale the tests run in (the one a Spanish desktop has) when it is missing.
# Safe to run again: with everything present it does nothing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql
    qt6-declarative-dev qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
    libxlsxwriter-dev libfreexl-dev mdbtools-dev libshp-dev libzip-dev pxlib-dev
    libsqlite3-dev libpq-dev zlib1g-dev libxkbcommon-dev fonts-dejavu-core xvfb xauth postgresql
    # The real-input tests: real key and mouse events, a window manager to give the focus, and
    # ImageMagick to look at what a window shows.
    xdotool openbox imagemagick
    python3-dbfread locales
    # Independent readers the spreadsheet and PDF tests check our files with.
    python3-openpyxl python3-xlrd poppler-utils
)
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

has_spanish_locale() {
    locale -a 2>/dev/null | grep -qiE '^es_ES\.utf-?8$'
}
[[ ${#missing[@]} -eq 0 ]] && has_spanish_locale && exit 0

if [[ $(id -u) -eq 0 ]]; then
    sudo=()
elif command -v sudo >/dev/null; then
    sudo=(sudo)
else
    echo "Faltan paquetes o el idioma es_ES.UTF-8 y no hay permisos de administrador (root o" \
        "sudo): ${missing[*]:-es_ES.UTF-8}" >&2
    exit 1
fi
if [[ ${#missing[@]} -gt 0 ]]; then
    echo "Instalando paquetes: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
if ! has_spanish_locale; then
    echo "Generando el idioma es_ES.UTF-8"
    # As locale-gen does it; a warning makes localedef answer non-zero, the check below decides.
    "${sudo[@]}" localedef -i es_ES -c -f UTF-8 -A /usr/share/locale/locale.alias es_ES.UTF-8 ||
        true
    # Chosen in the list too, so that a later locale-gen keeps it.
    if [[ -f /etc/locale.gen ]]; then
        "${sudo[@]}" sed -i 's/^# *\(es_ES\.UTF-8 UTF-8\)$/\1/' /etc/locale.gen
    fi
    has_spanish_locale || { echo "No se pudo generar el idioma es_ES.UTF-8." >&2; exit 1; }
fi
