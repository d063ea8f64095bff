#!/usr/bin/env bash
# Installs what is needed, builds and runs every test: a normal build, a build
# with AddressSanitizer and UndefinedBehaviorSanitizer, a short fuzz run, and
# the Windows build with its tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

echo "== build and test"
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKX_BUILD_TESTS=ON -DKX_BUILD_BENCH=ON
ctest --test-dir build --output-on-failure -j "$jobs"

if [ -x tests/json/fuzz/run.sh ]; then
  echo "== fuzz the JSON reader"
  tests/json/fuzz/run.sh "${KX_FUZZ_SECONDS:-60}"
fi

echo "== build and test with sanitizers"
bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DKX_SANITIZE=ON -DKX_BUILD_TESTS=ON -DKX_BUILD_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1:handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== cross-build for Windows and test under Wine"
bash scripts/build-windows.sh build-windows
