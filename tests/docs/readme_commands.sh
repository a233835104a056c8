#!/bin/sh
# Runs the README's commands as they are written there: every fenced block
# after a line "<!-- tested: NAME -->" is taken out of README.md and run by
# sh, in a home directory of its own with a demo board from the board writer,
# and with the freshly built programs first on PATH. The cron line is run as
# cron would: its command alone, by sh, with cron's PATH, from an install of
# this build staged with DESTDIR. What they leave behind is checked against
# the record sheet's layout.
# Usage: readme_commands.sh README BUILD_DIR BOARD_WRITER CMAKE
set -u
absolute() { case $1 in /*) printf '%s\n' "$1" ;; *) printf '%s/%s\n' "$PWD" "$1" ;; esac; }
readme=$1
build=$(absolute "$2")
board_writer=$(absolute "$3")
cmake=$4

# No dot in the name: the absolute path of the home goes into a KESTRANE.CFG,
# where each name must keep the DOS rules.
work=$(mktemp -d "${TMPDIR:-/tmp}/kestrane-readme-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The blocks, one file each in $work/blocks.
mkdir "$work/blocks"
awk -v out="$work/blocks" '
  /^<!-- tested: [a-z0-9-]+ -->$/ { name = $3; want = 1; next }
  want && /^```/ { inside = 1; want = 0; file = out "/" name; printf "" > file; next }
  inside && /^```/ { inside = 0; close(file); next }
  inside { print > file }
  { want = 0 }
' "$readme"
for name in quick-start emulator emulator-absolute read-utf8 one-sheet script printer-stand-in batch cron; do
  [ -s "$work/blocks/$name" ] || fail "README.md has no tested block '$name'"
done
[ "$failures" -eq 0 ] || exit 1

HOME=$work/home
PATH=$build:$PATH
export HOME PATH
mkdir "$HOME"
cr=$(printf '\r')
ff=$(printf '\f')

# A demo board in DIR/QUORVO, without the KESTRANE.CFG the board writer puts
# beside it: the README's commands write that.
demo_board() {
  "$board_writer" demo "$1" >/dev/null || fail "the board writer could not write $1"
  rm -f "$1/KESTRANE.CFG"
}

# The board's files, by their digests.
board_digest() {
  (cd "$1/QUORVO/MWORK" && cksum FAREA.DAT MCONF.DAT USERS.DAT USERS.SUP)
}

# The sheet's frame and heading, as the record sheet's templates have them.
rule() {
  i=0
  while [ "$i" -lt "$1" ]; do
    printf '─'
    i=$((i + 1))
  done
}
top="    ┌$(rule 39)┬$(rule 29)┐"
bottom="    └$(rule 39)┴$(rule 29)┘"
heading() { printf '     KESTRANE v1.2     %s' "$(date +%m-%d-%Y)"; }

# Checks lines of sheets (UTF-8, one line per line, the form-feed line as a
# form feed alone) for COUNT records, from record FIRST on. A sheet is the
# heading, the top border, the name line with "Record N of COUNT", 19 more
# box lines and the bottom border, then the form-feed line.
# Usage: check_sheets WHAT FILE COUNT [FIRST] [NO_FORM_FEEDS]
check_sheets() {
  what=$1
  file=$2
  awk -v count="$3" -v first="${4:-1}" -v single="${5:-}" -v heading1="$heading_before" \
    -v heading2="$heading_after" -v top="$top" -v bottom="$bottom" -v ff="$ff" '
    function problem(text) { print text; bad = 1; exit }
    function ends(line, tail) { return length(line) >= length(tail) && substr(line, length(line) - length(tail) + 1) == tail }
    {
      per = single ? 23 : 24
      r = first + int((NR - 1) / per)
      at = (NR - 1) % per + 1
      if (at == 1 && $0 != heading1 && $0 != heading2) problem("line " NR ": not the heading: " $0)
      if (at == 2 && $0 != top) problem("line " NR ": not the top border: " $0)
      if (at == 3 && (index($0, "    │  Name: ") != 1 || !ends($0, " │    Record " sprintf("%5d of %5d", r, count) "    │"))) \
        problem("line " NR ": not the name line of record " r " of " count ": " $0)
      if (at >= 4 && at <= 22 && (!(index($0, "    │") == 1 || index($0, "    ├") == 1) || !(ends($0, "│") || ends($0, "┤")))) \
        problem("line " NR ": not a line of the box: " $0)
      if (at == 23 && $0 != bottom) problem("line " NR ": not the bottom border: " $0)
      if (at == 24 && $0 != ff) problem("line " NR ": not the form-feed line: " $0)
    }
    END {
      if (bad) exit 1
      want = (single ? 23 : 24 * count)
      if (NR != want) { print NR " lines, not " want; exit 1 }
    }
  ' "$file" >"$work/problem" || fail "$what: $(cat "$work/problem")"
}

# KESTRANE.TXT as the program writes it: CR LF line ends, code page 437,
# here compared line by line in UTF-8.
check_listing() {
  if [ ! -f "$2" ]; then
    fail "$1: no $2"
    return
  fi
  if LC_ALL=C grep -q "[^$cr]\$" "$2" || [ "$(tail -c 2 "$2" | od -An -tx1 | tr -d ' \n')" != 0d0a ]; then
    fail "$1: a line of $2 does not end with CR LF"
  fi
  iconv -f CP437 -t UTF-8 "$2" | LC_ALL=C sed "s/$cr\$//" >"$work/listing.utf8"
  check_sheets "$1" "$work/listing.utf8" 12
}

# Runs a block by sh, in the home directory, with the keys of a file listing
# (F, or the destination KEY, then bytes without end) on its standard input.
# Usage: run_block NAME [KEY]
run_block() {
  heading_before=$(heading)
  (cd "$HOME" && { printf '%s' "${2:-f}"; yes 2>/dev/null; } | sh -eu "$work/blocks/$1") >"$work/$1.out" 2>"$work/$1.err"
  block_status=$?
  heading_after=$(heading)
  [ "$block_status" -eq 0 ] || fail "$1: sh ended with status $block_status: $(cat "$work/$1.err")"
}

# The quick start: the board in ~/bbs/QUORVO.
demo_board "$HOME/bbs"
before=$(board_digest "$HOME/bbs")
run_block quick-start
listed_before=$heading_before
listed_after=$heading_after
check_listing quick-start "$HOME/bbs/KESTRANE.TXT"
[ "$(board_digest "$HOME/bbs")" = "$before" ] || fail "quick-start: the board's files changed"
[ "$(cat "$HOME/bbs/KESTRANE.CFG")" = "QUORVO$cr" ] || fail "quick-start: KESTRANE.CFG is not QUORVO, CR LF"

# The emulator's C: folder, named from inside it and by its Linux path.
demo_board "$HOME/dos/c"
run_block emulator
check_listing emulator "$HOME/dos/c/KESTRANE.TXT"
run_block emulator-absolute
check_listing emulator-absolute "$HOME/KESTRANE.TXT"
[ "$(cat "$HOME/KESTRANE.CFG")" = "$HOME/dos/c/QUORVO$cr" ] ||
  fail "emulator-absolute: KESTRANE.CFG does not name $HOME/dos/c/QUORVO"

# Reading the quick start's listing: all of it, then one user's sheet.
for name in read-utf8 one-sheet; do
  (cd "$HOME/bbs" && sh -eu "$work/blocks/$name" </dev/null) >"$work/$name.out" 2>"$work/$name.err" ||
    fail "$name: sh failed: $(cat "$work/$name.err")"
done
heading_before=$listed_before
heading_after=$listed_after
check_sheets read-utf8 "$work/read-utf8.out" 12
LC_ALL=C grep -q "$cr" "$work/read-utf8.out" && fail "read-utf8: the text still holds CRs"
check_sheets one-sheet "$work/one-sheet.out" 12 2 single
grep -q '^    │  Name: JOHN SMITH  ' "$work/one-sheet.out" || fail "one-sheet: not JOHN SMITH's sheet"

# The scripted listing, with its own keys, in the quick start's folder.
rm -f "$HOME/bbs/KESTRANE.TXT"
heading_before=$(heading)
(cd "$HOME/bbs" && sh -eu "$work/blocks/script" </dev/null) >"$work/script.out" 2>"$work/script.err" ||
  fail "script: sh failed: $(cat "$work/script.err")"
heading_after=$(heading)
check_listing script "$HOME/bbs/KESTRANE.TXT"
tail -n 1 "$HOME/bbs/kestrane.log" | grep -qxF ' Output to [S]creen, [P]rinter, [F]ile or [Esc]? f' ||
  fail "script: kestrane.log does not end with the prompt and the F taken"

# The stand-in lp, with P at the prompt, in the home directory, whose
# KESTRANE.CFG names the emulator's board: the job is the listing of the
# file destination (the demo board holds no byte 26, which the printer never
# gets).
rm -f "$HOME/printer.out"
run_block printer-stand-in p
if [ -f "$HOME/printer.out" ]; then
  check_listing printer-stand-in "$HOME/printer.out"
else
  fail "printer-stand-in: the stand-in lp kept no ~/printer.out"
fi

# kestrane-batch on the emulator's folder, and the UTF-8 copy read with less.
rm -f "$HOME/dos/c/KESTRANE.TXT"
heading_before=$(heading)
(cd "$HOME" && sh -eu "$work/blocks/batch" </dev/null) >"$work/batch.out" 2>"$work/batch.err" ||
  fail "batch: sh failed: $(cat "$work/batch.err")"
heading_after=$(heading)
[ -s "$work/batch.err" ] && fail "batch: kestrane-batch wrote to standard error: $(cat "$work/batch.err")"
check_listing batch "$HOME/dos/c/KESTRANE.TXT"
check_sheets batch "$work/batch.out" 12

# The cron line: its command, after the five time fields, run by sh with
# cron's environment, from this build installed under a staging root. The
# install path it names, /usr/local/bin, is that root's.
DESTDIR=$work/stage "$cmake" --install "$build" --prefix /usr/local >/dev/null ||
  fail "cron: cmake --install could not stage this build"
line=$(cat "$work/blocks/cron")
command=${line#* * * * * }
case $command in
  /usr/local/bin/*) staged=$work/stage$command ;;
  *) fail "cron: the cron line does not run a program from /usr/local/bin: $line"; staged=$command ;;
esac
printf 'yesterday\r\n' >"$HOME/dos/c/KESTRANE.TXT"
rm -f "$HOME/dos/c/KESTRANE-UTF8.TXT"
heading_before=$(heading)
(cd "$HOME" && env -i HOME="$HOME" LOGNAME=sysop SHELL=/bin/sh PATH=/usr/bin:/bin sh -c "$staged" </dev/null) \
  >"$work/cron.out" 2>&1
cron_status=$?
heading_after=$(heading)
[ "$cron_status" -eq 0 ] || fail "cron: the job ended with status $cron_status"
[ -s "$work/cron.out" ] && fail "cron: the job wrote (and cron would mail): $(cat "$work/cron.out")"
check_listing cron "$HOME/dos/c/KESTRANE.TXT"
if [ -f "$HOME/dos/c/KESTRANE-UTF8.TXT" ]; then
  check_sheets cron-utf8 "$HOME/dos/c/KESTRANE-UTF8.TXT" 12
else
  fail "cron: no KESTRANE-UTF8.TXT"
fi

[ "$failures" -eq 0 ] || exit 1
echo "the README's tested commands run as written"
