#!/bin/sh
# Builds the package in a fresh Debian 12 root, to show that debian/control's
# Build-Depends are complete: mmdebstrap makes a minimal build root (the
# essential packages, build-essential and apt) from the Debian archive, apt
# installs the source's Build-Depends there and nothing else, and
# dpkg-buildpackage -us -uc -b builds the package inside it. Then apt
# installs the package there, its autopkgtest runs against the installed
# program, and apt purges it again, leaving no file of it behind. It needs
# the network, and root; the .deb is left in DIR/out, and the root is
# removed.
# Usage: build_in_clean_root.sh DIR [MIRROR]
set -eu
dir=$1
mirror=${2:-http://deb.debian.org/debian}
top=$(cd "$(dirname "$0")/../.." && pwd)
version=$(sed -n '1s/^kestrane (\([^)]*\)).*/\1/p' "$top/debian/changelog")

rm -rf "$dir"
mkdir -p "$dir/out"
dir=$(cd "$dir" && pwd)
"$top/scripts/build-package.sh" "$dir/src" 1 copy
mmdebstrap --variant=buildd --mode=root \
  --customize-hook="mkdir -p \"\$1/build\" && cp -a '$dir/src/kestrane-$version' \"\$1/build/\"" \
  --customize-hook="chroot \"\$1\" sh -c 'cd /build/kestrane-$version && apt-get build-dep -y ./ && dpkg-buildpackage -us -uc -b'" \
  --customize-hook="chroot \"\$1\" sh -c 'cd /build && apt-get install -y ./kestrane_${version}_*.deb && mkdir /tmp/autopkgtest && cd kestrane-$version && AUTOPKGTEST_TMP=/tmp/autopkgtest debian/tests/list-to-file && apt-get purge -y kestrane && ! dpkg-query -W kestrane 2>/dev/null && ! test -e /usr/bin/kestrane && ! test -e /usr/share/doc/kestrane && ! test -e /usr/share/man/man1/kestrane.1.gz'" \
  --customize-hook="cp \"\$1\"/build/*.deb '$dir/out/'" \
  bookworm "$dir/root" "deb $mirror bookworm main"
rm -rf "$dir/root"
ls "$dir/out"
