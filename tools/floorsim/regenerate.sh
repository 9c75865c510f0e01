#!/bin/sh
# Writes floorsim's golden transcripts (tests/tools/data/floorsim/CHAPTER_SEED.txt)
# for the floors the tools tests play: floor 2 (the last) of the game's two
# chapters on seeds 0, 1 and 7, 900 ticks each; and the
# golden frame (golden_frame.png): floor 2 of chapter_1 on seed 0 drawn after
# 360 ticks. The tests fail when a transcript or the frame drifts; run this
# after a change to the slab kit, the missions, the floor's play or its
# drawing that alters one on purpose, and read the difference (look at the
# frame) before committing.
#
#   tools/floorsim/regenerate.sh BUILD/tools/floorsim/floorsim BUILD/gamedata
set -eu
floorsim=$1
data=$2
here=$(dirname "$0")
out=$here/../../tests/tools/data/floorsim
for chapter in chapter_1 chapter_2; do
  for seed in 0 1 7; do
    "$floorsim" --data "$data" --chapter $chapter --floor 2 --seed $seed \
      --ticks 900 > "$out/${chapter}_$seed.txt"
  done
done
# The golden frame the tools tests draw again (1024 x 768, headless on Mesa).
"$floorsim" --data "$data" --chapter chapter_1 --floor 2 --seed 0 --ticks 360 \
  --png "$out/golden_frame.png" > /dev/null
