#!/bin/sh
# Vantrel, packed as one file: unpacks into a fresh extraction folder and
# replaces itself with the program. The program's cleanup helper removes the
# folder after the run has ended.
set -e
dir=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-sfx-XXXXXXXX")
line=$(awk '/^__VANTREL_ARCHIVE__$/ { print NR + 1; exit 0; }' "$0")
tail -n +"$line" "$0" | tar -xzf - -C "$dir"
VANTREL_EXTRACT_DIR="$dir"
export VANTREL_EXTRACT_DIR
exec "$dir/vantrel" "$@"
__VANTREL_ARCHIVE__
