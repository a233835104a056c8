#!/bin/bash
# Builds the Debian binary package with dpkg-buildpackage from a copy of the
# source tree, so that everything it writes stays inside DIR:
#
#   DIR/kestrane-VERSION/            the copy it builds in
#   DIR/kestrane_VERSION_ARCH.deb    the package, beside its -dbgsym package,
#                                    .buildinfo and .changes
#   DIR/kestrane_VERSION_ARCH.build  the build log (for blhc)
#
# The copy holds the files git knows of (committed or not) without build/;
# outside a git checkout, the whole tree without build/ and .git. Its files
# are dated when they are copied, after the date of debian/changelog, so
# that dpkg-deb dates every file in the package at that date
# (SOURCE_DATE_EPOCH) whatever the dates in the checkout.
# With the third argument "full" it builds the source package too
# (kestrane_VERSION.dsc and .tar.xz), for lintian to check the source; with
# "copy" it only makes the copy. With ARCH (arm64, armhf), the package is
# cross-built for that architecture with Debian's cross toolchain
# (dpkg-buildpackage -a ARCH).
# Usage: build-package.sh DIR [JOBS [binary|full|copy [ARCH]]]
set -euo pipefail
dir=$1
jobs=${2:-$(nproc)}
case ${3:-binary} in
  binary) build=-b ;;
  full) build=-F ;;
  copy) build= ;;
  *) echo "build-package.sh: the build is binary, full or copy, not '$3'" >&2; exit 2 ;;
esac
top=$(cd "$(dirname "$0")/.." && pwd)

version=$(sed -n '1s/^kestrane (\([^)]*\)).*/\1/p' "$top/debian/changelog")
arch=${4:-$(dpkg --print-architecture)}
cross=
[ "$arch" = "$(dpkg --print-architecture)" ] || cross=-a$arch
[ -n "$version" ] || { echo "debian/changelog names no version" >&2; exit 1; }

mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
src="$dir/kestrane-$version"
rm -rf "$src"
rm -f "$dir"/kestrane_"$version"[._]* "$dir"/kestrane-dbgsym_"$version"_*
mkdir "$src"
if git -C "$top" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$top" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do if [ -e "$f" ] || [ -L "$f" ]; then printf '%s\0' "$f"; fi; done |
    tar -c --null -T - -f -) | tar -x -m -C "$src" -f -
else
  (cd "$top" && tar -c --exclude=./build --exclude=./.git -f - .) | tar -x -m -C "$src" -f -
fi

[ -n "$build" ] || exit 0

log="$dir/kestrane_${version}_${arch}.build"
echo "dpkg-buildpackage -us -uc $build $cross in $src (log: $log)"
if ! (cd "$src" && dpkg-buildpackage -us -uc "$build" ${cross:+"$cross"} -J"$jobs") >"$log" 2>&1; then
  tail -n 40 "$log" >&2
  echo "dpkg-buildpackage failed; the whole log is $log" >&2
  exit 1
fi
ls "$dir"/*.deb
