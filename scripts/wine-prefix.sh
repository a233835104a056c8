#!/bin/sh
# Makes the private Wine prefix that the Windows tests run in, once: its
# first start takes a while, and two first starts at once would race.
# Usage: wine-prefix.sh PREFIX
set -eu
prefix=$(realpath -m "$1")
[ -f "$prefix/.made" ] && exit 0
here=$(dirname "$0")
# wineboot returns once the prefix is made.
sh "$here/wine-run.sh" "$prefix" wineboot.exe --init >/dev/null 2>&1 || true
touch "$prefix/.made"
