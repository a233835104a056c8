#!/bin/sh
# Makes the zip of the Windows program: kestrane.exe, the README, the manual
# page as text and the licence, in a folder of their own. The same build gives
# the same zip, byte for byte: the files in a fixed order, each with the time
# of the last commit (or a fixed one outside git), no extra attributes.
# Usage: make-windows-zip.sh WINDOWS_BUILD ZIP
set -eu
build=$1
zip=$2
source=$(cd "$(dirname "$0")/.." && pwd)
version=$(sed -n 's/^project(kestrane VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
folder=kestrane-$version-win64
stage=$build/zip-stage
rm -rf "$stage"
mkdir -p "$stage/$folder"

# Text files with Windows' line ends. The manual page is laid out as plain
# text without overstriking (groff's -Tascii -P-cbou).
crlf() { sed 's/$/\r/'; }
cp "$build/kestrane.exe" "$stage/$folder/kestrane.exe"
crlf < "$source/README.md" > "$stage/$folder/README.txt"
LC_ALL=C.UTF-8 groff -man -Tascii -P-cbou "$source/doc/kestrane.1" | crlf > "$stage/$folder/kestrane.1.txt"
crlf < "$source/LICENSE" > "$stage/$folder/LICENSE.txt"

stamp=$(git -C "$source" log -1 --format=%ct 2>/dev/null || echo 946684800)
files="kestrane.exe README.txt kestrane.1.txt LICENSE.txt"
chmod 755 "$stage/$folder"
touch -d "@$stamp" "$stage/$folder"
for f in $files; do
  chmod 644 "$stage/$folder/$f"
  touch -d "@$stamp" "$stage/$folder/$f"
done
rm -f "$zip"
zip=$(realpath -m "$zip")
cd "$stage"
# zip keeps local times: in UTC they are the same on every machine.
set -- "$folder/"
for f in $files; do set -- "$@" "$folder/$f"; done
TZ=UTC zip -X -q "$zip" "$@"
echo "$zip"
