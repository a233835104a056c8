#!/bin/sh
# Runs the README's commands as they are written there: every fenced block
# after a line "<!-- tested: NAME -->" is taken out of README.md and run by
# sh, in a home directory of its own with a demo board from the board writer,
# and with the freshly built programs first on PATH. The cron line is run as
# cron would: its variable lines taken as cron takes them, each job's
# command alone, by sh, with cron's environment, from an install of this
# build staged with DESTDIR under /usr/local (make install) and under /usr
# (the Debian package); the crontabs of the kestrane-batch manual page too.
# What they leave behind is checked against the record sheet's layout, and
# the recipes that print the listing are run again on a listing whose texts
# hold every byte, where they must print no control byte but the line ends
# and form feeds.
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
for name in quick-start emulator emulator-absolute read-utf8 one-sheet windows-copy script printer-stand-in batch \
  cron cron-log; do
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

# The copy for Windows: a byte-order mark, then the sheets with CR LF.
(cd "$HOME/bbs" && sh -eu "$work/blocks/windows-copy" </dev/null) >"$work/windows-copy.out" 2>"$work/windows-copy.err" ||
  fail "windows-copy: sh failed: $(cat "$work/windows-copy.err")"
windows=$HOME/bbs/KESTRANE-WINDOWS.TXT
if [ -f "$windows" ]; then
  [ "$(head -c 3 "$windows" | od -An -tx1 | tr -d ' \n')" = efbbbf ] || fail "windows-copy: no byte-order mark"
  if LC_ALL=C grep -q "[^$cr]\$" "$windows" || [ "$(tail -c 2 "$windows" | od -An -tx1 | tr -d ' \n')" != 0d0a ]; then
    fail "windows-copy: a line does not end with CR LF"
  fi
  tail -c +4 "$windows" | LC_ALL=C sed "s/$cr\$//" >"$work/windows.lf"
  check_sheets windows-copy "$work/windows.lf" 12
else
  fail "windows-copy: no $windows"
fi

# The recipes that print the listing, on a listing whose texts hold every
# byte from 0 to 255: the demo board with sixteen of its names and cities
# (from the third user on, so JOHN SMITH keeps his) overwritten by sixteen
# bytes each and a '|' that keeps them from being trimmed.
bytes_home=$work/bytes-home
bytes=$bytes_home/dos/c
demo_board "$bytes"
printf 'QUORVO\r\n' >"$bytes/KESTRANE.CFG"
chunk=0
while [ "$chunk" -lt 16 ]; do
  field=$(((2 + chunk / 2) * 256 + (chunk % 2) * 47))  # the name at 0, the city at 47
  b=$((chunk * 16))
  text=
  while [ "$b" -lt $((chunk * 16 + 16)) ]; do
    text=$text$(printf '\\%03o' "$b")
    b=$((b + 1))
  done
  # shellcheck disable=SC2059 # the octal escapes are the format
  printf "$text|              " | dd of="$bytes/QUORVO/MWORK/USERS.DAT" bs=1 seek="$field" conv=notrunc 2>/dev/null
  chunk=$((chunk + 1))
done
heading_before=$(heading)
(cd "$bytes" && { printf f; yes 2>/dev/null; } | kestrane >/dev/null) || fail "every byte: the listing failed"
heading_after=$(heading)
LC_ALL=C grep -q "$(printf '\033')" "$bytes/KESTRANE.TXT" || fail "every byte: the listing holds no ESC"

# Fails unless FILE holds no control byte but LF and FF (and CR, with "cr").
control_free() {
  allowed='\n\f'
  [ "${3:-}" = cr ] && allowed='\n\f\r'
  if LC_ALL=C tr -d "$allowed" <"$2" | od -An -v -tu1 |
    awk '{ for (i = 1; i <= NF; i++) if ($i < 32 || $i == 127) { print $i; exit 1 } }' >"$work/control"; then
    :
  else
    fail "$1: prints the control byte $(cat "$work/control")"
  fi
}
for name in read-utf8 one-sheet; do
  (cd "$bytes" && sh -eu "$work/blocks/$name" </dev/null) >"$work/$name-bytes.out" 2>"$work/$name.err" ||
    fail "$name on every byte: sh failed: $(cat "$work/$name.err")"
  control_free "$name on every byte" "$work/$name-bytes.out"
done
check_sheets "read-utf8 on every byte" "$work/read-utf8-bytes.out" 12
check_sheets "one-sheet on every byte" "$work/one-sheet-bytes.out" 12 2 single
(cd "$bytes" && sh -eu "$work/blocks/windows-copy" </dev/null) 2>"$work/windows-copy.err" ||
  fail "windows-copy on every byte: sh failed: $(cat "$work/windows-copy.err")"
tail -c +4 "$bytes/KESTRANE-WINDOWS.TXT" >"$work/windows-bytes.out"
control_free "windows-copy on every byte" "$work/windows-bytes.out" cr
(cd "$bytes_home" && HOME=$bytes_home sh -eu "$work/blocks/batch" </dev/null) >"$work/batch-bytes.out" \
  2>"$work/batch.err" || fail "batch on every byte: sh failed: $(cat "$work/batch.err")"
control_free "batch on every byte" "$work/batch-bytes.out"
check_sheets "batch on every byte" "$work/batch-bytes.out" 12

# Crontabs, run as cron runs them, from this build installed under a
# staging root. A line NAME=VALUE sets a variable for the jobs below it, its
# value taken as written; a job is its command after the five time fields,
# run by sh with cron's environment (HOME, LOGNAME, SHELL and PATH, by
# default /usr/bin:/bin). Each directory of PATH, and a command named by its
# absolute path, is taken inside the staging root; the system's /usr/bin and
# /bin follow, for the tools the jobs use.
# Usage: run_crontab WHAT FILE ROOT   (the jobs' output in $work/cron.out)
run_crontab() {
  cron_path=/usr/bin:/bin
  : >"$work/cron.out"
  cron_status=0
  while IFS= read -r line || [ -n "$line" ]; do
    case $line in
      '' | '#'*) continue ;;
      PATH=* | 'PATH '*=*)
        cron_path=${line#*=}
        cron_path=${cron_path# }
        continue
        ;;
      [A-Za-z_]*=*) continue ;;
    esac
    command=$(printf '%s\n' "$line" | sed 's/^[^ ]* [^ ]* [^ ]* [^ ]* [^ ]* //')
    case $command in /*) command=$3$command ;; esac
    staged_path=
    rest=$cron_path:
    while [ -n "$rest" ]; do
      entry=${rest%%:*}
      rest=${rest#*:}
      staged_path=$staged_path$3$entry:
    done
    staged_path=${staged_path}/usr/bin:/bin
    program=$(PATH=$staged_path command -v "${command%% *}") || program=
    case $program in
      "$3"/*) ;;
      *) fail "$1: the job does not run a program of the install under $3: $line" ;;
    esac
    (cd "$HOME" && env -i HOME="$HOME" LOGNAME=sysop SHELL=/bin/sh PATH="$staged_path" sh -c "$command" </dev/null) \
      >>"$work/cron.out" 2>&1 || cron_status=$?
  done <"$2"
}

# The kestrane-batch manual page's crontabs: its example blocks that hold a
# cron job, with the page's escapes taken out.
man_page=$(dirname "$readme")/doc/kestrane-batch.1
awk -v out="$work/blocks" '
  /^\.EX$/ { inside = 1; text = ""; next }
  /^\.EE$/ { inside = 0; if (text ~ /(^|\n)[0-9*]+ [0-9*]+ [0-9*]+ [0-9*]+ [0-9*]+ /) { n++; printf "%s", text > (out "/man-cron-" n) }; next }
  inside { gsub(/\\-/, "-"); gsub(/\\\(ti/, "~"); gsub(/\\\(aq/, "\047"); gsub(/\\e/, "\\"); text = text $0 "\n" }
' "$man_page"
ls "$work/blocks"/man-cron-* >/dev/null 2>&1 || fail "$man_page shows no crontab"

# Each crontab from both installs: the last listing (yesterday's, not
# complete) replaced, the UTF-8 copy made, nothing written that cron would
# mail.
for install in /usr/local /usr; do
  root=$work/stage$(printf %s "$install" | tr / -)
  DESTDIR=$root "$cmake" --install "$build" --prefix "$install" >/dev/null ||
    fail "cron: cmake --install could not stage this build under $install"
  for crontab in "$work/blocks/cron" "$work/blocks/cron-log" "$work/blocks"/man-cron-*; do
    what="${crontab##*/} from $install"
    printf 'yesterday\r\n' >"$HOME/dos/c/KESTRANE.TXT"
    rm -f "$HOME/dos/c/KESTRANE-UTF8.TXT" "$HOME/kestrane-cron.log"
    heading_before=$(heading)
    run_crontab "$what" "$crontab" "$root"
    heading_after=$(heading)
    [ "$cron_status" -eq 0 ] || fail "$what: the job ended with status $cron_status"
    [ -s "$work/cron.out" ] && fail "$what: the job wrote (and cron would mail): $(cat "$work/cron.out")"
    [ -s "$HOME/kestrane-cron.log" ] && fail "$what: a complete listing logged: $(cat "$HOME/kestrane-cron.log")"
    check_listing "$what" "$HOME/dos/c/KESTRANE.TXT"
    if [ -f "$HOME/dos/c/KESTRANE-UTF8.TXT" ]; then
      check_sheets "$what, KESTRANE-UTF8.TXT" "$HOME/dos/c/KESTRANE-UTF8.TXT" 12
    else
      fail "$what: no KESTRANE-UTF8.TXT"
    fi
  done

  # A night that fails: the board's folder is gone. The failure goes, dated,
  # into the log the recipe names; the listing of the night before is kept.
  cp "$HOME/dos/c/KESTRANE.TXT" "$work/last-night"
  mv "$HOME/dos/c/QUORVO" "$HOME/dos/c/GONE"
  run_crontab "cron-log from $install, failing" "$work/blocks/cron-log" "$root"
  mv "$HOME/dos/c/GONE" "$HOME/dos/c/QUORVO"
  [ "$cron_status" -ne 0 ] || fail "cron-log from $install: a failed night ended with status 0"
  [ -s "$work/cron.out" ] && fail "cron-log from $install: a failed night wrote: $(cat "$work/cron.out")"
  if ! grep -q "^$(date +%Y-%m-%d) [0-9][0-9]:[0-9][0-9]:[0-9][0-9] kestrane-batch: Error 76 in line 70 \.\$" \
    "$HOME/kestrane-cron.log" 2>/dev/null; then
    fail "cron-log from $install: the log holds no dated message: $(cat "$HOME/kestrane-cron.log" 2>&1)"
  fi
  cmp -s "$work/last-night" "$HOME/dos/c/KESTRANE.OLD" ||
    fail "cron-log from $install: KESTRANE.OLD is not the night before's listing"
done

[ "$failures" -eq 0 ] || exit 1
echo "the README's tested commands run as written"
