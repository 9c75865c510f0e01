#!/bin/sh
# Writes floorsim's golden transcripts (tests/tools/data/floorsim/CHAPTER_SEED.txt)
# for the floors the tools tests play: floor 2 of the two chapters of
# tools/floorsim/chapters.hxx on seeds 0, 1 and 7, 900 ticks each. The tests
# fail when a transcript drifts; run this after a change to the slab kit, the
# missions or the floor's play that alters one on purpose, and read the
# difference before committing.
#
#   tools/floorsim/regenerate.sh BUILD/tools/floorsim/floorsim BUILD/gamedata
set -eu
floorsim=$1
data=$2
here=$(dirname "$0")
out=$here/../../tests/tools/data/floorsim
for chapter in sim_easy sim_hard; do
  for seed in 0 1 7; do
    "$floorsim" --data "$data" --db "$here/chapters.hxx" --chapter $chapter --floor 2 --seed $seed \
      --ticks 900 > "$out/${chapter}_$seed.txt"
  done
done
