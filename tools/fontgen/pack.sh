#!/usr/bin/env bash
# Packs each face's tiles into one font plate with the plate packer of
# tools/plates: <plates>/<class in lower case>.plate and .png. Font plates
# carry no solid "flatbox" tile; the UI's plates supply it.
#
#   tools/fontgen/pack.sh BUILD_DIR TILES_DIR PLATES_DIR
set -euo pipefail
cd "$(dirname "$0")/../.."
tiles=$2
plates=$3
for dir in "$tiles"/*/; do
  face=$(basename "$dir")
  name=$(echo "$face" | tr 'A-Z' 'a-z')
  /usr/bin/python3 tools/plates/plates.py "$plates/$name.plate" "$plates/$name.png" "$dir" --padding 1 --no-flat
done
