#!/usr/bin/env bash
# Fuzzes the JSON reader and writer for a bounded time (seconds, default 60).
# Builds with clang in its own directory (KX_FUZZ_BUILD_DIR, default
# build-fuzz at the top of the tree). Exits non-zero on a finding; the input
# that caused it is left in <build dir>/json-fuzz/artifacts.
set -euo pipefail

seconds="${1:-60}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
build="${KX_FUZZ_BUILD_DIR:-$root/build-fuzz}"

cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKX_BUILD_FUZZ=ON -DKX_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target kx_json_fuzz -j2

# New inputs go to a working corpus in the build directory; the seeds in the
# tree are only read.
work="$build/json-fuzz"
mkdir -p "$work/corpus" "$work/artifacts"
"$build/tests/json/fuzz/kx_json_fuzz" \
  -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
  -dict="$here/json.dict" -artifact_prefix="$work/artifacts/" \
  "$work/corpus" "$here/corpus"
