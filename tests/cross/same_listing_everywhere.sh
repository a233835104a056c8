#!/bin/sh
# The same boards give the same KESTRANE.TXT, byte for byte, with the same
# screen output and exit status, on every architecture: each board, written
# by the board writer with its seed, is listed to the file by the program of
# this machine and by each other program (a cross-built one, run under
# emulation by its script), and what each wrote is compared with the first.
# Usage: same_listing_everywhere.sh DIR BOARD_WRITER PROGRAM OTHER_PROGRAM...
set -eu
[ $# -ge 4 ] || { echo "usage: $0 DIR BOARD_WRITER PROGRAM OTHER_PROGRAM..." >&2; exit 2; }
dir=$1
writer=$2
shift 2
# The programs run in each board's directory: named from the root.
for program in "$@"; do
  case $program in /*) ;; *) program=$PWD/$program ;; esac
  set -- "$@" "$program"
  shift
done
rm -rf "$dir"
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
first=$1
failures=0

# Users per board and seed: a large board, and smaller ones with other seeds.
for board in "200000 19961220" "3000 1" "3000 4242" "3000 77777"; do
  users=${board% *} seed=${board#* }
  "$writer" generate "$dir/board-$seed" "$users" "$seed"
  # "f" for the file, then a key for each of the two polls of every sheet.
  { printf f; head -c $((2 * users)) /dev/zero | tr '\0' x; } >"$dir/input-$seed"
  n=0
  for program in "$@"; do
    n=$((n + 1))
    out="$dir/out-$seed-$n"
    status=0
    (cd "$dir/board-$seed" && "$program" <"$dir/input-$seed" >"$out.screen" 2>"$out.errors") || status=$?
    echo "$status" >"$out.status"
    mv "$dir/board-$seed/KESTRANE.TXT" "$out.txt" 2>/dev/null || : >"$out.txt"
    if [ "$n" -eq 1 ]; then
      [ "$status" -eq 0 ] || { echo "FAIL: $program exited with $status on board $seed" >&2; failures=$((failures + 1)); }
      lines=$(grep -c "$(printf '\f')" "$out.txt" || true)
      [ "$lines" -eq "$users" ] ||
        { echo "FAIL: $program listed $lines of $users sheets of board $seed" >&2; failures=$((failures + 1)); }
      continue
    fi
    for part in txt screen errors status; do
      if ! cmp -s "$dir/out-$seed-1.$part" "$out.$part"; then
        echo "FAIL: board $seed: $program's $part differs from $first's:" >&2
        cmp "$dir/out-$seed-1.$part" "$out.$part" >&2 || true
        failures=$((failures + 1))
      fi
    done
  done
  rm -rf "$dir/board-$seed"
done

[ "$failures" -eq 0 ] || { echo "$failures difference(s)" >&2; exit 1; }
echo "the same listings on $# architectures: $*"
