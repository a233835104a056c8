#!/bin/sh
# Makes the private Wine prefix that the Windows tests run in, once: its
# first start takes a while, and two first starts at once would race.
# Usage: wine-prefix.sh PREFIX
set -eu
prefix=$(realpath -m "$1")
[ -f "$prefix/.made" ] && exit 0
here=$(dirname "$0")
sh "$here/wine-run.sh" "$prefix" wineboot.exe --init >/dev/null 2>&1 || true
WINEPREFIX="$prefix" /usr/lib/wine/wineserver -w
touch "$prefix/.made"
