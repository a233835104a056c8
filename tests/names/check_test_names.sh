#!/bin/sh
# Checks that every parameterised test has a name generator: without one,
# GoogleTest names each case by its index (Suite/Test/0), which says nothing
# about the case and changes when a case is added in front of it.
# Usage: check_test_names.sh TEST_EXECUTABLE...
set -u
status=0
for program in "$@"; do
  if ! list=$("$program" --gtest_list_tests); then
    echo "$program --gtest_list_tests failed" >&2
    status=1
    continue
  fi
  unnamed=$(printf '%s\n' "$list" | awk '
    /^[^ ]/ { suite = $1 }
    /^  / && $1 ~ /\/[0-9]+$/ { print "  " suite $1 }')
  if [ -n "$unnamed" ]; then
    echo "${program##*/}: parameterised tests named by their index (give them a name generator):" >&2
    printf '%s\n' "$unnamed" >&2
    status=1
  fi
done
exit $status
