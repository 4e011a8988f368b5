#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, address and undefined-behaviour sanitizers) in
# build-fuzz/ and runs each for SECONDS seconds (60 by default), every target or only those
# named after it, all at the same time (FUZZ_JOBS at a time when set). Not part of CI.
#   bash fuzz/run.sh [SECONDS] [TARGET...]
# Needs: apt-get install clang libclang-rt-14-dev
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
build="$root/build-fuzz"
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
    -DCMAKE_CXX_FLAGS="$flags" -DTARSELL_BUILD_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
if [[ $# -gt 0 ]]; then
    targets=("$@")
else
    mapfile -t targets < <(sed -n 's/^tarsell_add_fuzz_target(\([a-z0-9_]*\).*/\1/p' \
        "$root/fuzz/CMakeLists.txt")
fi
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}"

# Copies the seeds of one target into its corpus folder.
seed() {
    local target=$1 corpus=$2 pattern
    [[ -d "$root/fuzz/seeds/$target" ]] && cp -rn "$root/fuzz/seeds/$target"/. "$corpus"/
    for pattern in $(awk -v t="$target" '$1 == t { $1 = ""; print }' "$root/fuzz/seeds.txt"); do
        # shellcheck disable=SC2086
        cp -n "$root"/$pattern "$corpus"/ 2>/dev/null || true
    done
}

# Runs one target to its time; its log is build-fuzz/TARGET.log.
run() {
    local target=$1 corpus="$build/corpus/$1"
    mkdir -p "$corpus"
    seed "$target" "$corpus"
    (cd "$build" && "$build/bin/$target" -max_total_time="$seconds" -rss_limit_mb=2048 \
        -timeout=10 -max_len=262144 "$corpus" >"$build/$target.log" 2>&1)
}

jobs=${FUZZ_JOBS:-${#targets[@]}}
declare -A pids
for target in "${targets[@]}"; do
    while [[ $(jobs -rp | wc -l) -ge $jobs ]]; do
        wait -n || true
    done
    echo "== $target: $seconds s"
    run "$target" &
    pids[$target]=$!
done
status=0
for target in "${targets[@]}"; do
    if ! wait "${pids[$target]}"; then
        echo "   $target: FALLO (véase $build/$target.log)"
        status=1
    else
        echo "   $target: sin fallos ($(grep -o 'DONE.*' "$build/$target.log" || true))"
    fi
done
exit $status
