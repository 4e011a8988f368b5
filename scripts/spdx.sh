#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Puts the licence line "SPDX-License-Identifier: GPL-3.0-or-later" at the head of every source
# file (C++, CMake, shell, Python), as the first line of its header comment: after the "#!" line
# of a script and a Python coding line. A file that already names its licence is left as it is,
# so running it again changes nothing.
#   bash scripts/spdx.sh            adds the line to the files of the repository lacking it
#   bash scripts/spdx.sh --check    only lists them; exit status 1 when there is any
#   bash scripts/spdx.sh [--check] FILE...   the same, for these files only
set -euo pipefail

licence="SPDX-License-Identifier: GPL-3.0-or-later"
check=false
if [[ ${1:-} == --check ]]; then
    check=true
    shift
fi

# The source files the repository tracks; test fixtures, fuzz seeds and benchmark data are not
# sources.
source_files() {
    local root
    root=$(cd "$(dirname "$0")/.." && pwd)
    git -C "$root" ls-files -z -- '*.cpp' '*.h' '*.hpp' '*.cc' '*.c' '*.cmake' \
        '*CMakeLists.txt' '*.sh' '*.py' ':!:tests/data/*' ':!:fuzz/seeds/*' |
        while IFS= read -r -d '' file; do
            printf '%s\0' "$root/$file"
        done
}

# The comment marker of a file's language; empty for a file that is no source.
marker() {
    case $1 in
        *.cpp | *.h | *.hpp | *.cc | *.c) echo "//" ;;
        *.cmake | *CMakeLists.txt | *.sh | *.py) echo "#" ;;
        *) ;;
    esac
}

has_licence() {
    head -n 10 -- "$1" | grep -q "SPDX-License-Identifier:"
}

# Writes the file again with the line in its header: after a "#!" line and a coding line,
# where a script must keep them; a blank line after it when no comment follows.
add_licence() {
    local file=$1 comment=$2 tmp
    tmp=$(mktemp "${file}.spdx.XXXXXX")
    awk -v line="$comment $licence" -v mark="$comment" '
        NR == 1 && /^#!/ { print; next }
        !done && /^#.*coding[:=]/ && NR <= 2 { print; next }
        !done {
            print line
            if (index($0, mark) != 1 && $0 != "") print ""
            done = 1
        }
        { print }
        END { if (!done) print line }
    ' "$file" >"$tmp"
    chmod --reference="$file" "$tmp"
    mv -- "$tmp" "$file"
}

files=()
if (($# > 0)); then
    files=("$@")
else
    while IFS= read -r -d '' file; do
        files+=("$file")
    done < <(source_files)
fi

lacking=0
for file in "${files[@]}"; do
    comment=$(marker "$file")
    [[ -n $comment && -f $file ]] || continue
    has_licence "$file" && continue
    lacking=$((lacking + 1))
    if $check; then
        echo "$file"
    else
        add_licence "$file" "$comment"
    fi
done

if $check && ((lacking > 0)); then
    echo "$lacking ficheros sin la línea «$licence»" >&2
    exit 1
fi
