#!/usr/bin/env bash
# The generator's seed check by hand, over seeds 0..LAST (default 9999) of
# the four (chapter, floor) pairs of the tests' catalogue that the test
# command runs over 0..999: tools/levelgen and levelgen_model.py must print
# the same floors, and their SHA-256 must be the committed one in
# data/levelgen/levelgen.sha256.
#
#   levelgen_seeds.sh LEVELGEN [LAST]
#
# LEVELGEN is the built tool (build/test/tools/levelgen/levelgen).
set -euo pipefail

if [[ $# -lt 1 || $# -gt 2 ]]; then
  echo "usage: $0 LEVELGEN [LAST]" >&2
  exit 2
fi
levelgen=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
last=${2:-9999}
here=$(cd "$(dirname "$0")" && pwd)
cd "$here/data"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
pairs=("ch_d0 0" "ch_d0 14" "ch_d40 2" "ch_d90 10")
for pair in "${pairs[@]}"; do
  read -r chapter floor <<<"$pair"
  args=(--chapter "$chapter" --floor "$floor" --seeds "0-$last")
  "$levelgen" --db levelgen "${args[@]}" >>"$scratch/tool"
  /usr/bin/python3 "$here/levelgen_model.py" levelgen/catalogue.hxx "${args[@]}" >>"$scratch/model"
done
if ! cmp -s "$scratch/tool" "$scratch/model"; then
  echo "levelgen and the model differ:" >&2
  diff "$scratch/tool" "$scratch/model" | head -20 >&2
  exit 1
fi
hash=$(sha256sum <"$scratch/tool" | cut -d' ' -f1)
committed=$(awk -v range="0-$last" '$2 == range { print $1 }' levelgen/levelgen.sha256 2>/dev/null || true)
echo "$hash 0-$last"
if [[ -n $committed && $hash != "$committed" ]]; then
  echo "the floors changed: committed $committed" >&2
  exit 1
fi
