#!/bin/sh
# Writes the golden files the main tests compare every run with: the
# transcript of tools/play/determinism.input (tests/main/data/determinism.txt),
# the tour's, tools/play/tour.input played with the fixtures
# (tests/main/data/tour.txt), with the tour's eight snapshot frames
# (tests/main/data/tour/tick_NNNNN.png), and the fight's,
# tools/play/fight.input (tests/main/data/fight.txt), with its six
# snapshot frames (tests/main/data/fight/tick_NNNNN.png); the in-game
# pages' sheet, tools/play/ingame.input (tests/main/data/ingame.txt), with
# its frames (tests/main/data/ingame/tick_NNNNN.png); and the front end's
# sheet, tools/play/screens.input played with the tour's fixtures
# (tests/main/data/screens.txt), with its frames
# (tests/main/data/screens/tick_NNNNN.png); and the keyboard's floor,
# tools/play/keyboard.input (tests/main/data/keyboard.txt). Run it after a
# change of the game's behaviour that moves them on purpose, read the
# difference (look at every frame), and commit it with the change.
#
#   tools/play/regenerate.sh [--check] [--data FOLDER] [BUILD...]
#
# Each BUILD folder (build/release by default) must hold the game
# (src/main/game) and, unless --data names one for all, its data folder
# (gamedata): ./dev.sh run builds build/release, ./dev.sh test build/test.
# The golden files are the first build's; every further build must write
# the same transcripts, byte for byte, or nothing is written (name
# build/release and build/test to check that the optimised build and the
# sanitised one agree). With --check nothing is written: every build's
# transcripts must equal the golden ones and its tour's, fight's and
# sheets' frames the golden frames within 2 levels a channel on 99.9% of
# the pixels (.ci/run checks the Release build so).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$here/../..
golden=$root/tests/main/data/determinism.txt
tour_golden=$root/tests/main/data/tour.txt
tour_frames=$root/tests/main/data/tour
fight_golden=$root/tests/main/data/fight.txt
fight_frames=$root/tests/main/data/fight
# The tour's last tick: its script is done on this frame (tools/play/README.md).
tour_ticks=1766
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

# play BUILD NAME ARGS...: one headless run from an empty user folder; its
# transcript is $scratch/NAME.txt.
play() {
  build=$1
  name=$2
  shift 2
  # No sound device wanted; the sanitised build's leak check is the tests'.
  ALSOFT_DRIVERS=null ASAN_OPTIONS=detect_leaks=0 "$build/src/main/game" --headless \
    --data "${data:-$build/gamedata}" --transcript "$scratch/$name.txt" --user-folder "$scratch/user-$name" \
    "$@" 2>"$scratch/$name.log" || {
    cat "$scratch/$name.log" >&2
    echo "regenerate: the run of $build ($name) failed" >&2
    exit 1
  }
  grep -e "frames after the first" -e "the floor:" "$scratch/$name.log" | sed "s|^game:|$build ($name):|"
}

# same REFERENCE NAME BUILD AGAINST: the run's transcript equals REFERENCE.
same() {
  if ! cmp -s "$1" "$scratch/$2.txt"; then
    echo "regenerate: $3 writes another transcript than $4:" >&2
    diff "$1" "$scratch/$2.txt" | head -20 >&2
    exit 1
  fi
}

# same_frames FOLDER NAME BUILD: every golden frame in FOLDER has its
# counterpart in the run's, within the tolerance.
same_frames() {
  for frame in "$1"/tick_*.png; do
    words=$(/usr/bin/python3 "$root/tests/tools/viewer/data/compare_frames.py" "$frame" \
      "$scratch/frames-$2/$(basename "$frame")" 2>&1 || true)
    within=$(echo "$words" | sed -n 's/^within2 //p')
    if [ -z "$within" ] || awk -v w="$within" 'BEGIN { exit !(w < 0.999) }'; then
      echo "regenerate: $3 draws another $(basename "$frame") than the golden frame: $words" >&2
      exit 1
    fi
  done
}

# The in-game pages' sheet, tools/play/ingame.input (tests/main/data/ingame.txt,
# with its snapshot frames in tests/main/data/ingame/): played on each build
# and checked, or written with the others at the end.
ingame_golden=$root/tests/main/data/ingame.txt
ingame_frames=$root/tests/main/data/ingame
n=0
for build in "$@"; do
  n=$((n + 1))
  play "$build" "ingame-$n" --input "$here/ingame.input" --frames-dir "$scratch/frames-ingame-$n"
  if [ -n "$check" ]; then
    same "$ingame_golden" "ingame-$n" "$build" "the golden in-game sheet"
    same_frames "$ingame_frames" "ingame-$n" "$build"
  else
    same "$scratch/ingame-1.txt" "ingame-$n" "$build" "$1"
  fi
done

n=0
for build in "$@"; do
  n=$((n + 1))
  play "$build" "determinism-$n" --input "$here/determinism.input"
  play "$build" "tour-$n" --input "$here/tour.input" --network "$here/fixtures/network.txt" \
    --store "$root/data/linux/store_catalogue.txt" --store-payments --frames "$tour_ticks" \
    --frames-dir "$scratch/frames-tour-$n"
  play "$build" "fight-$n" --input "$here/fight.input" --frames-dir "$scratch/frames-fight-$n"
  if [ -n "$check" ]; then
    same "$golden" "determinism-$n" "$build" "the golden file"
    same "$tour_golden" "tour-$n" "$build" "the golden tour"
    same_frames "$tour_frames" "tour-$n" "$build"
    same "$fight_golden" "fight-$n" "$build" "the golden fight"
    same_frames "$fight_frames" "fight-$n" "$build"
  else
    same "$scratch/determinism-1.txt" "determinism-$n" "$build" "$1"
    same "$scratch/tour-1.txt" "tour-$n" "$build" "$1"
    same "$scratch/fight-1.txt" "fight-$n" "$build" "$1"
  fi
done
# The front end's sheet: every page and sub-page with the tour's fixtures.
screens_golden=$root/tests/main/data/screens.txt
screens_frames=$root/tests/main/data/screens
n=0
for build in "$@"; do
  n=$((n + 1))
  play "$build" "screens-$n" --input "$here/screens.input" --network "$here/fixtures/network.txt" \
    --store "$root/data/linux/store_catalogue.txt" --store-payments --frames-dir "$scratch/frames-screens-$n"
  if [ -n "$check" ]; then
    same "$screens_golden" "screens-$n" "$build" "the golden sheet"
    same_frames "$screens_frames" "screens-$n" "$build"
  else
    same "$scratch/screens-1.txt" "screens-$n" "$build" "$1"
  fi
done
# The keyboard's floor, tools/play/keyboard.input (tests/main/data/keyboard.txt):
# its transcript alone, from a headless run (the test plays it in a window).
keyboard_golden=$root/tests/main/data/keyboard.txt
n=0
for build in "$@"; do
  n=$((n + 1))
  play "$build" "keyboard-$n" --input "$here/keyboard.input"
  if [ -n "$check" ]; then
    same "$keyboard_golden" "keyboard-$n" "$build" "the golden keyboard floor"
  else
    same "$scratch/keyboard-1.txt" "keyboard-$n" "$build" "$1"
  fi
done
if [ -n "$check" ]; then
  echo "the golden transcripts and the tour's and fight's frames hold for $*"
else
  cp "$scratch/determinism-1.txt" "$golden"
  cp "$scratch/tour-1.txt" "$tour_golden"
  cp "$scratch/fight-1.txt" "$fight_golden"
  for frames in tour fight; do
    folder=$root/tests/main/data/$frames
    rm -rf "$folder"
    mkdir -p "$folder"
    cp "$scratch"/frames-$frames-1/tick_*.png "$folder"/
  done
  echo "wrote $golden ($(wc -l <"$golden") lines), $tour_golden ($(wc -l <"$tour_golden") lines)," \
    "$fight_golden ($(wc -l <"$fight_golden") lines), $(ls "$tour_frames" | wc -l) frames in $tour_frames" \
    "and $(ls "$fight_frames" | wc -l) in $fight_frames, from $*"
fi
if [ -n "$check" ]; then
  echo "the in-game sheet and its frames hold for $*"
  echo "the front end's sheet and its frames hold for $*"
  echo "the keyboard's floor holds for $*"
else
  cp "$scratch/ingame-1.txt" "$ingame_golden"
  rm -rf "$ingame_frames"
  mkdir -p "$ingame_frames"
  cp "$scratch"/frames-ingame-1/tick_*.png "$ingame_frames"/
  echo "wrote $ingame_golden ($(wc -l <"$ingame_golden") lines) and $(ls "$ingame_frames" | wc -l) frames in" \
    "$ingame_frames"
  cp "$scratch/keyboard-1.txt" "$keyboard_golden"
  echo "wrote $keyboard_golden ($(wc -l <"$keyboard_golden") lines)"
  cp "$scratch/screens-1.txt" "$screens_golden"
  rm -rf "$screens_frames"
  mkdir -p "$screens_frames"
  cp "$scratch"/frames-screens-1/tick_*.png "$screens_frames"/
  echo "wrote $screens_golden ($(wc -l <"$screens_golden") lines) and $(ls "$screens_frames" | wc -l) frames in" \
    "$screens_frames"
fi
