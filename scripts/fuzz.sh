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
# Debian's clang and its sanitizer/libFuzzer runtimes, installed here only (not a build need).
if ! command -v "$CXX_FUZZ" >/dev/null 2>&1 || ! ls /usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
    apt-get install -y --no-install-recommends clang-14 libclang-rt-14-dev >/dev/null
  fi
fi
if ! command -v "$CXX_FUZZ" >/dev/null 2>&1; then
  echo "fuzz.sh: $CXX_FUZZ not found (Debian: apt-get install clang-14 libclang-rt-14-dev)" >&2
  exit 2
fi
LAUNCHER=""
command -v ccache >/dev/null 2>&1 && LAUNCHER="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
cmake -S fuzz -B "$BUILD" -G Ninja -DCMAKE_CXX_COMPILER="$CXX_FUZZ" -DCMAKE_BUILD_TYPE=RelWithDebInfo $LAUNCHER >/dev/null
ninja -C "$BUILD" -j2 | grep -Ev "^\[[0-9]+/[0-9]+\] " || true
[ -x "$BUILD/fuzz_calc_express" ] || { echo "fuzz.sh: build failed" >&2; exit 2; }

# Seed corpora: operator texts for the evaluator, the bundled and test CIF files for the rest.
mkdir -p "$BUILD/corpus/calc_express" "$BUILD/corpus/cif"
cp fuzz/seeds/calc_express/* "$BUILD/corpus/calc_express/"
# Large crafted operators, generated rather than kept: deep nesting and a long sum.
awk 'BEGIN { s = ""; for (i = 0; i < 30000; i++) s = s "("; s = s "x"; for (i = 0; i < 30000; i++) s = s ")"; printf "%s", s }' \
  >"$BUILD/corpus/calc_express/generated_nested"
awk 'BEGIN { s = "x"; for (i = 0; i < 20000; i++) s = s "+1/2"; printf "%s", s }' >"$BUILD/corpus/calc_express/generated_sum"
for f in examples/*.cif tests/data/*.cif tests/data/*/*.cif fuzz/seeds/cif/*; do
  [ -f "$f" ] && cp "$f" "$BUILD/corpus/cif/$(echo "$f" | tr '/' '_')"
done

TARGETS=${*:-"fuzz_calc_express fuzz_cif_reader fuzz_pipeline"}
status=0
for t in $TARGETS; do
  [ -x "$BUILD/$t" ] || { echo "fuzz.sh: $t not built (its code is not in this tree yet)"; continue; }
  case $t in
    # Inputs up to 100 KB for every target (crafted operators and files of that size are what
    # broke before); -len_control=0 lets the mutations reach that length from the start
    # instead of growing it slowly.
    fuzz_calc_express) corpus=$BUILD/corpus/calc_express; dict="" ;;
    *) corpus=$BUILD/corpus/cif; dict="-dict=fuzz/cif.dict" ;;
  esac
  # Each target evolves its own copy of the corpus so that the seeds stay as they are.
  work=$BUILD/work/$t
  mkdir -p "$work" "$BUILD/artifacts/$t"
  echo "== $t: ${SECONDS_PER_TARGET}s"
  if ! "$BUILD/$t" "$work" "$corpus" $dict -max_total_time="$SECONDS_PER_TARGET" -timeout=20 \
      -rss_limit_mb=4096 -max_len=102400 -len_control=0 -print_final_stats=1 \
      -artifact_prefix="$BUILD/artifacts/$t/" >"$BUILD/$t.log" 2>&1; then
    echo "   FINDING: see $BUILD/$t.log and $BUILD/artifacts/$t/"
    status=1
  fi
  grep -E "stat::number_of_executed_units|cov:" "$BUILD/$t.log" | tail -2 | sed 's/^/   /'
  # The corpus it ended with, its longest input and the longest input that added coverage.
  longest=$(find "$work" -type f -printf '%s\n' | sort -n | tail -1)
  reached=$(grep -o 'L: [0-9]*' "$BUILD/$t.log" | cut -d' ' -f2 | sort -n | tail -1)
  echo "   corpus: $(find "$work" -type f | wc -l) inputs, longest ${longest:-0} bytes; longest new input ${reached:-0} bytes"
done
exit $status
