#!/bin/sh
# Makes the programs of a package unpacked for another architecture runnable
# here: each ELF program in ROOT/usr/bin moves to NAME.elf beside it, and a
# script in its place runs it under EMULATOR (qemu-user with -L naming the
# cross libraries), so that what runs it by name or by path (the batch
# companion, the autopkgtests) runs the emulated program.
# Usage: emulate_programs.sh ROOT EMULATOR...
set -eu
root=$1
shift
for program in "$root"/usr/bin/*; do
  if [ ! -f "$program" ] || ! head -c 4 "$program" | grep -q ELF; then continue; fi
  mv "$program" "$program.elf"
  {
    echo '#!/bin/sh'
    printf 'exec'
    for word in "$@" "$program.elf"; do printf " '%s'" "$word"; done
    echo ' "$@"'
  } >"$program"
  chmod 755 "$program"
done
