#!/usr/bin/env bash
# Runs clang-tidy's bugprone and performance checks (.clang-tidy) over the
# game's sources, src/, and prints what they report; nothing printed is a
# clean pass. The checks read a clang build's compile database, in which
# every file is its own entry (the libraries are not batched), configured
# and stored in BUILD_DIR (build/tidy by default); nothing is compiled.
#
#   tools/tidy/tidy.sh [BUILD_DIR] [-j JOBS] [-- FILE...]
#
# JOBS is 2 by default; the whole pass takes about 15 minutes on 2 cores.
# FILEs (regular expressions on the path) narrow the pass. It exits 1 when
# anything is reported.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build/tidy
jobs=2
files=()
while [[ $# -gt 0 ]]; do
  case $1 in
    -j) jobs=$2; shift 2 ;;
    --) shift; files=("$@"); break ;;
    *) build=$1; shift ;;
  esac
done
[[ ${#files[@]} -gt 0 ]] || files=("$PWD/src/")

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  -DVOST_UNITY_LIBRARIES=OFF -DVOST_BUILD_TESTS=OFF -DVOST_BUILD_BENCH=OFF >/dev/null

log=$(mktemp)
trap 'rm -rf "$log"' EXIT
# run-clang-tidy prints each file's command line and clang-tidy's count of
# suppressed warnings, in colour whatever the output; only the reports
# themselves, each once (a header's report comes once per file that includes
# it), are kept.
run-clang-tidy -quiet -j "$jobs" -p "$build" "${files[@]}" >"$log" 2>&1 || true
reports=$(sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E '^/[^ ]+:[0-9]+:[0-9]+: (warning|error): ' | sed "s|^$PWD/||" |
  sort -t: -k1,1 -k2,2n -k3,3n | uniq || true)
if [[ -n "$reports" ]]; then
  echo "$reports"
  echo "$(echo "$reports" | wc -l) reports" >&2
  exit 1
fi
