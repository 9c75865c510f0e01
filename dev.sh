#!/usr/bin/env bash
# Builds and runs the game (./dev.sh run [game options]; it builds only the
# programs, the viewer and the game's data folder, and plays
# tools/play/tour.input) or builds and runs every test (./dev.sh test [cmake
# options]). Installs the Debian packages it needs when they are
# missing.
set -euo pipefail

cd "$(dirname "$0")"

# OpenGL ES runs headless through EGL on Mesa's surfaceless platform
# (libegl-mesa0 is the EGL driver, libgl1-mesa-dri the llvmpipe renderer);
# GLM is the tests' reference for the matrix operations.
PACKAGES=(g++ clang libclang-rt-14-dev clang-format cmake ninja-build python3 libgtest-dev libgmock-dev libbenchmark-dev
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
          # virtual X server its windowed tests run on (Xlib: the alert test
          # closes SDL's message box as a window manager would; libxcb: the
          # window presenter keeps X requests to the core size).
          libsdl2-dev xvfb xauth libx11-dev libxcb1-dev
          # xdg-open, through which SDL hands the game's web and mail links to
          # the desktop's browser and mail program.
          xdg-utils
          # References of the media benchmarks (bench/render, bench/audio,
          # bench/draw2d): DXT, IMA ADPCM and text shaping, and its typefaces.
          libsquish-dev libsndfile1-dev libharfbuzz-dev fonts-dejavu-core fonts-wqy-microhei
          # The desktop's session bus through libdbus (the screen reader's
          # status, the user's media players; pkg-config finds it), and the
          # reference bus daemon the bus tests start a bus of their own with.
          libdbus-1-dev pkg-config dbus-daemon
          # The system calls of the tools' durable writes, which their tests check.
          strace
          # The synthesiser of the game's sounds (tools/psnd/make_sounds.sh).
          sox
          # The bugprone and performance checks of tools/tidy/tidy.sh.
          clang-tidy
          # The compiler cache: a rebuild (CI's too, on the same machine)
          # compiles only what changed since any earlier build; and LLVM's
          # linker, which links the sanitised programs faster than GNU ld.
          ccache lld)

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

case "${1:-}" in
  run)
    ensure_packages
    configure build/release -DCMAKE_BUILD_TYPE=Release
    # Only what runs: the game, the engine viewer (a tool, run by hand), and
    # the data folder with the tools that build it (the gamedata target); and
    # the game's benchmarks, built (not run) so that their Release figures
    # can be taken by hand. The tests and the other benchmarks are the test
    # command's.
    cmake --build build/release --target game viewer gamedata game_bench -j "$(jobs)"
    echo "Built the game, the viewer and packed the game's data folder build/release/gamedata" \
         "(listing in build/release/gamedata.log)."
    # In a window when a display is there, else headless: the tour of the
    # game (tools/play/README.md) with the local game network's and store's
    # fixtures; in a window the player plays on from the main menu it ends
    # at, headless the run stops at the tour's last tick.
    tour=(--input tools/play/tour.input --network tools/play/fixtures/network.txt
          --store data/linux/store_catalogue.txt --store-payments)
    if [[ -z "${DISPLAY:-}" || " ${*:2} " == *" --headless "* ]]; then tour+=(--frames 1766); fi
    build/release/src/main/game --data build/release/gamedata "${tour[@]}" "${@:2}"
    ;;
  test)
    ensure_packages
    # Further arguments go to CMake (CI batches the libraries:
    # -DVOST_UNITY_LIBRARIES=ON).
    configure build/test -DCMAKE_BUILD_TYPE=Debug -DVOST_SANITIZE=ON -DVOST_WERROR=ON "${@:2}"
    cmake --build build/test -j "$(jobs)"
    # Under a virtual X server the windowed shell's test opens its window;
    # without one it is skipped.
    xvfb=()
    if command -v xvfb-run >/dev/null; then xvfb=(xvfb-run -a -s "-screen 0 1280x1024x24"); fi
    if ! "${xvfb[@]}" ctest --test-dir build/test --output-on-failure -j "$(jobs)"; then
      # The leak checker's own stopping thread now and then faults at a
      # program's exit after every test passed (cmake/TracerFaults.py): only
      # such entries run once more; any other failure ends the run.
      /usr/bin/python3 cmake/TracerFaults.py build/test
      "${xvfb[@]}" ctest --test-dir build/test --output-on-failure --rerun-failed
    fi
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
