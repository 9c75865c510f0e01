#!/usr/bin/env bash
# Regenerates the glyph-font faces: installs the typefaces (setup.sh), picks
# each face's code points (coverage.py), rasterises every glyph into a tile
# and writes the row tables into engine/draw2d/fonts/ (fontgen), packs the
# tiles into the font plates under data/archives/data/fonts/, copies the
# typefaces' licences beside both, and runs the generator's checks. The
# tables and plates are committed; the test command never runs this.
#
#   tools/fontgen/generate.sh [BUILD_DIR]    (default build/fontgen)
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${1:-build/fontgen}
tables=engine/draw2d/fonts
plates=data/archives/data/fonts
python=/usr/bin/python3

tools/fontgen/setup.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOST_BUILD_TESTS=OFF -DVOST_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target fontgen -j4
fontgen=$build/tools/fontgen/fontgen

coverage=$build/fontgen/coverage
tiles=$build/fontgen/tiles
rm -rf "$coverage" "$tiles"
mkdir -p "$coverage" "$tiles" "$plates"

# The translated texts, when the game has them, choose the ideographs and
# syllables first.
mapfile -t texts < <(find data -path '*loc*' -type f 2>/dev/null | sort)
"$python" tools/fontgen/coverage.py "$coverage" ${texts[@]+--texts "${texts[@]}"}
"$python" tools/fontgen/coverage.py --check "$coverage"

"$fontgen" generate --coverage "$coverage" --tables "$tables" --tiles "$tiles"

# Licences of the typefaces the tiles are drawn from.
for dir in "$tables" "$plates"; do
  cp /usr/share/doc/fonts-dejavu-core/copyright "$dir/LICENSE-DejaVuSans.txt"
  cp /usr/share/doc/fonts-noto-cjk/copyright "$dir/LICENSE-NotoSansCJK.txt"
done

tools/fontgen/pack.sh "$build" "$tiles" "$plates"

"$fontgen" check --coverage "$coverage" --tables "$tables"
echo "Faces regenerated: tables in $tables, plates in $plates."
