#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the project with AddressSanitizer and UndefinedBehaviorSanitizer (float-cast-overflow
# included) in build-asan/ and runs every test there; the first report, leaks included, fails
# the run. It runs in the C.UTF-8 locale; test.sh runs the suite in es_ES.UTF-8.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-asan"
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
sanitize="-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug "${launcher[@]}" \
    -DCMAKE_CXX_FLAGS="-O1 -g -fno-omit-frame-pointer $sanitize" \
    -DCMAKE_EXE_LINKER_FLAGS="$sanitize" "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"

export LC_ALL=C.UTF-8 LANG=C.UTF-8
unset LANGUAGE
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1"
cd "$build"
ctest --output-on-failure --parallel "$(nproc)"
