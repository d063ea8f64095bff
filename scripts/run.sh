#!/usr/bin/env bash
# Installs what is needed, builds and starts Kx-PABX against the demo: an
# exchange and an upload server on 127.0.0.1 (kx-demo), with the settings in a
# throwaway directory. With a display the window opens and starts capture;
# without one the headless service prints its events until Ctrl+C. Further
# arguments go to kx-pabx.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKX_BUILD_TESTS=OFF -DKX_BUILD_BENCH=OFF

KXPABX_HOME=$(mktemp -d)
export KXPABX_HOME
demo_pid=
cleanup() {
  if [ -n "$demo_pid" ]; then
    kill "$demo_pid" 2>/dev/null || true
    wait "$demo_pid" 2>/dev/null || true
  fi
  rm -rf "$KXPABX_HOME"
}
trap cleanup EXIT

# The demo points the fresh settings at itself once it listens.
build/tools/demo/kx-demo --write-settings --ports-file "$KXPABX_HOME/demo-ports" &
demo_pid=$!
for _ in $(seq 100); do
  [ -f "$KXPABX_HOME/demo-ports" ] && break
  kill -0 "$demo_pid" 2>/dev/null || break
  sleep 0.1
done
if [ ! -f "$KXPABX_HOME/demo-ports" ]; then
  echo "run.sh: the demo did not start" >&2
  exit 1
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  build/src/app/kx-pabx /START "$@"
else
  build/src/app/kx-pabx --headless "$@"
fi
