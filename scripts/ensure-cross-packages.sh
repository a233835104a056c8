#!/bin/sh
# Makes sure what cross-building for ARCH needs is installed: Debian's cross
# toolchain and qemu-user, and the architecture's own libc6, libstdc++6 and
# libgcc-s1 (multiarch: ARCH is added to dpkg's foreign architectures), whose
# symbols files dpkg-shlibdeps reads for the package's Depends.
# Usage: ensure-cross-packages.sh ARCH
set -eu
arch=$1
if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
  if [ "$(id -u)" != 0 ]; then
    echo "Debian's $arch packages are not available here. As root:  dpkg --add-architecture $arch" >&2
    exit 1
  fi
  echo "Adding the foreign architecture $arch"
  dpkg --add-architecture "$arch"
  apt-get -o DPkg::Lock::Timeout=900 update -qq
fi
exec "$(dirname "$0")/ensure-packages.sh" "crossbuild-essential-$arch" qemu-user-static libgtest-dev \
  "libc6:$arch" "libstdc++6:$arch" "libgcc-s1:$arch"
