#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The package's metadata files agree with each other and with the source: the screenshots of
# the AppStream metadata are the help's pictures, the menu entry opens the file types the
# package defines and the metadata names the same types, and the release is the project's.
#   bash tst_packagefiles.sh SOURCE_FOLDER GENERATED_FOLDER VERSION
set -uo pipefail
source_dir=$1
generated=$2
version=$3
metainfo=$generated/es.tarsell.tarsell.metainfo.xml
desktop=$source_dir/packaging/linux/tarsell.desktop
mime=$source_dir/packaging/linux/tarsell-mime.xml
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Each screenshot is published under the name of a picture scripts/capturas.sh takes.
shots=$(grep -o '<image>[^<]*</image>' "$metainfo" | sed 's|<image>.*/\([^/]*\)</image>|\1|')
[[ -n $shots ]] || fail "the metadata has no screenshot"
for shot in $shots; do
    [[ -f $source_dir/src/app/ayuda/img/$shot ]] || fail "screenshot $shot is no picture of src/app/ayuda/img"
done

defined=$(grep -o '<mime-type type="[^"]*"' "$mime" | sed 's/.*type="\(.*\)"/\1/' | sort)
in_desktop=$(sed -n 's/^MimeType=//p' "$desktop" | tr ';' '\n' | sed '/^$/d' | sort)
in_metainfo=$(grep -o '<mediatype>[^<]*</mediatype>' "$metainfo" | sed 's/<[^>]*>//g' | sort)
for type in $defined; do
    grep -qx "$type" <<<"$in_desktop" || fail "the menu entry does not open $type, which the package defines"
done
[[ $in_metainfo == "$in_desktop" ]] || fail "the metadata names «$in_metainfo», the menu entry opens «$in_desktop»"

# A menu entry that opens files passes them to the program.
grep -q '^Exec=tarsell %F$' "$desktop" || fail "Exec of the menu entry does not pass the files (%F)"

grep -q "<release version=\"$version\" date=\"[0-9]\{4\}-[0-9][0-9]-[0-9][0-9]\">" "$metainfo" ||
    fail "the metadata's release is not $version with a date"

if ((failures > 0)); then
    exit 1
fi
echo "PASS"
