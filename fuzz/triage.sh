#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sorts what a fuzz target found (the crash-, timeout-, oom- and leak- files libFuzzer left in a
# folder) by whose code faulted: each file is run again through the target and the first frame
# of its report outside the sanitizers' runtime and the C and C++ libraries decides. A frame in
# our sources (src/, fuzz/, as a compiler cache may have named them from another checkout) is
# a fault of ours; any other is the library's, which the program
# survives because it reads those formats in the reader process. Prints one line a file and
# fails when any fault is ours.
#   bash fuzz/triage.sh TARGET_BINARY FOLDER
set -uo pipefail
binary=$1
folder=$2
# One file: "VERDICT<TAB>FILE<TAB>KIND<TAB>FRAME".
judge() {
    local artifact=$1 report place verdict kind
    report=$("$binary" -runs=1 -timeout=3 -rss_limit_mb=2048 "$artifact" 2>&1)
    # UBSan names the place of the fault itself.
    place=$(grep -m1 -o '[^ ]*: runtime error:' <<<"$report" | sed 's/: runtime error://')
    if [[ -z "$place" ]]; then
        place=$(grep -E '^ *#[0-9]+ 0x' <<<"$report" |
            grep -vE ' in (__asan|__ubsan|__sanitizer|__interceptor|__lsan|fuzzer::|__libc_|__GI_|__pthread_kill|raise|abort|malloc|calloc|realloc|free|posix_memalign|memalign|aligned_alloc|valloc|operator new|operator delete|__fortify_fail|__stack_chk_fail|__chk_fail|LLVMFuzzerTestOneInput|main|_start)' |
            grep -vE '\((/usr)?/lib/[^ ]*/(libc|libstdc\+\+|libm|libgcc_s|libQt6[A-Za-z]*|ld-linux[^ ]*)\.so|compiler-rt/|/usr/include/c\+\+/| (\.\./)*(io|libio|stdio-common|sysdeps|string|malloc|iconv|nptl|posix|misc|stdlib|debug|signal)/[^ ]*:[0-9]' |
            head -n1)
    fi
    if [[ -z "$place" ]]; then
        verdict="sin informe (no se repite)"
    elif grep -qE 'tarsell::|/src/[a-z]+/[a-z0-9_]+\.(cpp|h)|/fuzz/[a-z0-9_]+\.(cpp|h)' <<<"$place"; then
        verdict="NUESTRO"
    else
        verdict="biblioteca"
    fi
    kind=$(grep -m1 -oE 'ERROR: (AddressSanitizer|libFuzzer|LeakSanitizer): [a-z-]+|runtime error: .{0,60}' <<<"$report")
    printf '%s\t%s\t%s\t%s\n' "$verdict" "$(basename "$artifact")" "${kind:-?}" \
        "$(sed -E 's/^ *#[0-9]+ 0x[0-9a-f]+ //' <<<"$place" | cut -c1-160)"
}

# JOBS files at a time (half the processors by default): fork mode leaves thousands.
jobs=${JOBS:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}
shopt -s nullglob
results=$(mktemp)
trap 'rm -f "$results"' EXIT
for artifact in "$folder"/crash-* "$folder"/timeout-* "$folder"/oom-* "$folder"/leak-*; do
    while [[ $(jobs -rp | wc -l) -ge $jobs ]]; do
        wait -n || true
    done
    judge "$artifact" >>"$results" &
done
wait
sort "$results"
! grep -q '^NUESTRO' "$results"
