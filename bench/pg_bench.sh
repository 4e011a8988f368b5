#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times tarsell-cli importar and modelo233 on N synthetic records in PostgreSQL, beside the same
# commands on SQLite and beside psql (\copy for the import, a SELECT written as CSV for the
# presentation file). One run each, on a throw-away cluster (scripts/pgcluster.sh).
# Usage: bash bench/pg_bench.sh [N]      (default N=100000)
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
N="$(bench_count pg_bench.sh "${1:-}")"
[ -x "$CLI" ] || { echo "falta $CLI: ejecute scripts/build.sh" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "falta /usr/bin/time (paquete time)" >&2; exit 1; }

WORK="$(mktemp -d)"
eval "$(bash "$ROOT/scripts/pgcluster.sh" start)"
trap 'bash "$ROOT/scripts/pgcluster.sh" stop "$TARSELL_TEST_PG_DIR"; rm -rf "$WORK"' EXIT
URL="$TARSELL_TEST_PG"
CSV="$WORK/records.csv"
APP="$WORK/app"
mkdir -p "$APP/modelos"

bench_records "$N" "$CSV"

TIMING="$WORK/timing"
timed() {  # timed LABEL command...: leaves "seconds peak_kb" in $TIMING
    local label="$1"
    shift
    if ! /usr/bin/time -f '%e %M' -o "$TIMING" "$@" >"$WORK/out" 2>"$WORK/err"; then
        echo "FALLO en «$label»" >&2
        cat "$WORK/err" >&2
        exit 1
    fi
    printf '%-28s %8s s %8s MB\n' "$label" "$(cut -d' ' -f1 "$TIMING")" \
        "$(awk '{ printf "%.1f", $2 / 1024 }' "$TIMING")"
}
sql() { psql -q -X -v ON_ERROR_STOP=1 "$URL" "$@"; }

echo "N=$N  nproc=$(nproc)  $(psql --version)"
timed "tarsell importar (PG)" "$CLI" --carpeta "$APP" --bd "$URL" importar "$CSV"
timed "tarsell importar (SQLite)" "$CLI" --carpeta "$APP" importar "$CSV"

HEADER="$(head -n 1 "$CSV" | sed 's/\([^,]*\)/"\1"/g')"
sql -c "CREATE TABLE t (LIKE aeat2018 INCLUDING ALL)"
timed "psql \\copy" env PGOPTIONS="-c datestyle=ISO,DMY" psql -q -X -v ON_ERROR_STOP=1 "$URL" \
    -c "\\copy t ($HEADER) FROM '$CSV' WITH (FORMAT csv, HEADER true)"

timed "tarsell modelo233 (PG)" "$CLI" --carpeta "$APP" --bd "$URL" modelo233 --ejercicio 2024 \
    --codauto ABC123 --ccaa 13
mv "$APP/modelos/TARSELL_2024.CSV" "$WORK/pg233.csv"
timed "tarsell modelo233 (SQLite)" "$CLI" --carpeta "$APP" modelo233 --ejercicio 2024 \
    --codauto ABC123 --ccaa 13

FLAGS=""
for m in Ene1 Feb1 Mar1 Abr1 May1 Jun1 Jul1 Ago1 Sep1 Oct1 Nov1 Dic1; do FLAGS+="\"$m\","; done
PEER_SQL="SELECT '2','233','2024',row_number() OVER (ORDER BY \"Codnin\"),
 \"Nifm\",\"1apellm\",\"2apellm\",\"nombrem\",\"Nifp\",\"1apellp\",\"2apellp\",\"nombrep\",
 \"nifn\",\"1apell\",\"2apell\",\"nombren\", to_char(\"fecnac\",'YYYYMMDD'), $FLAGS
 to_char(coalesce(\"Insc\",0)+coalesce(\"Mens\",0)+coalesce(\"Fijos\",0)+coalesce(\"Come\",0),'FM999999990.00'),
 to_char(coalesce(\"Subv\",0),'FM999999990.00'), 'ABC123','13','20301231'
 FROM aeat2018 ORDER BY \"Codnin\""
timed "psql SELECT a CSV" psql -q -X -v ON_ERROR_STOP=1 "$URL" \
    -c "\\copy ($(echo "$PEER_SQL" | tr '\n' ' ')) TO '$WORK/peer233.csv' WITH (FORMAT csv)"
echo "líneas: tarsell (PG) $(wc -l < "$WORK/pg233.csv"), psql $(wc -l < "$WORK/peer233.csv");" \
    "registros en PG: $(sql -tA -c 'SELECT count(*) FROM aeat2018'), en t: $(sql -tA -c 'SELECT count(*) FROM t')"
