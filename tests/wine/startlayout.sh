#!/usr/bin/env bash
# tools/wine starts Wine with the address space laid out the same at every start, never at random:
# a Wine without its preloader loses about one start in eight thousand to a random layout (see
# tools/wine). The test puts a stand-in for wine first on PATH that shows the personality it was
# started with, and a prefix that counts as made.
set -euo pipefail
tool=$1
if ! setarch "$(uname -m)" -R true 2>/dev/null; then
  echo "this system refuses a fixed layout of the addresses"
  exit 77
fi
box=$(mktemp -d)
trap 'rm -rf "$box"' EXIT
mkdir "$box/bin" "$box/prefix"
: >"$box/prefix/system.reg"
printf '#!/bin/sh\nexec cat /proc/self/personality\n' >"$box/bin/wine"
chmod +x "$box/bin/wine"
got=$(PATH="$box/bin:$PATH" WINEPREFIX="$box/prefix" "$tool" prog.exe)
# ADDR_NO_RANDOMIZE
if ((0x$got & 0x0040000)); then exit 0; fi
echo "Wine was started with the addresses at random (personality $got)"
exit 1
