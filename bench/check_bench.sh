#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times `tarsell-cli comprobar` against `tarsell-cli modelo233` on the same N records.
# Usage: bash bench/check_bench.sh [N]      (default N=100000)
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
N="$(bench_count check_bench.sh "${1:-}")"
RUNS=3

[ -x /usr/bin/time ] || bench_install time
bench_build_cli

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
CSV="$WORK/records.csv"
APP="$WORK/app"
mkdir -p "$APP/modelos"

# --- synthetic records ---------------------------------------------------------
# A register of 2024 as a school keeps it: mostly clean records, and a few of each kind of
# problem the check looks for (identifiers typed with hyphens or a wrong letter, a missing
# birth date, a child of three, months without amount, another year, a repeated child).
awk -v n="$N" "$BENCH_AWK_RANDOM"'
function hyphen(id) { return substr(id, 1, 8) "-" tolower(substr(id, 9, 1)) }
BEGIN {
    nf = split("ANTONIO MANUEL JOSE FRANCISCO DAVID JUAN JAVIER DANIEL CARLOS MIGUEL", male, " ")
    nm = split("MARIA CARMEN ANA ISABEL LAURA CRISTINA MARTA LUCIA ELENA PAULA", female, " ")
    nk = split("HUGO MARTIN LUCAS LEO MATEO ALMA SOFIA VALERIA JULIA MARTINA NORA OLIVIA", kid, " ")
    ns = split("GARCIA RODRIGUEZ GONZALEZ FERNANDEZ LOPEZ MARTINEZ SANCHEZ PEREZ GOMEZ MARTIN JIMENEZ RUIZ", sur, " ")
    OFS = ","
    print "Codnin,Ano,Nifm,1apellm,2apellm,nombrem,Nifp,1apellp,2apellp,nombrep," \
          "1apell,2apell,nombren,nifn,fecnac,Insc,Mens,Fijos,Come,Subv," \
          "Ene,Feb,Mar,Abr,May,Jun,Jul,Ago,Sep,Oct,Nov,Dic," \
          "Ene1,Feb1,Mar1,Abr1,May1,Jun1,Jul1,Ago1,Sep1,Oct1,Nov1,Dic1"
    for (i = 1; i <= n; i++) {
        kind = rnd(100)
        nifm = dni(); nifp = dni(); nifn = rnd(100) < 30 ? dni() : ""
        if (kind == 0) nifm = hyphen(nifm)
        if (kind == 1) nifp = substr(nifp, 1, 8) (substr(nifp, 9, 1) == "A" ? "B" : "A")
        year = kind == 2 ? 2023 : 2024
        birth = date(2022, 2)
        if (kind == 3) birth = ""
        if (kind == 4) birth = "05/05/2020"
        mens = amount(180, 450)
        row = i OFS year OFS nifm OFS pick(sur, ns) OFS pick(sur, ns) OFS pick(female, nm) OFS \
              nifp OFS pick(sur, ns) OFS pick(sur, ns) OFS pick(male, nf) OFS \
              pick(sur, ns) OFS pick(sur, ns) OFS pick(kid, nk) (kind == 5 ? "" : " " i) OFS \
              nifn OFS birth OFS "100.00" OFS sprintf("%.2f", mens * 11) OFS "" OFS "" OFS "50.00"
        for (m = 1; m <= 12; m++) row = row OFS (m == 8 || (kind == 6 && m == 3) ? "" : mens)
        for (m = 1; m <= 12; m++) row = row OFS (m == 8 ? "N" : "S")
        print row
    }
}' > "$CSV"

"$CLI" --carpeta "$APP" importar "$CSV" >/dev/null

# --- timing ------------------------------------------------------------------

TIMING="$WORK/timing"
ERRLOG="$WORK/stderr"
# Runs the command under /usr/bin/time; `comprobar` answers 1 or 2 when it finds problems,
# so only a message on standard error counts as a failure.
timed() {
    local label="$1"
    shift
    /usr/bin/time -f '%e %M' -o "$TIMING" "$@" 2>"$ERRLOG" >"$WORK/out" || true
    if [ -s "$ERRLOG" ]; then
        echo "FALLO en «$label»: $*" >&2
        cat "$ERRLOG" >&2
        exit 1
    fi
    tail -n 1 "$TIMING"
}

comprobar=""
modelo=""
# Alternated, so both see the same state of the machine and of the page cache.
for _ in $(seq "$RUNS"); do
    comprobar+="$(timed comprobar "$CLI" --carpeta "$APP" comprobar --ejercicio 2024)"$'\n'
    problems="$(wc -l < "$WORK/out")"
    modelo+="$(timed modelo233 "$CLI" --carpeta "$APP" modelo233 --ejercicio 2024)"$'\n'
done
read -r csec cmem <<<"$(printf '%s' "$comprobar" | best_of)"
read -r msec mmem <<<"$(printf '%s' "$modelo" | best_of)"

echo
echo "N=$N  nproc=$(nproc)  runs=$RUNS (best time, highest peak)  problems listed: $problems"
printf '%-10s %9s %9s\n' command seconds "peak MB"
printf '%-10s %9s %9s\n' comprobar "$csec" "$(awk -v k="$cmem" 'BEGIN { printf "%.1f", k / 1024 }')"
printf '%-10s %9s %9s\n' modelo233 "$msec" "$(awk -v k="$mmem" 'BEGIN { printf "%.1f", k / 1024 }')"
echo "ratio comprobar / modelo233: $(ratio "$csec" "$msec")"
verdict="$(awk -v a="$csec" -v b="$msec" 'BEGIN { print (a <= b) ? "PASS" : "FAIL" }')"
echo "target comprobar time <= modelo233 time ($csec s <= $msec s): $verdict"
