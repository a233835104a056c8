#!/bin/sh
# Fails when a source file includes a header by climbing out of its folder
# ("../x.h"): every header is reached through its layer's name, so that the
# layers' include rules hold. Usage: check-includes.sh SOURCE_DIR
set -eu
cd "$1"
found=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][^">]*\.\./' \
          --include='*.h' --include='*.cpp' src tests tools fuzz || true)
if [ -n "$found" ]; then
  printf '%s\n' "$found" >&2
  echo "An include climbs out of its folder with ../; include the header by its layer's name instead." >&2
  exit 1
fi
