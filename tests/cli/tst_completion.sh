#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The bash completion of tarsell-cli as the shell drives it: COMP_WORDS and COMP_CWORD set as
# readline sets them for the line typed so far, then what the completion proposes.
#   bash tst_completion.sh COMPLETION_FILE
set -uo pipefail
completion=$1
# shellcheck source=/dev/null
source "$completion" || exit 1
[[ $(complete -p tarsell-cli) == "complete -F _tarsell_cli tarsell-cli" ]] || {
    echo "FAIL: the completion is not bound to tarsell-cli"
    exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir carpeta
touch ninos.csv Alumnos.XLSX viejo.mdb informe.pdf Certificado.QR2 notas.odt

failures=0
# expect "LINE TYPED" "WHAT IS PROPOSED, SORTED": the last word of the line is the one being
# completed (a line that ends in a space completes an empty word).
expect() {
    local line=$1 wanted=$2
    read -r -a COMP_WORDS <<<"$line"
    [[ $line == *' ' ]] && COMP_WORDS+=('')
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _tarsell_cli
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
    if [[ "$got" != "$wanted" ]]; then
        echo "FAIL: «$line» proposes «$got», not «$wanted»"
        failures=$((failures + 1))
    else
        echo "PASS: «$line» → «$got»"
    fi
}

expect "tarsell-cli imp" "importar"
expect "tarsell-cli co" "comprobar copiar"
expect "tarsell-cli --" "--bd --carpeta --help --version"
expect "tarsell-cli --carpeta carpeta li" "listar"
expect "tarsell-cli --bd " "carpeta"
expect "tarsell-cli ayuda inf" "informe"
expect "tarsell-cli importar --" "--claves --decimal --formato --help --hoja --mapa --tabla"
expect "tarsell-cli importar --formato x" "xls xlsx xml"
expect "tarsell-cli exportar --formato p" "paradox pdf"
# Files by extension, in either case, and folders to go into.
expect "tarsell-cli importar " "Alumnos.XLSX carpeta ninos.csv viejo.mdb"
expect "tarsell-cli exportar " "Alumnos.XLSX carpeta informe.pdf ninos.csv"
expect "tarsell-cli informe " "Certificado.QR2 carpeta"
expect "tarsell-cli informe Certificado.QR2 --pdf " "carpeta informe.pdf"
expect "tarsell-cli informe Certificado.QR2 --por-registro " "carpeta"
# After a flag comes an option again; a free value proposes nothing.
expect "tarsell-cli copiar --forzar --" "--a --forzar --help"
expect "tarsell-cli modelo233 --ejercicio " ""
expect "tarsell-cli nuevo-ejercicio --" "--desde --help"
expect "tarsell-cli n" "nif nuevo-ejercicio"

if ((failures > 0)); then
    echo "$failures fallos"
    exit 1
fi
