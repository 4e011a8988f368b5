#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times tarsell-cli importar and modelo233 on N synthetic records in PostgreSQL, beside the same
# commands on SQLite and beside psql (\copy for the import, a SELECT written as CSV for the
# presentation file), alternating runs judged on their medians, on a throw-away cluster
# (scripts/pgcluster.sh).
# Usage: [RUNS=5] bash bench/pg_bench.sh [N]      (default N=100000)
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
N="$(bench_count pg_bench.sh "${1:-}")"
[ -x "$CLI" ] || { echo "falta $CLI: ejecute scripts/build.sh" >&2; exit 1; }
RUNS="${RUNS:-5}"

WORK="$(mktemp -d)"
eval "$(bash "$ROOT/scripts/pgcluster.sh" start)"
trap 'bash "$ROOT/scripts/pgcluster.sh" stop "$TARSELL_TEST_PG_DIR"; rm -rf "$WORK"' EXIT
URL="$TARSELL_TEST_PG"
CSV="$WORK/records.csv"
APP="$WORK/app"
mkdir -p "$APP/modelos"

bench_records "$N" "$CSV"

sql() { psql -q -X -v ON_ERROR_STOP=1 "$URL" "$@"; }

HEADER="$(head -n 1 "$CSV" | sed 's/\([^,]*\)/"\1"/g')"
PEER_SQL="$(bench_modelo233_peer_sql postgresql)"

# The first import makes the table; the peer's table is a copy of its structure.
"$CLI" --carpeta "$APP" --bd "$URL" importar "$CSV" >/dev/null
sql -c "CREATE TABLE t (LIKE aeat2018 INCLUDING ALL)"

# Alternating runs, each import into an emptied table (emptied before the clock starts).
IMP="$WORK/imp" PIMP="$WORK/pimp" M233="$WORK/m233" PM233="$WORK/pm233"
: >"$IMP"
: >"$PIMP"
: >"$M233"
: >"$PM233"
for _ in $(seq "$RUNS"); do
    sql -c "TRUNCATE aeat2018" -c "VACUUM ANALYZE aeat2018"
    bench_measure "tarsell importar (PG)" "$IMP" "$CLI" --carpeta "$APP" --bd "$URL" importar "$CSV"
    sql -c "TRUNCATE t" -c "VACUUM ANALYZE t"
    bench_measure "psql \\copy" "$PIMP" env PGOPTIONS="-c datestyle=ISO,DMY" \
        psql -q -X -v ON_ERROR_STOP=1 "$URL" \
        -c "\\copy t ($HEADER) FROM '$CSV' WITH (FORMAT csv, HEADER true)"
    bench_measure "tarsell modelo233 (PG)" "$M233" "$CLI" --carpeta "$APP" --bd "$URL" modelo233 \
        --ejercicio 2024 --codauto ABC123 --ccaa 13
    bench_measure "psql SELECT a CSV" "$PM233" psql -q -X -v ON_ERROR_STOP=1 "$URL" \
        -c "\\copy ($(echo "$PEER_SQL" | tr '\n' ' ')) TO '$WORK/peer233.csv' WITH (FORMAT csv)"
done
mv "$APP/modelos/TARSELL_2024.CSV" "$WORK/pg233.csv"

# The same two commands on SQLite, once each, for comparison.
SQLITE="$WORK/sqlite"
: >"$SQLITE"
bench_measure "tarsell importar (SQLite)" "$SQLITE" "$CLI" --carpeta "$APP" importar "$CSV"
bench_measure "tarsell modelo233 (SQLite)" "$SQLITE" "$CLI" --carpeta "$APP" modelo233 \
    --ejercicio 2024 --codauto ABC123 --ccaa 13

row() {  # row LABEL RESULTS
    printf '%-28s %9s %9s %9s\n' "$1" "$(seconds "$(median_of 1 "$2")")" \
        "$(seconds "$(median_of 2 "$2")")" "$(megabytes "$(highest_of 3 "$2")")"
}
echo
echo "N=$N  nproc=$(nproc)  $(psql --version)  runs=$RUNS alternating (medians, highest peak)"
echo "lines: tarsell (PG) $(wc -l < "$WORK/pg233.csv"), psql $(wc -l < "$WORK/peer233.csv");" \
    "records in PG: $(sql -tA -c 'SELECT count(*) FROM aeat2018'), in t: $(sql -tA -c 'SELECT count(*) FROM t')"
if tr ';' ',' < "$WORK/pg233.csv" | sed 's/,\r$//' | cmp -s - "$WORK/peer233.csv"; then
    echo "modelo233 file (PG): same values as the psql output"
else
    echo "modelo233 file (PG): DIFFERS from the psql output"
fi
printf '%-28s %9s %9s %9s\n' "" "wall s" "CPU s" "peak MB"
row "tarsell importar (PG)" "$IMP"
row "psql \\copy" "$PIMP"
row "tarsell modelo233 (PG)" "$M233"
row "psql SELECT a CSV" "$PM233"
printf '%-28s %9s %9s %9s\n' "tarsell importar (SQLite)" "$(seconds "$(sed -n 1p "$SQLITE" | cut -d' ' -f1)")" \
    "$(seconds "$(sed -n 1p "$SQLITE" | cut -d' ' -f2)")" "$(megabytes "$(sed -n 1p "$SQLITE" | cut -d' ' -f3)")"
printf '%-28s %9s %9s %9s\n' "tarsell modelo233 (SQLite)" "$(seconds "$(sed -n 2p "$SQLITE" | cut -d' ' -f1)")" \
    "$(seconds "$(sed -n 2p "$SQLITE" | cut -d' ' -f2)")" "$(megabytes "$(sed -n 2p "$SQLITE" | cut -d' ' -f3)")"

IWALL="$(median_of 1 "$IMP")" PIWALL="$(median_of 1 "$PIMP")"
MWALL="$(median_of 1 "$M233")" PMWALL="$(median_of 1 "$PM233")"
echo "ratio: importar $(ratio "$IWALL" "$PIWALL"), modelo233 $(ratio "$MWALL" "$PMWALL")"
echo "target importar (PG) wall <= 1.2 x psql \\copy: $(verdict_within "$IWALL" \
    "$(awk -v p="$PIWALL" 'BEGIN { print 1.2 * p }')")"
echo "target modelo233 (PG) wall <= 1.2 x psql \\copy: $(verdict_within "$MWALL" \
    "$(awk -v p="$PMWALL" 'BEGIN { print 1.2 * p }')")"
echo "target modelo233 (PG) peak <= 64 MB: $(verdict_within "$(highest_of 3 "$M233")" 65536)"
