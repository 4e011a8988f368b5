# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the benchmarks: what they share to set up, make records and time.
# After sourcing: ROOT (the repository), CLI (tarsell-cli of build/).

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CLI="$ROOT/build/bin/tarsell-cli"

# bench_count SCRIPT ARG: the record count given (100000 by default), or the usage and exit 2.
bench_count() {
    local n="${2:-100000}"
    if ! [[ "$n" =~ ^[1-9][0-9]*$ ]]; then
        echo "uso: bash bench/$1 [N]   (N = número de registros, entero positivo)" >&2
        exit 2
    fi
    echo "$n"
}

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

# bench_install PACKAGE...: installs the Debian packages given, if any.
bench_install() {
    [ "$#" -gt 0 ] || return 0
    as_root apt-get update
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$@"
}

# Builds the project when tarsell-cli is not there yet.
bench_build_cli() {
    if [ ! -x "$CLI" ]; then
        (cd "$ROOT" && cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
            cmake --build build)
    fi
}

# The awk functions the record generators share, to put before a generator's own program.
# Park-Miller generator rather than rand(): the same records under mawk and gawk.
BENCH_AWK_RANDOM='
function rnd(k) { seed = (seed * 16807) % 2147483647; return int(seed / 2147483647 * k) }
function pick(list, count) { return list[rnd(count) + 1] }
function dni(   num) { num = 10000000 + rnd(89999999); return num substr("TRWAGMYFPDXBNJZSQVHLCKE", num % 23 + 1, 1) }
function amount(lo, hi) { return sprintf("%.2f", lo + rnd((hi - lo) * 100) / 100) }
function date(firstYear, years) { return sprintf("%02d/%02d/%04d", 1 + rnd(28), 1 + rnd(12), firstYear + rnd(years)) }
BEGIN { seed = 20240101 }
'

# bench_records N FILE: N synthetic declaration records of 2024 as the CSV the CLI imports.
bench_records() {
    awk -v n="$1" "$BENCH_AWK_RANDOM"'
    function maybe(value, percent) { return rnd(100) < percent ? "" : value }
    function flag() { return rnd(100) < 85 ? "S" : "N" }
    BEGIN {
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
                  date(2021, 4)
            print row
        }
    }' > "$2"
}

# Best seconds and highest peak of "seconds peak_kb" lines: the peak is a bound, so the worst
# run counts.
best_of() {
    awk 'NF != 2 { next } !seen++ || $1 < t { t = $1 } $2 > m { m = $2 } END { printf "%s %d\n", t, m }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

# --- alternating runs, judged on their medians ------------------------------------------------

MEASURE="$ROOT/bench/measure.py"

# bench_measure LABEL RESULTS COMMAND...: runs COMMAND once, measured by measure.py (wall and CPU
# time to the microsecond, peak memory), and appends "wall_s cpu_s peak_kb" to the file RESULTS.
# The command's output goes to $BENCH_OUT when set, else nowhere. A failed command stops the
# benchmark with its error.
bench_measure() {
    local label="$1" results="$2" err
    shift 2
    err="$(mktemp)"
    if ! python3 "$MEASURE" --out "${BENCH_OUT:-/dev/null}" --err "$err" -- "$@" >>"$results"; then
        echo "FALLO en «$label»: $*" >&2
        cat "$err" >&2
        rm -f "$err"
        exit 1
    fi
    rm -f "$err"
}

# median_of COLUMN RESULTS: the median of one column of a results file (1 wall, 2 CPU, 3 peak).
median_of() {
    awk -v c="$1" '{ print $c }' "$2" | sort -g | awk '
        { v[NR] = $1 }
        END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.6f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# highest_of COLUMN RESULTS: the largest value of one column (peak memory is a bound).
highest_of() { awk -v c="$1" '$c > m { m = $c } END { print m + 0 }' "$2"; }

# verdict_within VALUE LIMIT: PASS when VALUE <= LIMIT, else FAIL.
verdict_within() { awk -v a="$1" -v b="$2" 'BEGIN { print (a <= b) ? "PASS" : "FAIL" }'; }

# seconds S, megabytes KB: figures as the reports print them.
seconds() { awk -v s="$1" 'BEGIN { printf "%.3f", s }'; }
megabytes() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

# The peer of the presentation file: the same 34 fields of every record, in the table's order,
# selected by the database's own shell. `bench_modelo233_peer_sql sqlite|postgresql`.
bench_modelo233_peer_sql() {
    local flags="" month date money_open money_close
    for month in Ene1 Feb1 Mar1 Abr1 May1 Jun1 Jul1 Ago1 Sep1 Oct1 Nov1 Dic1; do
        flags+="\"$month\","
    done
    if [ "$1" = postgresql ]; then
        date="to_char(\"fecnac\",'YYYYMMDD')"
        money_open="to_char(" money_close=",'FM999999990.00')"
    else
        date="replace(\"fecnac\",'-','')"
        money_open="printf('%.2f', " money_close=")"
    fi
    echo "SELECT '2','233','2024',row_number() OVER (ORDER BY \"Codnin\"),
 \"Nifm\",\"1apellm\",\"2apellm\",\"nombrem\",\"Nifp\",\"1apellp\",\"2apellp\",\"nombrep\",
 \"nifn\",\"1apell\",\"2apell\",\"nombren\", $date, $flags
 ${money_open}coalesce(\"Insc\",0)+coalesce(\"Mens\",0)+coalesce(\"Fijos\",0)+coalesce(\"Come\",0)${money_close},
 ${money_open}coalesce(\"Subv\",0)${money_close}, 'ABC123','13','20301231'
 FROM aeat2018 ORDER BY \"Codnin\""
}
