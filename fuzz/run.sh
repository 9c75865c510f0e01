#!/usr/bin/env bash
# Fuzzes one target of the VOST_FUZZ build for a while:
#   fuzz/run.sh <target> [seconds] [more libFuzzer options]
# The working corpus starts from fuzz/corpus/<target> and grows in
# build/fuzz/corpus/<target>; crashes, leaks, timeouts and oversized
# allocations are written to build/fuzz/artifacts/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."

target=${1:?usage: fuzz/run.sh <target> [seconds] [libFuzzer options]}
seconds=${2:-600}
shift $(( $# >= 2 ? 2 : 1 ))

binary=build/fuzz/fuzz/fuzz_$target
work=build/fuzz/corpus/$target
artifacts=build/fuzz/artifacts/$target
[[ -x $binary ]] || { echo "build the fuzzing configuration first (fuzz/README.md)" >&2; exit 1; }
mkdir -p "$work" "$artifacts"

# Inputs above 64 KiB add nothing the small ones miss; a single allocation
# above 64 MiB is more than any of these readers needs for such an input.
exec "$binary" "$work" "fuzz/corpus/$target" -max_total_time="$seconds" -max_len=65536 \
  -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=64 -print_final_stats=1 \
  -artifact_prefix="$artifacts/" "$@"
