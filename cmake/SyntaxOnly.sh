#!/bin/sh
# A compiler launcher that only checks: it runs the compile command it is
# given (with the launcher before it, if any) with -fsyntax-only, then leaves
# an empty object file where the command names one, so the build sees the
# file compiled and recompiles it only when it or what it includes changes.
set -e
"$@" -fsyntax-only
out=
previous=
for arg in "$@"; do
  if [ "$previous" = "-o" ]; then out=$arg; fi
  previous=$arg
done
if [ -n "$out" ]; then : > "$out"; fi
