#!/usr/bin/env bash
# Builds Quarzel with every component (core, command line, desktop program) and runs all tests.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

BUILD_DIR=${QUARZEL_BUILD_DIR:-build/test}
JOBS=${QUARZEL_JOBS:-$(nproc)}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DQUARZEL_BUILD_GUI=ON -DQUARZEL_BUILD_TESTS=ON -DQUARZEL_BUILD_BENCH=ON >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" --timeout 300
