#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang (libFuzzer, address and undefined-behaviour sanitizers) in
# build-fuzz/ and runs each for SECONDS seconds (60 by default), every target or only the targets
# named after it, JOBS of them at a time (all by default). Targets marked FORK in
# fuzz/CMakeLists.txt read through a C library that crashes on damaged files: they run in
# libFuzzer's fork mode, going on past the library's crashes, hangs and running out of memory,
# and fuzz/triage.sh then sorts what they found; only a fault of our own code fails the run.
# Not part of CI.
#   [JOBS=N] bash fuzz/run.sh [SECONDS] [TARGET...]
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

# Runs one target; its verdict goes to $build/TARGET.verdict.
run_target() {
    local target=$1 corpus="$build/corpus/$target" artifacts="$build/artifacts/$target"
    mkdir -p "$corpus" "$artifacts"
    seed "$target" "$corpus"
    local mode=()
    if grep -q "^tarsell_add_fuzz_target($target FORK" "$root/fuzz/CMakeLists.txt"; then
        mode=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
    fi
    echo "== $target: $seconds s${mode:+ (fork)}"
    # In fork mode the status says whether the library faulted; what matters is whose fault.
    if ! (cd "$build" && "$build/bin/$target" -max_total_time="$seconds" -rss_limit_mb=2048 \
            -timeout=10 -max_len=262144 -artifact_prefix="$artifacts/" "${mode[@]}" \
            "$corpus" >"$build/$target.log" 2>&1) &&
            ! { [[ ${#mode[@]} -gt 0 ]] && grep -q 'INFO: fuzzed for' "$build/$target.log"; }; then
        echo "   $target: FALLO (véase $build/$target.log)" | tee "$build/$target.verdict"
    elif [[ ${#mode[@]} -gt 0 ]] &&
            ! bash "$root/fuzz/triage.sh" "$build/bin/$target" "$artifacts" >"$build/$target.triage"; then
        echo "   $target: FALLO de nuestro código (véase $build/$target.triage)" |
            tee "$build/$target.verdict"
    else
        local found=""
        [[ -s "$build/$target.triage" ]] &&
            found=", $(wc -l <"$build/$target.triage") de la biblioteca ($build/$target.triage)"
        echo "   $target: sin fallos nuestros ($(grep -o 'DONE.*' "$build/$target.log" | tail -n1 || true)$found)" |
            tee "$build/$target.verdict"
    fi
}

jobs=${JOBS:-${#targets[@]}}
for target in "${targets[@]}"; do
    rm -f "$build/$target.verdict" "$build/$target.triage"
    while [[ $(jobs -rp | wc -l) -ge $jobs ]]; do
        wait -n || true
    done
    run_target "$target" &
done
wait
status=0
for target in "${targets[@]}"; do
    grep -q FALLO "$build/$target.verdict" 2>/dev/null && status=1
done
exit $status
