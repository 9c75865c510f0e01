#!/bin/sh
# Writes the golden transcript of tools/play/determinism.input
# (tests/main/data/determinism.txt), which the main tests compare every run
# with. Run it after a change of the game's behaviour that moves the
# transcript on purpose, read the difference, and commit it with the change.
#
#   tools/play/regenerate.sh [--check] [--data FOLDER] [BUILD...]
#
# Each BUILD folder (build/release by default) must hold the game
# (src/main/game) and, unless --data names one for all, its data folder
# (gamedata): ./dev.sh run builds build/release, ./dev.sh test build/test.
# The golden file is the first build's transcript; every further build must
# write the same one, byte for byte, or nothing is written (name
# build/release and build/test to check that the optimised build and the
# sanitised one agree). With --check nothing is written: every build's
# transcript must equal the golden file (.ci/run checks the Release build
# so).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
golden=$here/../../tests/main/data/determinism.txt
check=
data=
while [ $# -gt 0 ]; do
  case $1 in
    --check) check=1; shift ;;
    --data) data=$2; shift 2 ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || set -- build/release
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
n=0
for build in "$@"; do
  n=$((n + 1))
  # No sound device wanted; the sanitised build's leak check is the tests'.
  ALSOFT_DRIVERS=null ASAN_OPTIONS=detect_leaks=0 "$build/src/main/game" --headless \
    --data "${data:-$build/gamedata}" --input "$here/determinism.input" \
    --transcript "$scratch/$n.txt" --user-folder "$scratch/user$n" 2>"$scratch/$n.log" || {
    cat "$scratch/$n.log" >&2
    echo "regenerate: the run of $build failed" >&2
    exit 1
  }
  reference=$scratch/1.txt
  against=$1
  if [ -n "$check" ]; then
    reference=$golden
    against="the golden file"
  fi
  if ! cmp -s "$reference" "$scratch/$n.txt"; then
    echo "regenerate: $build writes another transcript than $against:" >&2
    diff "$reference" "$scratch/$n.txt" | head -20 >&2
    exit 1
  fi
  grep -e "frames after the first" -e "the floor:" "$scratch/$n.log" | sed "s|^game:|$build:|"
done
if [ -n "$check" ]; then
  echo "the golden transcript holds for $*"
else
  cp "$scratch/1.txt" "$golden"
  echo "wrote $golden ($(wc -l <"$golden") lines, from $*)"
fi
