#!/bin/sh
# Writes the golden transcript of every flowrun fixture of the game's flow
# tests beside it (FIXTURE.hxx gives FIXTURE.txt). The game tests fail when
# flowrun's output drifts from these files; run this after a change that
# alters a transcript on purpose, and read the difference before committing.
#
#   tools/flowrun/regenerate.sh BUILD/tools/flowrun/flowrun
set -eu
flowrun=$1
fixtures=$(dirname "$0")/../../tests/game/flow/data/flowrun
for fixture in "$fixtures"/*.hxx; do
  "$flowrun" "$fixture" > "${fixture%.hxx}.txt"
done
