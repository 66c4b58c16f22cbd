#!/bin/sh
# Builds the fuzz targets (clang-14, libFuzzer, ASan+UBSan) in build-fuzz/ and runs each for a
# bounded time, one after the other. Usage: scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]
# Findings (crash-*, leak-*, timeout-*) land in build-fuzz/artifacts/<target>/; the script
# ends with status 1 when any target found one.
set -eu
cd "$(dirname "$0")/.."
SECONDS_PER_TARGET=${1:-60}
[ $# -gt 0 ] && shift
BUILD=build-fuzz
CXX_FUZZ=${CXX_FUZZ:-clang++-14}
if ! command -v "$CXX_FUZZ" >/dev/null 2>&1; then
  echo "fuzz.sh: $CXX_FUZZ not found (Debian: apt-get install clang-14)" >&2
  exit 2
fi
cmake -S fuzz -B "$BUILD" -G Ninja -DCMAKE_CXX_COMPILER="$CXX_FUZZ" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$BUILD" -j2 | grep -Ev "^\[[0-9]+/[0-9]+\] " || true
[ -x "$BUILD/fuzz_calc_express" ] || { echo "fuzz.sh: build failed" >&2; exit 2; }

# Seed corpora: operator texts for the evaluator, the bundled and test CIF files for the rest.
mkdir -p "$BUILD/corpus/calc_express" "$BUILD/corpus/cif"
cp fuzz/seeds/calc_express/* "$BUILD/corpus/calc_express/"
for f in examples/*.cif tests/data/*.cif tests/data/*/*.cif fuzz/seeds/cif/*; do
  [ -f "$f" ] && cp "$f" "$BUILD/corpus/cif/$(echo "$f" | tr '/' '_')"
done

TARGETS=${*:-"fuzz_calc_express fuzz_cif_reader fuzz_pipeline"}
status=0
for t in $TARGETS; do
  [ -x "$BUILD/$t" ] || { echo "fuzz.sh: $t not built (its code is not in this tree yet)"; continue; }
  case $t in
    fuzz_calc_express) corpus=$BUILD/corpus/calc_express; dict=""; maxlen=256 ;;
    fuzz_cif_reader) corpus=$BUILD/corpus/cif; dict="-dict=fuzz/cif.dict"; maxlen=8192 ;;
    *) corpus=$BUILD/corpus/cif; dict="-dict=fuzz/cif.dict"; maxlen=8192 ;;
  esac
  # Each target evolves its own copy of the corpus so that the seeds stay as they are.
  work=$BUILD/work/$t
  mkdir -p "$work" "$BUILD/artifacts/$t"
  echo "== $t: ${SECONDS_PER_TARGET}s"
  if ! "$BUILD/$t" "$work" "$corpus" $dict -max_total_time="$SECONDS_PER_TARGET" -timeout=20 \
      -rss_limit_mb=4096 -max_len=$maxlen -print_final_stats=1 \
      -artifact_prefix="$BUILD/artifacts/$t/" >"$BUILD/$t.log" 2>&1; then
    echo "   FINDING: see $BUILD/$t.log and $BUILD/artifacts/$t/"
    status=1
  fi
  grep -E "stat::number_of_executed_units|cov:" "$BUILD/$t.log" | tail -2 | sed 's/^/   /'
done
exit $status
