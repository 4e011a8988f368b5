#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/spdx.sh on a small tree of sources of every kind: --check names the files lacking the
# licence line, a run adds it where each language keeps its header, and a second run changes
# nothing.
#   bash tst_spdx.sh SCRIPT
set -uo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

cd "$work" || exit 1
printf '// The grid of the records.\n\n#include "x.h"\n' >commented.cpp
printf '#pragma once\n\nint f();\n' >bare.h
printf '#!/usr/bin/env bash\n# Builds it.\nset -e\n' >script.sh
chmod 755 script.sh
printf '#!/usr/bin/env python3\n# -*- coding: utf-8 -*-\nimport sys\n' >tool.py
printf 'add_library(x x.cpp)\n' >CMakeLists.txt
: >empty.cmake
printf '// SPDX-License-Identifier: MIT\nint g();\n' >licensed.cpp
printf 'no source\n' >notes.md
files=(commented.cpp bare.h script.sh tool.py CMakeLists.txt empty.cmake licensed.cpp notes.md)

listed=$(bash "$script" --check "${files[@]}" 2>/dev/null)
status=$?
[[ $status == 1 ]] || fail "--check with files lacking the line ends with $status"
[[ $listed == $'commented.cpp\nbare.h\nscript.sh\ntool.py\nCMakeLists.txt\nempty.cmake' ]] ||
    fail "--check lists «$listed»"

bash "$script" "${files[@]}" || fail "the run failed"
line="SPDX-License-Identifier: GPL-3.0-or-later"
expect() {
    local file=$1 wanted=$2
    [[ $(cat "$file") == "$wanted" ]] || fail "$file became:"$'\n'"$(cat "$file")"
}
expect commented.cpp "// $line"$'\n// The grid of the records.\n\n#include "x.h"'
expect bare.h "// $line"$'\n\n#pragma once\n\nint f();'
expect script.sh $'#!/usr/bin/env bash\n'"# $line"$'\n# Builds it.\nset -e'
expect tool.py $'#!/usr/bin/env python3\n# -*- coding: utf-8 -*-\n'"# $line"$'\n\nimport sys'
expect CMakeLists.txt "# $line"$'\n\nadd_library(x x.cpp)'
expect empty.cmake "# $line"
expect licensed.cpp $'// SPDX-License-Identifier: MIT\nint g();'
expect notes.md 'no source'
[[ -x script.sh ]] || fail "script.sh is no longer executable"
ls ./*.spdx.* >/dev/null 2>&1 && fail "temporary files left behind"

before=$(cat "${files[@]}" | md5sum)
bash "$script" "${files[@]}" || fail "the second run failed"
[[ $(cat "${files[@]}" | md5sum) == "$before" ]] || fail "the second run changed the files"
bash "$script" --check "${files[@]}" || fail "--check after the run still finds files"

if ((failures > 0)); then
    exit 1
fi
echo "PASS"
