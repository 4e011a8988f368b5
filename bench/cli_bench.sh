#!/usr/bin/env bash
# Times tarsell-cli on N synthetic declaration records against the sqlite3 shell.
# Usage: bash bench/cli_bench.sh [N]      (default N=100000)
set -euo pipefail

N="${1:-100000}"
if ! [[ "$N" =~ ^[1-9][0-9]*$ ]]; then
    echo "uso: bash bench/cli_bench.sh [N]   (N = número de registros, entero positivo)" >&2
    exit 2
fi
RUNS=3
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CLI="$ROOT/build/bin/tarsell-cli"

# --- dependencies ------------------------------------------------------------

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        echo "hace falta ser root o tener sudo para instalar: $*" >&2
        exit 1
    fi
}

missing=()
command -v sqlite3 >/dev/null 2>&1 || missing+=(sqlite3)
[ -x /usr/bin/time ] || missing+=(time)
if [ "${#missing[@]}" -gt 0 ]; then
    as_root apt-get update
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
fi

if [ ! -x "$CLI" ]; then
    (cd "$ROOT" && cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo && cmake --build build)
fi

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
CSV="$WORK/records.csv"
APP="$WORK/app"
DB="$APP/db/tarsell.sqlite"

# --- synthetic records ---------------------------------------------------------

# Park-Miller generator rather than rand(): the same records under mawk and gawk.
awk -v n="$N" '
function rnd(k) { seed = (seed * 16807) % 2147483647; return int(seed / 2147483647 * k) }
function pick(list, count) { return list[rnd(count) + 1] }
function dni(   num) { num = 10000000 + rnd(89999999); return num substr(LETTERS, num % 23 + 1, 1) }
function amount(lo, hi) { return sprintf("%.2f", lo + rnd((hi - lo) * 100) / 100) }
function maybe(value, percent) { return rnd(100) < percent ? "" : value }
function flag() { return rnd(100) < 85 ? "S" : "N" }
BEGIN {
    seed = 20240101
    LETTERS = "TRWAGMYFPDXBNJZSQVHLCKE"
    nf = split("ANTONIO MANUEL JOSE FRANCISCO DAVID JUAN JAVIER DANIEL CARLOS MIGUEL ALEJANDRO RAFAEL PABLO SERGIO FERNANDO JORGE ALBERTO LUIS", male, " ")
    nm = split("MARIA CARMEN ANA ISABEL LAURA CRISTINA MARTA LUCIA ELENA PAULA SARA RAQUEL PILAR ROSA NURIA BEATRIZ SILVIA MONICA", female, " ")
    nk = split("HUGO MARTIN LUCAS LEO MATEO ALMA SOFIA VALERIA JULIA MARTINA NORA OLIVIA DANIELA ALBA MARCOS IKER ENZO VERA", kid, " ")
    ns = split("GARCIA RODRIGUEZ GONZALEZ FERNANDEZ LOPEZ MARTINEZ SANCHEZ PEREZ GOMEZ MARTIN JIMENEZ RUIZ HERNANDEZ DIAZ MORENO MUNOZ ALVAREZ ROMERO ALONSO GUTIERREZ NAVARRO TORRES DOMINGUEZ VAZQUEZ RAMOS GIL RAMIREZ SERRANO BLANCO MOLINA", sur, " ")
    OFS = ","
    print "Codnin,Ano,Nombre,Padres,Nif,Fijos,Vari,Come,Subv,Tg,Mens,Segu,Insc,Mate," \
          "Ene,Feb,Mar,Abr,May,Jun,Jul,Ago,Sep,Oct,Nov,Dic," \
          "Ene1,Feb1,Mar1,Abr1,May1,Jun1,Jul1,Ago1,Sep1,Oct1,Nov1,Dic1," \
          "Nifm,Nifp,nombrem,1apellp,2apellp,nombrep,1apell,2apell,nombren,nifn,1apellm,2apellm,fecnac"
    for (i = 1; i <= n; i++) {
        mname = pick(female, nm); m1 = pick(sur, ns); m2 = pick(sur, ns)
        pname = pick(male, nf);   p1 = pick(sur, ns); p2 = pick(sur, ns)
        kname = pick(kid, nk)
        nifm = dni()
        # A single-parent family leaves the second parent empty.
        single = rnd(100) < 10
        nifp = single ? "" : dni()
        if (single) { pname = ""; p1 = ""; p2 = "" }
        nifn = maybe(dni(), 90)
        mens = amount(180, 450)
        row = i OFS 2024 OFS kname " " (single ? m1 : p1) " " m1 OFS \
              (single ? mname : pname " Y " mname) " " (single ? m1 : p1) OFS nifm OFS \
              amount(0, 200) OFS maybe(amount(0, 60), 40) OFS maybe(amount(60, 150), 30) OFS \
              maybe(amount(50, 300), 50) OFS maybe(amount(0, 40), 60) OFS mens OFS \
              maybe(amount(10, 30), 50) OFS maybe(amount(50, 150), 20) OFS maybe(amount(20, 80), 40)
        for (m = 1; m <= 12; m++) row = row OFS maybe(mens, 8)
        for (m = 1; m <= 12; m++) row = row OFS flag()
        row = row OFS nifm OFS nifp OFS mname OFS p1 OFS p2 OFS pname OFS \
              (single ? m1 : p1) OFS m1 OFS kname OFS nifn OFS m1 OFS m2 OFS \
              sprintf("%02d/%02d/%04d", 1 + rnd(28), 1 + rnd(12), 2021 + rnd(4))
        print row
    }
}' > "$CSV"

# --- timing ------------------------------------------------------------------

# Leaves "seconds peak_kb" as the last line of $TIMING; a failed command stops the benchmark
# with its error.
TIMING="$WORK/timing"
ERRLOG="$WORK/stderr"
timed() {
    local label="$1"
    shift
    if ! /usr/bin/time -f '%e %M' -o "$TIMING" "$@" 2>"$ERRLOG"; then
        echo "FALLO en «$label»: $*" >&2
        cat "$ERRLOG" >&2
        tail -n 1 "$TIMING" >&2 || true
        exit 1
    fi
}

# Best seconds and highest peak over the runs: the peak is a bound, so the worst run counts.
best_of() {
    awk 'NF != 2 { next } !seen++ || $1 < t { t = $1 } $2 > m { m = $2 } END { printf "%s %d\n", t, m }'
}

fresh_app() {
    rm -rf "$APP"
    mkdir -p "$APP/modelos"
}

declare -A SEC MEM PSEC PMEM

record() {  # record NAME "results..." [peer]
    local name="$1" summary
    summary="$(printf '%s\n' "$2" | best_of)"
    if [ "${3:-}" = peer ]; then
        PSEC[$name]="${summary% *}"; PMEM[$name]="${summary#* }"
    else
        SEC[$name]="${summary% *}"; MEM[$name]="${summary#* }"
    fi
}

run3() {  # run3 NAME command...
    local name="$1" results=""
    shift
    for _ in $(seq "$RUNS"); do
        "$@"
        results+="$(tail -n 1 "$TIMING")"$'\n'
    done
    record "$name" "$results" "${PEER:-}"
}

importar() { fresh_app; timed importar "$CLI" --carpeta "$APP" importar "$CSV" >/dev/null; }
listar() { timed listar "$CLI" --carpeta "$APP" listar >/dev/null; }
exportar() { timed exportar "$CLI" --carpeta "$APP" exportar "$WORK/out.csv" >/dev/null; }
modelo233() {
    timed modelo233 "$CLI" --carpeta "$APP" modelo233 --ejercicio 2024 --codauto ABC123 --ccaa 13 \
        >/dev/null
}
run3 importar importar
imported="$(sqlite3 "$DB" 'SELECT count(*) FROM aeat2018')"
run3 listar listar
run3 exportar exportar
run3 modelo233 modelo233

# --- peers ---------------------------------------------------------------------

FLAGS=""
for m in Ene1 Feb1 Mar1 Abr1 May1 Jun1 Jul1 Ago1 Sep1 Oct1 Nov1 Dic1; do FLAGS+="\"$m\","; done
PEER_SQL="SELECT '2','233','2024',row_number() OVER (ORDER BY \"Codnin\"),
 \"Nifm\",\"1apellm\",\"2apellm\",\"nombrem\",\"Nifp\",\"1apellp\",\"2apellp\",\"nombrep\",
 \"nifn\",\"1apell\",\"2apell\",\"nombren\", replace(\"fecnac\",'-',''), $FLAGS
 printf('%.2f', coalesce(\"Insc\",0)+coalesce(\"Mens\",0)+coalesce(\"Fijos\",0)+coalesce(\"Come\",0)),
 printf('%.2f', coalesce(\"Subv\",0)), 'ABC123','13','20301231'
 FROM aeat2018 ORDER BY \"Codnin\""
peer_modelo() {
    timed "sqlite3 SELECT" sqlite3 -csv -noheader "$DB" "$PEER_SQL" > "$WORK/peer233.csv"
}
PEER=peer run3 modelo233 peer_modelo

# The peer table has the file's columns with the types and unique key the tool's table gives them.
PEER_TABLE="$(sqlite3 -separator '|' "$DB" "SELECT name, type FROM pragma_table_info('aeat2018')" |
    awk -F'|' -v header="$(head -n 1 "$CSV")" '
        { type[$1] = $2 }
        END {
            n = split(header, col, ",")
            for (i = 1; i <= n; i++) cols = cols (i > 1 ? "," : "") "\"" col[i] "\" " type[col[i]]
            print "CREATE TABLE t (" cols ", UNIQUE (\"Codnin\"))"
        }')"
PEER_DB="$WORK/peer.sqlite"
peer_import() {
    rm -f "$PEER_DB"
    sqlite3 "$PEER_DB" "$PEER_TABLE"
    timed "sqlite3 .import" sqlite3 "$PEER_DB" ".mode csv" ".import --skip 1 $CSV t"
}
PEER=peer run3 importar peer_import
peer_imported="$(sqlite3 "$PEER_DB" 'SELECT count(*) FROM t')"

# --- report --------------------------------------------------------------------

verdict() { if [ "$1" = 1 ]; then echo PASS; else echo FAIL; fi; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
within() { awk -v a="$1" -v b="$2" 'BEGIN { print (a <= b) ? 1 : 0 }'; }

echo
echo "N=$N  nproc=$(nproc)  sqlite3 $(sqlite3 --version | cut -d' ' -f1)  runs=$RUNS (best time, highest peak)"
echo "records imported: tarsell $imported, sqlite3 .import $peer_imported;" \
    "modelo233 lines: tarsell $(wc -l < "$APP/modelos/TARSELL_2024.CSV"), sqlite3 $(wc -l < "$WORK/peer233.csv")"
# Same records, same values: only the separator and the line ending differ between the two files.
if tr ';' ',' < "$APP/modelos/TARSELL_2024.CSV" | sed 's/,\r$//' | cmp -s - "$WORK/peer233.csv"; then
    echo "modelo233 file: same values as the sqlite3 output"
else
    echo "modelo233 file: DIFFERS from the sqlite3 output"
fi
echo
printf '%-10s %9s %9s %11s %9s %8s\n' operation seconds "peak MB" "peer s" "peer MB" ratio
for op in importar listar exportar modelo233; do
    mb="$(awk -v k="${MEM[$op]}" 'BEGIN { printf "%.1f", k / 1024 }')"
    if [ -n "${PSEC[$op]:-}" ]; then
        pmb="$(awk -v k="${PMEM[$op]}" 'BEGIN { printf "%.1f", k / 1024 }')"
        printf '%-10s %9s %9s %11s %9s %8s\n' "$op" "${SEC[$op]}" "$mb" "${PSEC[$op]}" "$pmb" \
            "$(ratio "${SEC[$op]}" "${PSEC[$op]}")"
    else
        printf '%-10s %9s %9s %11s %9s %8s\n' "$op" "${SEC[$op]}" "$mb" - - -
    fi
done

echo
limit233="$(awk -v p="${PSEC[modelo233]}" 'BEGIN { printf "%.2f", 1.5 * p }')"
limitimp="$(awk -v p="${PSEC[importar]}" 'BEGIN { printf "%.2f", 3 * p }')"
mem233="$(awk -v k="${MEM[modelo233]}" 'BEGIN { printf "%.1f", k / 1024 }')"
echo "target modelo233 time <= 1.5 x sqlite3 (${SEC[modelo233]} s <= $limit233 s):" \
    "$(verdict "$(within "${SEC[modelo233]}" "$limit233")")"
if [ "$N" -eq 100000 ]; then
    echo "target modelo233 peak <= 64 MB at 100000 records ($mem233 MB):" \
        "$(verdict "$(within "${MEM[modelo233]}" 65536)")"
else
    echo "target modelo233 peak <= 64 MB applies at N=100000 (here $mem233 MB at N=$N): not judged"
fi
echo "target importar time <= 3 x sqlite3 .import (${SEC[importar]} s <= $limitimp s):" \
    "$(verdict "$(within "${SEC[importar]}" "$limitimp")")"
