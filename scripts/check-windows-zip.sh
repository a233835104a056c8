#!/bin/sh
# The zip of the Windows program made from two builds of its own, in two
# build trees, is the same byte for byte. Usage: check-windows-zip.sh JOBS
set -eu
jobs=$1
cd "$(dirname "$0")/.."
for tree in build/windows-zip-a build/windows-zip-b; do
  rm -rf "$tree"
  cmake -S . -B "$tree" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
    -DKESTRANE_TESTS=OFF >/dev/null
  cmake --build "$tree" -j "$jobs" --target kestrane >/dev/null
  scripts/make-windows-zip.sh "$tree" "$tree/kestrane-win64.zip" >/dev/null
done
if cmp build/windows-zip-a/kestrane-win64.zip build/windows-zip-b/kestrane-win64.zip; then
  echo "The zips of two builds are the same, byte for byte."
else
  echo "The zips of two builds differ." >&2
  exit 1
fi
