#!/usr/bin/env bash
# Builds Quarzel with every component (core, command line, desktop program) and runs all tests.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

# QUARZEL_SANITIZE=1 builds and tests under AddressSanitizer and UndefinedBehaviorSanitizer.
SANITIZE=${QUARZEL_SANITIZE:-0}
if [ "$SANITIZE" = 1 ]; then
  BUILD_DIR=${QUARZEL_BUILD_DIR:-build/sanitize}
  SAN=ON  # the Python module's test preloads the sanitizer runtime (python/CMakeLists.txt)
else
  BUILD_DIR=${QUARZEL_BUILD_DIR:-build/test}
  SAN=OFF
fi
JOBS=${QUARZEL_JOBS:-$(nproc)}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARZEL_SANITIZE=$SAN \
      -DQUARZEL_BUILD_GUI=ON -DQUARZEL_BUILD_TESTS=ON -DQUARZEL_BUILD_BENCH=ON \
      -DQUARZEL_BUILD_PYTHON=ON -DPython_EXECUTABLE=/usr/bin/python3 >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" --timeout 300
