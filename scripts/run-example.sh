#!/usr/bin/env bash
# Builds Quarzel and runs it on a bundled example: the report of rutile on the terminal, then the
# desktop program with the example opened when a display is available.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

BUILD_DIR=${QUARZEL_BUILD_DIR:-build/release}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARZEL_BUILD_GUI=ON \
      -DQUARZEL_BUILD_TESTS=OFF -DQUARZEL_BUILD_PYTHON=ON -DPython_EXECUTABLE=/usr/bin/python3 >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)"

EXAMPLE=${1:-examples/rutile.cif}
"$BUILD_DIR/cli/quarzel-cli" "$EXAMPLE"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$BUILD_DIR/ui/quarzel" ]; then
  exec "$BUILD_DIR/ui/quarzel" "$EXAMPLE"
fi
