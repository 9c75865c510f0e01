#!/usr/bin/env bash
# Installs what regenerating the font faces needs beyond the engine's own
# build: the CJK face that the fallback font's kana, ideographs and Hangul are
# rasterised from. Only the generator needs it, so neither ./dev.sh command
# installs it; run this once before tools/fontgen/generate.sh.
set -euo pipefail
FONT_PACKAGES=(fonts-noto-cjk fonts-dejavu-core libfreetype-dev python3)
missing=()
for p in "${FONT_PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then missing+=("$p"); fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0
if [[ $(id -u) -eq 0 ]]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
else
  echo "Install the generator's fonts with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
