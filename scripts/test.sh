#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds and runs every test. When the PostgreSQL server programs are
# installed, a throw-away cluster on 127.0.0.1 serves the PostgreSQL half of the tests
# (TARSELL_TEST_PG); without them that half is skipped and says so. The tests run in the
# es_ES.UTF-8 locale of a Spanish desktop (comma decimal mark, Spanish collation and messages);
# the sanitizer run (sanitize.sh) covers the C.UTF-8 one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"
bash "$root/scripts/build.sh"

if ! locale -a 2>/dev/null | grep -qiE '^es_ES\.utf-?8$'; then
    echo "Falta el idioma es_ES.UTF-8, en el que se ejecutan las pruebas (scripts/deps.sh lo" \
        "genera)." >&2
    exit 1
fi
export LC_ALL=es_ES.UTF-8 LANG=es_ES.UTF-8
unset LANGUAGE

if [[ -z "${TARSELL_TEST_PG:-}" ]] && compgen -G "/usr/lib/postgresql/*/bin/initdb" >/dev/null; then
    eval "$(bash "$root/scripts/pgcluster.sh" start)"
    trap 'bash "$root/scripts/pgcluster.sh" stop "$TARSELL_TEST_PG_DIR"' EXIT
fi
if [[ -n "${TARSELL_TEST_PG:-}" ]]; then
    echo "Pruebas con PostgreSQL en ${TARSELL_TEST_PG}"
else
    echo "AVISO: no están instalados los programas del servidor PostgreSQL (paquete postgresql):" \
        "se omite la mitad PostgreSQL de las pruebas."
fi

cd "$root/build"
ctest --output-on-failure --parallel "$(nproc)"

# The real-input tests: the application under Xvfb, driven by xdotool's real key and mouse
# events, each case from a fresh copy of the application folder, in the user's Spanish locale.
# Without Xvfb or xdotool they are skipped, with a message.
LC_ALL=es_ES.UTF-8 LANG=es_ES.UTF-8 "$root/tests/realinput/run.py" "$root/build/bin"
