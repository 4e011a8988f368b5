#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, address and undefined-behaviour sanitizers) in
# build-fuzz/ and runs each for SECONDS seconds (60 by default). Not part of CI.
# Needs: apt-get install clang libclang-rt-14-dev
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build="$root/build-fuzz"
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
    -DCMAKE_CXX_FLAGS="$flags" -DTARSELL_BUILD_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
targets=(fuzz_csv fuzz_declarationcsv)
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}"

status=0
for target in "${targets[@]}"; do
    corpus="$build/corpus/$target"
    mkdir -p "$corpus"
    # Seeds: the CSV fixtures of the tests and one declaration header.
    cp -n "$root"/tests/data/*.csv "$corpus"/ 2>/dev/null || true
    printf 'Codnin,nombren,Mens,fecnac\r\n2,ANA,10.5,01/02/2020\r\n' >"$corpus/seed.csv"
    echo "== $target: $seconds s"
    if ! (cd "$build" && "$build/bin/$target" -max_total_time="$seconds" -rss_limit_mb=2048 \
            -max_len=65536 "$corpus"); then
        status=1
    fi
done
exit $status
