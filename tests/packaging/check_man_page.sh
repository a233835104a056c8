#!/bin/sh
# Checks a manual page: groff renders it without a single warning, its title
# line names the page and the program's version, and it has the usual
# sections (those of kestrane.1 unless others are named).
# Usage: check_man_page.sh PAGE VERSION [SECTION...]
set -u
page=$1
version=$2
shift 2
[ $# -gt 0 ] || set -- NAME SYNOPSIS DESCRIPTION CONFIGURATION KEYS FILES PRINTER DIAGNOSTICS \
                       '"EXIT STATUS"' ENVIRONMENT EXAMPLES
# The title is the page's name in upper case: KESTRANE for kestrane.1.
title=$(basename "$page" .1 | tr '[:lower:]' '[:upper:]')
status=0

if ! out=$(groff -man -ww -z "$page" 2>&1) || [ -n "$out" ]; then
  echo "groff -man -ww -z $page reports:" >&2
  printf '%s\n' "$out" >&2
  status=1
fi

if ! grep -q "^\.TH $title 1 [^ ]* \"kestrane $version\" " "$page"; then
  echo "the .TH line of $page does not name $title and kestrane $version:" >&2
  grep '^\.TH' "$page" >&2
  status=1
fi

for section in "$@"; do
  if ! grep -qx "\.SH $section" "$page"; then
    echo "$page has no section $section" >&2
    status=1
  fi
done
exit $status
