#!/usr/bin/env bash
# Builds and runs the program (./dev.sh run; it also builds the game's data
# folder) or builds and runs every test (./dev.sh test). Installs the Debian
# packages it needs when they are missing.
set -euo pipefail

cd "$(dirname "$0")"

# OpenGL ES runs headless through EGL on Mesa's surfaceless platform
# (libegl-mesa0 is the EGL driver, libgl1-mesa-dri the llvmpipe renderer);
# GLM is the tests' reference for the matrix operations.
PACKAGES=(g++ clang cmake ninja-build python3 libgtest-dev libgmock-dev libbenchmark-dev
          zlib1g-dev libpng-dev libjpeg-dev nlohmann-json3-dev libccd-dev libstb-dev
          libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libglm-dev libopenal-dev
          # Reference tools and decoders the texture codec tests compare with.
          libnvtt-bin etc1tool android-libetc1-dev python3-pil python3-numpy
          # ... and the image file tests (djpeg, ImageMagick for the fixtures).
          libjpeg-turbo-progs imagemagick
          # The reference GLSL ES front end the engine's shader sources pass.
          glslang-tools
          # FreeType, which the glyph-font generator tools/fontgen rasterises with.
          libfreetype-dev
          # The windowed shell (SDL2: window, events, game controllers), and the
          # virtual X server its windowed test runs on.
          libsdl2-dev xvfb xauth
          # References of the media benchmarks (bench/render, bench/audio,
          # bench/draw2d): DXT, IMA ADPCM and text shaping, and its typefaces.
          libsquish-dev libsndfile1-dev libharfbuzz-dev fonts-dejavu-core fonts-wqy-microhei)

ensure_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      # A python3 that is not Debian's (pyenv and the like) is good enough.
      if [[ "$p" == python3 ]] && command -v python3 >/dev/null; then continue; fi
      missing+=("$p")
    fi
  done
  [[ ${#missing[@]} -eq 0 ]] && return 0
  if [[ $(id -u) -eq 0 ]]; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  else
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
}

configure() {
  local dir=$1
  shift
  local launcher=()
  if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache); fi
  cmake -S . -B "$dir" -G Ninja "${launcher[@]}" "$@"
}

jobs() { nproc 2>/dev/null || echo 2; }

# The game's data folder: each folder under data/archives/ packed into the
# archive of the same name, in the order the game mounts them. Files matching
# COMPRESS are stored compressed. The database sources of DATABASES are
# compiled into "<folder>.qvc" inside data.bar, staged in the build tree; the
# sources themselves never ship, since the game would read them instead of
# the compiled file.
ARCHIVES=(data shaders frontend missions)
COMPRESS=('*.txt')
DATABASES=(data/db)

make_gamedata() {
  local build=$1
  local out=$build/gamedata
  local stage=$build/stage
  local packer=$build/tools/pack/barpack
  local dbtool=$build/tools/dbtool/dbtool
  local options=()
  for pattern in "${COMPRESS[@]}"; do options+=(--compress "$pattern"); done
  rm -rf "$stage"
  mkdir -p "$out" "$stage"
  cp -R data/archives/data "$stage/data"
  for db in "${DATABASES[@]}"; do
    mkdir -p "$stage/data/$(dirname "$db")"
    "$dbtool" compile "$db" -o "$stage/data/$db.qvc"
  done
  for name in "${ARCHIVES[@]}"; do
    local folder=data/archives/$name
    [[ $name == data ]] && folder=$stage/data
    "$packer" pack "$folder" "$out/$name.bar" "${options[@]}"
    "$packer" list "$out/$name.bar"
  done
  local loose
  loose=$(find "$out" "$stage" -name '*.hxx')
  if [[ -n $loose ]]; then
    echo "Database sources in the game's data would be read instead of the compiled databases:" >&2
    echo "$loose" >&2
    exit 1
  fi
}

case "${1:-}" in
  run)
    ensure_packages
    configure build/release -DCMAKE_BUILD_TYPE=Release
    cmake --build build/release -j "$(jobs)"
    make_gamedata build/release
    echo "Built everything under build/release and packed the game's data folder build/release/gamedata."
    build/release/src/main/game --data build/release/gamedata
    ;;
  test)
    ensure_packages
    configure build/test -DCMAKE_BUILD_TYPE=Debug -DVOST_SANITIZE=ON
    cmake --build build/test -j "$(jobs)"
    # Under a virtual X server the windowed shell's test opens its window;
    # without one it is skipped.
    xvfb=()
    if command -v xvfb-run >/dev/null; then xvfb=(xvfb-run -a -s "-screen 0 1280x1024x24"); fi
    "${xvfb[@]}" ctest --test-dir build/test --output-on-failure -j "$(jobs)"
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
