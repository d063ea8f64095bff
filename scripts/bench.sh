#!/usr/bin/env bash
# Runs the benchmarks of the service and of the window on a built tree
# (build/, or $1) and prints their figures: draining a journal, the latency
# of a line, and the window's longest stall while an upload hangs.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
"$dir"/bench/drain/drain_bench 10000
echo
"$dir"/bench/latency/latency_bench 300 100
echo
"$dir"/bench/stall/stall_bench 3 2000 2>/dev/null
