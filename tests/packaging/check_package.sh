#!/bin/sh
# The package test: builds the Debian package as `make package` does, twice,
# and checks what a Debian developer would check before accepting it:
#   - lintian --pedantic (with info and experimental tags) on the source and
#     binary packages: nothing, or only the tags debian/ overrides with a
#     reason;
#   - the package's files, modes and control fields, and the manual page in
#     it (compressed without a name or a time stamp);
#   - hardening-check on every program in it: PIE, stack protector,
#     fortify, relro and bindnow (Debian 12's hardening=+all);
#   - blhc on the build log: every compile and link line carries the flags;
#   - reproducibility: a second build, later, in another directory, with
#     another umask, time zone and locale, gives byte-identical .debs;
#   - the autopkgtests, against the package unpacked into a scratch root;
#   - with KESTRANE_BENCH_PROGRAM naming the program `make bench` measures,
#     that it is the package's program: stripped alike, the same bytes.
# With ARCH (arm64, armhf) the package is cross-built for it, and its
# programs run under qemu-user (tests/packaging/emulate_programs.sh).
# Usage: check_package.sh DIR [JOBS [ARCH]]     (everything is written under DIR)
set -eu
dir=$1
jobs=${2:-$(nproc)}
top=$(cd "$(dirname "$0")/../.." && pwd)
build="$top/scripts/build-package.sh"
version=$(sed -n '1s/^kestrane (\([^)]*\)).*/\1/p' "$top/debian/changelog")
arch=${3:-$(dpkg --print-architecture)}
triplet=$(dpkg-architecture -a"$arch" -qDEB_HOST_GNU_TYPE 2>/dev/null)
# How a program of the package runs here: as it is, or under emulation, with
# the architecture's own libraries installed beside this machine's
# (scripts/ensure-cross-packages.sh), not with -L: under -L qemu sends the
# program's absolute look-ups into the sysroot, and the helper process the
# program forks for calls on shares hangs there.
emulator=
if [ "$arch" != "$(dpkg --print-architecture)" ]; then
  case $arch in
    arm64) emulator="qemu-aarch64-static" ;;
    armhf) emulator="qemu-arm-static" ;;
    *) echo "check_package.sh: no emulator for $arch" >&2; exit 2 ;;
  esac
fi
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

rm -rf "$dir"
mkdir -p "$dir/first" "$dir/second/elsewhere" "$dir/unpacked"
dir=$(cd "$dir" && pwd)
first="$dir/first"
second="$dir/second/elsewhere"

# The first build makes the source package as well, for lintian.
"$build" "$first" "$jobs" full "$arch"
deb="$first/kestrane_${version}_${arch}.deb"
dbgsym="$first/kestrane-dbgsym_${version}_${arch}.deb"
for f in "$deb" "$dbgsym" "$first/kestrane_${version}.dsc"; do
  [ -f "$f" ] || { echo "FAIL: the build made no $(basename "$f"):" >&2; ls "$first" >&2; exit 1; }
done

# lintian: every tag at every level, overridden ones aside, is a finding.
if ! lintian --pedantic --display-info --display-experimental \
       --fail-on error,warning,info,pedantic,experimental \
       "$first/kestrane_${version}_${arch}.changes" >"$dir/lintian.out" 2>"$dir/lintian.err"; then
  fail "lintian reports:"
  cat "$dir/lintian.out" "$dir/lintian.err" >&2
elif [ -s "$dir/lintian.out" ]; then
  fail "lintian reports:"
  cat "$dir/lintian.out" >&2
fi

# The package holds what `cmake --install` installed (dh_auto_install's
# manifest), the changelog and the lintian overrides, nothing more and
# nothing less; among them
# these files, owned by root, with these modes.
root="$dir/unpacked"
dpkg-deb -x "$deb" "$root"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $1, $2, $6 }' | sort >"$dir/files"
for line in '-rwxr-xr-x root/root ./usr/bin/kestrane' \
            '-rwxr-xr-x root/root ./usr/bin/kestrane-batch' \
            '-rwxr-xr-x root/root ./usr/bin/kestrane-utf8' \
            '-rw-r--r-- root/root ./usr/share/man/man1/kestrane-utf8.1.gz' \
            '-rw-r--r-- root/root ./usr/share/man/man1/kestrane-batch.1.gz' \
            '-rw-r--r-- root/root ./usr/share/man/man1/kestrane.1.gz' \
            '-rw-r--r-- root/root ./usr/share/doc/kestrane/copyright' \
            '-rw-r--r-- root/root ./usr/share/doc/kestrane/changelog.gz' \
            '-rw-r--r-- root/root ./usr/share/doc/kestrane/README.md.gz'; do
  grep -Fqx -- "$line" "$dir/files" || fail "the package lacks '$line'"
done
manifest="$first/kestrane-$version/obj-$triplet/install_manifest.txt"
if [ -f "$manifest" ]; then
  # dh_compress may gzip a document that was installed plain: names are
  # compared without a .gz ending.
  { awk '{ print "." $0 }' "$manifest"
    echo ./usr/share/doc/kestrane/changelog.gz
    echo ./usr/share/lintian/overrides/kestrane; } | sed 's/\.gz$//' | sort -u >"$dir/installed"
  awk '{ print $3 }' "$dir/files" | sed 's/\.gz$//' | sort >"$dir/packaged"
  if ! cmp -s "$dir/installed" "$dir/packaged"; then
    fail "the package's files are not those cmake --install installed, changelog.gz and the overrides (- expected, + packaged):"
    diff -u "$dir/installed" "$dir/packaged" >&2 || true
  fi
else
  fail "no install manifest $manifest"
fi

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
expect_field() {
  value=$(field "$1")
  [ "$value" = "$2" ] || fail "$1 is '$value', not '$2'"
}
expect_field Package kestrane
expect_field Version "$version"
expect_field Architecture "$arch"
expect_field Section utils
expect_field Priority optional
expect_field Suggests 'cups-client, cups'
field Maintainer | grep -Eqx '[^<>]+ <[^<>@ ]+@[^<>@ ]+>' ||
  fail "Maintainer '$(field Maintainer)' is not 'Name <address>'"
description=$(field Description)
[ -n "$(printf '%s\n' "$description" | head -n 1)" ] || fail "Description has no summary line"
[ "$(printf '%s\n' "$description" | wc -l)" -ge 3 ] || fail "Description has no long description"
depends=$(field Depends)
names=$(printf '%s\n' "$depends" | tr ',|' '\n\n' | sed 's/^ *//; s/[ (].*//')
for library in libc6 libstdc++6; do
  printf '%s\n' "$names" | grep -Fqx "$library" || fail "Depends '$depends' lacks $library"
done
dpkg-deb -f "$dbgsym" Depends | grep -q "^kestrane (= $version)" ||
  fail "kestrane-dbgsym does not depend on kestrane (= $version)"

# The manual page inside: the page itself, compressed without a name or a
# time stamp.
packed="$root/usr/share/man/man1/kestrane.1.gz"
if [ -f "$packed" ]; then
  gzip -dc "$packed" | cmp -s - "$top/doc/kestrane.1" || fail "kestrane.1.gz is not the manual page"
  header=$(od -An -tx1 -j3 -N5 "$packed" | tr -d ' \n')
  [ "$header" = 0000000000 ] || fail "kestrane.1.gz keeps a name or a time stamp (header bytes 3-7: $header)"
fi

# The packaged program runs: in a directory without KESTRANE.CFG it shows its
# banner and the one message, and exits with status 0. (A copy of the
# package, whose programs run under emulation for another architecture.)
mkdir "$dir/run" "$dir/runnable"
dpkg-deb -x "$deb" "$dir/runnable"
# shellcheck disable=SC2086 # the emulator's words
[ -z "$emulator" ] || sh "$top/tests/packaging/emulate_programs.sh" "$dir/runnable" $emulator
if (cd "$dir/run" && printf '\033' | "$dir/runnable/usr/bin/kestrane" >"$dir/screen" 2>&1); then
  grep -q '^KESTRANE.CFG not found\.$' "$dir/screen" ||
    fail "the packaged kestrane did not say 'KESTRANE.CFG not found.'"
else
  fail "the packaged kestrane exited with status $?"
fi

# The packaged batch companion runs the packaged program beside it, under
# cron's PATH, and turns its message into a failing status.
if (cd "$dir/run" && env -i PATH=/usr/bin:/bin "$dir/runnable/usr/bin/kestrane-batch" \
      >"$dir/batch.out" 2>"$dir/batch.err"); then
  fail "the packaged kestrane-batch succeeded without a KESTRANE.CFG"
else
  batch_status=$?
  [ "$batch_status" -eq 1 ] || fail "the packaged kestrane-batch exited with status $batch_status, not 1"
  grep -q '^[0-9]\{4\}-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9] kestrane-batch: KESTRANE.CFG not found\.$' \
    "$dir/batch.err" ||
    fail "the packaged kestrane-batch did not report 'KESTRANE.CFG not found.', dated, on standard error"
fi

# The packaged converter shows a user's ESC as its glyph, and keeps the
# line end as LF.
converted=$(printf 'a\033[2J\r\n' | "$dir/runnable/usr/bin/kestrane-utf8" | od -An -tx1 | tr -d ' \n')
[ "$converted" = 61e286905b324a0a ] || fail "the packaged kestrane-utf8 gave the bytes $converted for 'a ESC [2J CR LF'"

# hardening-check on every ELF program. Fortify may also read "no, only
# unprotected functions found!": the compiler saw no buffer size to check in
# any call (blhc below shows -D_FORTIFY_SOURCE=2 on every compile line, and
# debian/kestrane.lintian-overrides says so). Stack clash protection and
# control flow protection are not among Debian 12's hardening flags.
find "$root" -type f -perm -u+x | while IFS= read -r program; do
  if head -c 4 "$program" | grep -q 'ELF'; then echo "$program"; fi
done >"$dir/programs"
[ -s "$dir/programs" ] || fail "the package holds no program"
while IFS= read -r program; do
  report=$(hardening-check "$program" || true)
  for feature in 'Position Independent Executable' 'Stack protected' \
                 'Read-only relocations' 'Immediate binding'; do
    printf '%s\n' "$report" | grep -Fqx " $feature: yes" ||
      fail "hardening-check ${program#"$root"}: $(printf '%s\n' "$report" | grep -F " $feature:")"
  done
  fortify=$(printf '%s\n' "$report" | sed -n 's/^ Fortify Source functions: //p')
  case $fortify in
    yes*) ;;
    'no, only unprotected functions found!')
      grep -q '^hardening-no-fortify-functions \['"${program#"$root"/}"'\]' \
        "$top/debian/kestrane.lintian-overrides" ||
        fail "hardening-check ${program#"$root"}: Fortify: $fortify, and no lintian override says why" ;;
    *) fail "hardening-check ${program#"$root"}: Fortify Source functions: $fortify" ;;
  esac
done <"$dir/programs"

# blhc: every compile line with CPPFLAGS, CXXFLAGS and every link line with
# LDFLAGS, bindnow included (PIE is GCC's default on Debian, not a flag).
log="$first/kestrane_${version}_${arch}.build"
grep -q -- '-D_FORTIFY_SOURCE=2' "$log" || fail "the build log shows no -D_FORTIFY_SOURCE=2"
if ! blhc --debian --bindnow --line-numbers "$log" >"$dir/blhc.out" 2>&1; then
  fail "blhc on the build log:"
  cat "$dir/blhc.out" >&2
fi

# Reproducibility: the second build, in another directory, later (every
# date comes from debian/changelog), with another umask, time zone and
# locale. The .debs must be the same bytes.
(umask 0002 && TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 "$build" "$second" "$jobs" binary "$arch")
for f in "kestrane_${version}_${arch}.deb" "kestrane-dbgsym_${version}_${arch}.deb"; do
  if ! cmp -s "$first/$f" "$second/$f"; then
    fail "$f differs between two builds of the same tree:"
    if command -v diffoscope >/dev/null; then
      diffoscope "$first/$f" "$second/$f" >&2 || true
    else
      for d in "$first" "$second"; do
        echo "$d/$f:" >&2; dpkg-deb -c "$d/$f" >&2
      done
    fi
  fi
done

# The benchmark's figures are the package's: its program, built in a tree of
# its own with the flags it takes from debian/rules, is the packaged one once
# both lose what only the file differs in (symbols, debug information and the
# links to it, the build ID over them, the compiler's notes, which dh_strip
# removes).
if [ -n "${KESTRANE_BENCH_PROGRAM:-}" ]; then
  strip_alike() {
    objcopy --strip-all -R .note.gnu.build-id -R .gnu_debuglink -R .gnu_debugaltlink -R .comment "$1" "$2"
  }
  strip_alike "$root/usr/bin/kestrane" "$dir/packaged-code"
  strip_alike "$KESTRANE_BENCH_PROGRAM" "$dir/benchmarked-code"
  cmp -s "$dir/packaged-code" "$dir/benchmarked-code" ||
    fail "the program make bench measures ($KESTRANE_BENCH_PROGRAM) is not the package's"
fi

# The autopkgtests, against the unpacked package.
# shellcheck disable=SC2086 # the emulator's words
sh "$top/tests/packaging/run_autopkgtests.sh" "$deb" "$top" $emulator || fail "the autopkgtests"

[ "$failures" -eq 0 ] || { echo "$failures package check(s) failed" >&2; exit 1; }
echo "kestrane_${version}_${arch}.deb: lintian clean, hardened, reproducible, autopkgtests pass"
