#!/usr/bin/env bash
# Builds the game's data folder with the project's own tools.
#
#   gamedata.sh BUILD_DIR OUT_DIR
#
# BUILD_DIR is a build tree holding the tools (barpack, dbtool, sgbuild,
# slabbuild);
# OUT_DIR receives one ".bar" archive per folder under data/archives/, packed
# in the order the game mounts them. The database sources of DATABASES are
# compiled into "<folder>.qvc" inside data.bar, and the sample level that
# sgbuild writes goes in beside them (its scenes at the archive's root, its
# database compiled into "data/levels/sample.qvc"). Each slab folder under
# data/slabs/ becomes the slab file "data/slabs/<name>" (slabbuild). Each
# language's texts
# (data/locale/<language>.hxx) are compiled into "locale/<language>.qvc".
# Each mission of data/missions/ is compiled into "data/missions/<name>.qvc"
# inside missions.bar, where the loading state reads it by stage name, with
# the generated floors' environment scene beside them at the archive's root.
# Everything is staged in OUT_DIR.stage; nothing is written into data/. The
# sources themselves never ship, since the game would read them instead of
# the compiled files. The front end's plate is packed by a script and
# committed; a plate that differs from what its script makes stops the build.
# The launch pictures of data/launch/, drawn by a script and committed too,
# are copied to OUT_DIR's root, where the shell reads them before it mounts
# any archive.
set -euo pipefail

if [[ $# -ne 2 ]]; then
  echo "usage: $0 BUILD_DIR OUT_DIR" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
cd "$(dirname "$0")/../.."

# Files matching COMPRESS are stored compressed.
ARCHIVES=(data shaders frontend missions)
COMPRESS=('*.txt')
DATABASES=(data/db)

stage=$out.stage
packer=$build/tools/pack/barpack
dbtool=$build/tools/dbtool/dbtool
sgbuild=$build/tools/sgbuild/sgbuild
slabbuild=$build/tools/slabbuild/slabbuild
options=()
for pattern in "${COMPRESS[@]}"; do options+=(--compress "$pattern"); done
# The plate is committed; a stale one stops the build. Debian's interpreter has
# Pillow where the python3 first on PATH may not (VOST_PYTHON overrides it).
"${VOST_PYTHON:-/usr/bin/python3}" tools/plates/ui_plate.py --check
"${VOST_PYTHON:-/usr/bin/python3}" tools/sgbuild/slab_textures.py --check
"${VOST_PYTHON:-/usr/bin/python3}" tools/plates/launch_pictures.py --check
rm -rf "$stage"
mkdir -p "$out" "$stage"
cp -R data/archives/data "$stage/data"
for db in "${DATABASES[@]}"; do
  mkdir -p "$stage/data/$(dirname "$db")"
  "$dbtool" compile "$db" -o "$stage/data/$db.qvc"
done
mkdir -p "$stage/data/locale"
for text in data/locale/*.hxx; do
  "$dbtool" compile "$text" -o "$stage/data/locale/$(basename "$text" .hxx).qvc"
done
mkdir -p "$stage/level" "$stage/data/data/levels"
"$sgbuild" "$stage/level" data/slabs/*/
cp -R data/archives/missions "$stage/missions"
mkdir -p "$stage/missions/data/missions"
for mission in data/missions/*.hxx; do
  "$dbtool" compile "$mission" -o "$stage/missions/data/missions/$(basename "$mission" .hxx).qvc"
done
# "slabs_random" is the same generated floor under the stage name random
# floors start with, so it is one source compiled once.
cp "$stage/missions/data/missions/slabs_empty.qvc" "$stage/missions/data/missions/slabs_random.qvc"
mv "$stage/level/slabs_environment.sg" "$stage/missions/"
cp "$stage/level/"*.sg "$stage/data/"
"$dbtool" compile "$stage/level/sample_level.hxx" -o "$stage/data/data/levels/sample.qvc"
mkdir -p "$stage/data/data/slabs"
"$slabbuild" -o "$stage/data/data/slabs" data/slabs/*/
for name in "${ARCHIVES[@]}"; do
  folder=data/archives/$name
  [[ $name == data || $name == missions ]] && folder=$stage/$name
  "$packer" pack "$folder" "$out/$name.bar" "${options[@]}"
  "$packer" list "$out/$name.bar"
done
cp data/launch/*.png "$out/"
loose=$(find "$out" "$stage/data" -name '*.hxx')
if [[ -n $loose ]]; then
  echo "Database sources in the game's data would be read instead of the compiled databases:" >&2
  echo "$loose" >&2
  exit 1
fi
