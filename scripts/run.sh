#!/usr/bin/env bash
# Installs what is needed, builds and starts Kx-PABX.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKX_BUILD_TESTS=OFF -DKX_BUILD_BENCH=OFF
exec build/src/app/kx-pabx "$@"
