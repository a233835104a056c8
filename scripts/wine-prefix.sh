#!/bin/sh
# Makes the private Wine prefix that the Windows tests run in, once: its
# first start takes a while, and two first starts at once would race.
# Each DRIVE named ("n:") is a network drive there, as Windows tells of a
# mapped share; the tests point it at a folder of their own.
# Usage: wine-prefix.sh PREFIX [DRIVE...]
set -eu
prefix=$(realpath -m "$1")
shift
[ -f "$prefix/.made" ] && exit 0
here=$(dirname "$0")
# wineboot returns once the prefix is made.
sh "$here/wine-run.sh" "$prefix" wineboot.exe --init >/dev/null 2>&1 || true
for drive in "$@"; do
  sh "$here/wine-run.sh" "$prefix" reg.exe add 'HKLM\Software\Wine\Drives' /v "$drive" /d network /f >/dev/null 2>&1
done
touch "$prefix/.made"
