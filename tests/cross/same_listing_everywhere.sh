#!/bin/sh
# The same boards give the same KESTRANE.TXT, byte for byte, with the same
# screen output and exit status, on every architecture: each board, written
# by the board writer with its draw number, is listed to the file by the program of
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
# A sheet's bottom border in code page 437, with its CR.
border=$(printf '    \300'; for _ in $(seq 39); do printf '\304'; done; printf '\301'
         for _ in $(seq 29); do printf '\304'; done; printf '\331\r')

# Overwrites the records of a USERS.DAT with random bytes, drawn from the
# board's draw number:
# texts of any bytes, and numbers over their whole range (the 32-bit counters
# that single precision rounds among them), all but the values a sheet
# refuses (the flags, the protocol and the archiver keep theirs, and a K D/L
# Today stays below 2147483584), so that every sheet is listed; the last
# record is drawn whole, which may end the listing there with a message.
scramble() {
  perl -e '
    my ($file, $draw) = @ARGV;
    srand($draw);
    open(my $f, "+<:raw", $file) or die "$file: $!";
    my $bytes = do { local $/; <$f> };
    my %kept = map { $_ => 1 } 143, 144, 153 .. 164, 237, 238;
    my $records = int(length($bytes) / 256);
    for my $r (0 .. $records - 1) {
      my $whole = $r == $records - 1;
      for my $i (0 .. 255) {
        next if $kept{$i} && !$whole;
        substr($bytes, 256 * $r + $i, 1) = chr(int(rand(256)));
      }
      my $kdl = unpack("l<", substr($bytes, 256 * $r + 233, 4));
      substr($bytes, 256 * $r + 233, 4) = pack("l<", $kdl - (1 << 30)) if $kdl >= 2147483584 && !$whole;
    }
    seek($f, 0, 0) or die;
    print {$f} $bytes or die;
    close($f) or die;
  ' "$1" "$2"
}

# Users per board, draw number, and whether its records are scrambled: a large
# board, and smaller ones with other draw numbers.
for board in "200000 19961220 plain" "3000 1 scrambled" "3000 4242 scrambled" "3000 77777 plain"; do
  set -f
  # shellcheck disable=SC2086 # the board's three words
  set -- $board "$@"
  set +f
  users=$1 draw=$2 kind=$3
  shift 3
  "$writer" generate "$dir/board-$draw" "$users" "$draw"
  [ "$kind" = plain ] || scramble "$dir/board-$draw/QUORVO/MWORK/USERS.DAT" "$draw"
  # "f" for the file, then a key for each of the two polls of every sheet.
  { printf f; head -c $((2 * users)) /dev/zero | tr '\0' x; } >"$dir/input-$draw"
  n=0
  for program in "$@"; do
    n=$((n + 1))
    out="$dir/out-$draw-$n"
    status=0
    (cd "$dir/board-$draw" && "$program" <"$dir/input-$draw" >"$out.screen" 2>"$out.errors") || status=$?
    echo "$status" >"$out.status"
    mv "$dir/board-$draw/KESTRANE.TXT" "$out.txt" 2>/dev/null || : >"$out.txt"
    if [ "$n" -eq 1 ]; then
      [ "$status" -eq 0 ] || { echo "FAIL: $program exited with $status on board $draw" >&2; failures=$((failures + 1)); }
      # Every sheet ends with its bottom border (texts of any bytes may hold
      # line ends and form feeds); a scrambled board's last record may end
      # the listing.
      sheets=$(LC_ALL=C grep -c -F -x "$border" "$out.txt" || true)
      least=$users
      [ "$kind" = plain ] || least=$((users - 1))
      [ "$sheets" -ge "$least" ] ||
        { echo "FAIL: $program listed $sheets of $users sheets of board $draw" >&2; failures=$((failures + 1)); }
      continue
    fi
    for part in txt screen errors status; do
      if ! cmp -s "$dir/out-$draw-1.$part" "$out.$part"; then
        echo "FAIL: board $draw: $program's $part differs from $first's:" >&2
        cmp "$dir/out-$draw-1.$part" "$out.$part" >&2 || true
        failures=$((failures + 1))
      fi
    done
  done
  rm -rf "$dir/board-$draw"
done

[ "$failures" -eq 0 ] || { echo "$failures difference(s)" >&2; exit 1; }
echo "the same listings on $# architectures: $*"
