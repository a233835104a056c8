#!/bin/sh
# Makes sure the Debian packages that building and testing need are installed.
# As root it installs what is missing; otherwise it prints the apt-get command and fails.
# Usage: ensure-packages.sh PACKAGE...
set -eu
missing=""
for pkg in "$@"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing="$missing $pkg"
  fi
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = 0 ]; then
  echo "Installing:$missing"
  # Another install may hold dpkg's lock (a second build at the same time):
  # wait for it rather than fail.
  apt-get -o DPkg::Lock::Timeout=900 update -qq
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq $missing
else
  echo "These Debian packages are missing:$missing" >&2
  echo "Install them with:  sudo apt-get update && sudo apt-get install -y$missing" >&2
  exit 1
fi
