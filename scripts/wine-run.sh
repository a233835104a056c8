#!/bin/sh
# Runs a Windows program under Debian's Wine (wine64) in a private prefix,
# without a display and without Wine's own messages.
# Usage: wine-run.sh PREFIX PROGRAM [ARGUMENT...]
set -eu
prefix=$(realpath -m "$1")
shift
mkdir -p "$prefix"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
exec /usr/lib/wine/wine64 "$@"
