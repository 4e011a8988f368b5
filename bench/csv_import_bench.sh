#!/usr/bin/env bash
# Times the CSV import of tarsell-cli on N synthetic records against the sqlite3 shell's .import.
# Usage: bash bench/csv_import_bench.sh [N]      (default N=100000)
set -euo pipefail

N="${1:-100000}"
if ! [[ "$N" =~ ^[1-9][0-9]*$ ]]; then
    echo "uso: bash bench/csv_import_bench.sh [N]   (N = número de registros, entero positivo)" >&2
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

TIMING="$WORK/timing"
ERRLOG="$WORK/stderr"
# Prints "seconds peak_kb" of one run; a failed command stops the benchmark with its error.
timed() {
    if ! /usr/bin/time -f '%e %M' -o "$TIMING" "$@" >/dev/null 2>"$ERRLOG"; then
        echo "FALLO: $*" >&2
        cat "$ERRLOG" >&2
        exit 1
    fi
    tail -n 1 "$TIMING"
}

# Best seconds and highest peak over the runs.
best_of() {
    awk 'NF != 2 { next } !seen++ || $1 < t { t = $1 } $2 > m { m = $2 } END { printf "%s %d\n", t, m }'
}

# The peer table has the file's columns with the types and unique key the tool's table gives
# them, taken from a database the tool made.
mkdir -p "$APP/modelos"
head -n 1 "$CSV" > "$WORK/header.csv"
"$CLI" --carpeta "$APP" importar "$WORK/header.csv" >/dev/null
PEER_TABLE="$(sqlite3 -separator '|' "$DB" "SELECT name, type FROM pragma_table_info('aeat2018')" |
    awk -F'|' -v header="$(head -n 1 "$CSV")" '
        { type[$1] = $2 }
        END {
            n = split(header, col, ",")
            for (i = 1; i <= n; i++) cols = cols (i > 1 ? "," : "") "\"" col[i] "\" " type[col[i]]
            print "CREATE TABLE t (" cols ", UNIQUE (\"Codnin\"))"
        }')"
PEER_DB="$WORK/peer.sqlite"

ours="" peer=""
for _ in $(seq "$RUNS"); do
    rm -rf "$APP"
    mkdir -p "$APP/modelos"
    ours+="$(timed "$CLI" --carpeta "$APP" importar "$CSV")"$'\n'
    rm -f "$PEER_DB"
    sqlite3 "$PEER_DB" "$PEER_TABLE"
    peer+="$(timed sqlite3 "$PEER_DB" ".mode csv" ".import --skip 1 $CSV t")"$'\n'
done
read -r SEC MEM <<< "$(printf '%s' "$ours" | best_of)"
read -r PSEC PMEM <<< "$(printf '%s' "$peer" | best_of)"
imported="$(sqlite3 "$DB" 'SELECT count(*) FROM aeat2018')"
peer_imported="$(sqlite3 "$PEER_DB" 'SELECT count(*) FROM t')"

# --- report --------------------------------------------------------------------

ratio="$(awk -v a="$SEC" -v b="$PSEC" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')"
pass="$(awk -v a="$SEC" -v b="$PSEC" 'BEGIN { print (a <= 1.5 * b) ? "PASS" : "FAIL" }')"
echo
echo "N=$N  nproc=$(nproc)  sqlite3 $(sqlite3 --version | cut -d' ' -f1)  runs=$RUNS (best time, highest peak)"
echo "records imported: tarsell $imported, sqlite3 .import $peer_imported"
printf '%-22s %9s %9s\n' "" seconds "peak MB"
printf '%-22s %9s %9.1f\n' "tarsell-cli importar" "$SEC" "$(awk -v k="$MEM" 'BEGIN { print k / 1024 }')"
printf '%-22s %9s %9.1f\n' "sqlite3 .import" "$PSEC" "$(awk -v k="$PMEM" 'BEGIN { print k / 1024 }')"
echo "ratio: $ratio"
echo "target importar <= 1.5 x sqlite3 .import: $pass"
