#!/bin/sh
# Checks the manual page: groff renders it without a single warning, its
# title line names the program's version, and it has the usual sections.
# Usage: check_man_page.sh PAGE VERSION
set -u
page=$1
version=$2
status=0

if ! out=$(groff -man -ww -z "$page" 2>&1) || [ -n "$out" ]; then
  echo "groff -man -ww -z $page reports:" >&2
  printf '%s\n' "$out" >&2
  status=1
fi

if ! grep -q "^\.TH KESTRANE 1 [^ ]* \"kestrane $version\" " "$page"; then
  echo "the .TH line of $page does not name kestrane $version:" >&2
  grep '^\.TH' "$page" >&2
  status=1
fi

for section in NAME SYNOPSIS DESCRIPTION CONFIGURATION KEYS FILES PRINTER DIAGNOSTICS \
               '"EXIT STATUS"' ENVIRONMENT EXAMPLES; do
  if ! grep -qx "\.SH $section" "$page"; then
    echo "$page has no section $section" >&2
    status=1
  fi
done
exit $status
