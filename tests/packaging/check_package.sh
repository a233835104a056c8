#!/bin/sh
# Builds the Debian package of a build tree with cpack, in a directory of its
# own, and inspects it with dpkg-deb: file name, contents, control fields,
# the manual page inside it, and one run of the packaged program.
# Usage: check_package.sh CPACK CPACK_CONFIG VERSION MAN_PAGE
set -eu
cpack=$1
config=$2
version=$3
page=$4

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrane-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

if ! "$cpack" -G DEB --config "$config" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack could not build the package" >&2
  exit 1
fi

arch=$(dpkg --print-architecture)
deb="$work/out/kestrane_${version}_${arch}.deb"
if [ ! -f "$deb" ]; then
  echo "FAIL: no kestrane_${version}_${arch}.deb; cpack made:" >&2
  ls "$work/out" >&2
  exit 1
fi

# Contents: exactly these regular files, owned by root, with these modes.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $1, $2, $6 }' | sort >"$work/files"
cat >"$work/expected" <<LIST
-rw-r--r-- root/root ./usr/share/doc/kestrane/README.md
-rw-r--r-- root/root ./usr/share/doc/kestrane/copyright
-rw-r--r-- root/root ./usr/share/man/man1/kestrane-batch.1.gz
-rw-r--r-- root/root ./usr/share/man/man1/kestrane.1.gz
-rwxr-xr-x root/root ./usr/bin/kestrane
-rwxr-xr-x root/root ./usr/bin/kestrane-batch
LIST
sort -o "$work/expected" "$work/expected"
if ! cmp -s "$work/files" "$work/expected"; then
  fail "the package's files differ from those expected (- expected, + found):"
  diff -u "$work/expected" "$work/files" >&2 || true
fi

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
expect_field() {
  value=$(field "$1")
  [ "$value" = "$2" ] || fail "$1 is '$value', not '$2'"
}
expect_field Package kestrane
expect_field Version "$version"
expect_field Architecture "$arch"
expect_field Section utils
expect_field Priority optional
expect_field Suggests 'cups-client, cups'
field Maintainer | grep -Eqx '[^<>]+ <[^<>@ ]+@[^<>@ ]+>' ||
  fail "Maintainer '$(field Maintainer)' is not 'Name <address>'"
description=$(field Description)
[ -n "$(printf '%s\n' "$description" | head -n 1)" ] || fail "Description has no summary line"
[ "$(printf '%s\n' "$description" | wc -l)" -ge 3 ] || fail "Description has no long description"
depends=$(field Depends)
# The package names alone, without versions or alternatives.
names=$(printf '%s\n' "$depends" | tr ',|' '\n\n' | sed 's/^ *//; s/[ (].*//')
for library in libc6 libstdc++6; do
  printf '%s\n' "$names" | grep -Fqx "$library" || fail "Depends '$depends' lacks $library"
done

# The manual page inside: the page itself, compressed without a name or a
# time stamp (gzip -9n).
dpkg-deb -x "$deb" "$work/root"
packed="$work/root/usr/share/man/man1/kestrane.1.gz"
if [ -f "$packed" ]; then
  gzip -dc "$packed" | cmp -s - "$page" || fail "kestrane.1.gz is not the manual page"
  header=$(od -An -tx1 -j3 -N5 "$packed" | tr -d ' \n')
  [ "$header" = 0000000000 ] || fail "kestrane.1.gz keeps a name or a time stamp (header bytes 3-7: $header)"
fi

# The packaged program runs: in a directory without KESTRANE.CFG it shows its
# banner and the one message, and exits with status 0.
mkdir "$work/run"
if (cd "$work/run" && printf '\033' | "$work/root/usr/bin/kestrane" >"$work/screen" 2>&1); then
  grep -q '^KESTRANE.CFG not found\.$' "$work/screen" ||
    fail "the packaged kestrane did not say 'KESTRANE.CFG not found.'"
else
  fail "the packaged kestrane exited with status $?"
fi

# The packaged batch companion runs the packaged program beside it, under
# cron's PATH, and turns its message into a failing status.
if (cd "$work/run" && env -i PATH=/usr/bin:/bin "$work/root/usr/bin/kestrane-batch" \
      >"$work/batch.out" 2>"$work/batch.err"); then
  fail "the packaged kestrane-batch succeeded without a KESTRANE.CFG"
else
  batch_status=$?
  [ "$batch_status" -eq 1 ] || fail "the packaged kestrane-batch exited with status $batch_status, not 1"
  grep -q '^KESTRANE.CFG not found\.$' "$work/batch.err" ||
    fail "the packaged kestrane-batch did not report 'KESTRANE.CFG not found.' on standard error"
fi

[ "$failures" -eq 0 ] || exit 1
echo "kestrane_${version}_${arch}.deb: contents and control fields as expected"
