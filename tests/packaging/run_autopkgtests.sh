#!/bin/sh
# Runs the package's autopkgtests (debian/tests/control) against a .deb
# without installing it: the package is unpacked into a scratch root with
# dpkg-deb -x and each test runs from the source tree with that root's
# /usr/bin first on PATH, in a fresh AUTOPKGTEST_TMP. As under autopkgtest,
# a test passes when it exits with 0 and writes nothing on standard error.
# Tests that need more than the package itself (other Depends, or
# restrictions such as needs-root or isolation-machine) cannot run this way
# and fail. With an EMULATOR (a package of another architecture), the
# package's programs run under it (emulate_programs.sh).
# Usage: run_autopkgtests.sh DEB SOURCE_DIR [EMULATOR...]
set -eu
deb=$1
src=$(cd "$2" && pwd)
shift 2
control="$src/debian/tests/control"
package=$(dpkg-deb -f "$deb" Package)

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrane-autopkgtest.XXXXXX")
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"
[ $# -eq 0 ] || sh "$src/tests/packaging/emulate_programs.sh" "$work/root" "$@"

# One line per stanza: Tests|Depends|Restrictions, continuation lines joined.
# A Test-Command stanza is listed as the test "Test-Command", which fails.
awk '
  function flush() {
    if ("test-command" in v) v["tests"] = v["tests"] " Test-Command"
    if ("tests" in v)
      print v["tests"] "|" (("depends" in v) ? v["depends"] : "@") "|" v["restrictions"]
    split("", v); field = ""
  }
  /^#/ { next }
  /^[ \t]*$/ { flush(); next }
  /^[ \t]/ { v[field] = v[field] " " $0; next }
  { field = tolower(substr($0, 1, index($0, ":") - 1)); v[field] = substr($0, index($0, ":") + 1) }
  END { flush() }
' "$control" >"$work/stanzas"
[ -s "$work/stanzas" ] || { echo "FAIL: $control names no tests" >&2; exit 1; }

failures=0
count=0
while IFS='|' read -r tests depends restrictions; do
  depends=$(printf '%s' "$depends" | tr -d ' \t')
  restrictions=$(printf '%s' "$restrictions" | tr ',' ' ')
  for test in $(printf '%s' "$tests" | tr ',' ' '); do
    count=$((count + 1))
    if [ "$depends" != "@" ] && [ "$depends" != "$package" ]; then
      echo "FAIL: $test: Depends '$depends' needs more than $package installed" >&2
      failures=$((failures + 1)); continue
    fi
    if [ -n "$(printf '%s' "$restrictions" | tr -d ' \t')" ]; then
      echo "FAIL: $test: Restrictions '$restrictions' cannot be met in a scratch root" >&2
      failures=$((failures + 1)); continue
    fi
    if [ ! -x "$src/debian/tests/$test" ]; then
      echo "FAIL: $test: debian/tests/$test is not an executable file" >&2
      failures=$((failures + 1)); continue
    fi
    tmp="$work/tmp-$test"
    mkdir "$tmp"
    status=0
    (cd "$src" && PATH="$work/root/usr/bin:$PATH" AUTOPKGTEST_TMP="$tmp" \
       "debian/tests/$test") >"$work/$test.out" 2>"$work/$test.err" || status=$?
    if [ "$status" -ne 0 ] || [ -s "$work/$test.err" ]; then
      echo "FAIL: autopkgtest $test (exit status $status):" >&2
      cat "$work/$test.out" "$work/$test.err" >&2
      failures=$((failures + 1))
    else
      echo "autopkgtest $test: PASS ($(tail -n 1 "$work/$test.out"))"
    fi
  done
done <"$work/stanzas"
[ "$failures" -eq 0 ] || exit 1
echo "$count autopkgtest(s) passed against $(basename "$deb")"
