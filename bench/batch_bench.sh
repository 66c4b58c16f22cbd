#!/bin/sh
# Batch throughput of quarzel-cli in files per second, both views, with --jobs 1 and --jobs 2, on the bundled
# examples plus generated rock-salt cells (P 1, 8 and 64 atoms). Usage: bench/batch_bench.sh [REPEATS]
# QUARZEL_CLI may name an already built program; otherwise a release build is made in build-release/.
set -eu
cd "$(dirname "$0")/.."
REPEATS=${1:-3}
if [ -z "${QUARZEL_CLI:-}" ]; then
  cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARZEL_BUILD_TESTS=OFF >/dev/null
  ninja -C build-release -j2 quarzel-cli >/dev/null
  QUARZEL_CLI=build-release/cli/quarzel-cli
fi
DIR=build-release/batch-bench
rm -rf "$DIR"
mkdir -p "$DIR/examples" "$DIR/generated"
cp examples/*.cif "$DIR/examples/"

# Rock-salt cells written site by site in P 1: n x n x n conventional cells (8 n^3 atoms), with
# the lattice constant varied so that no two files are alike.
gen() {  # name, cation, anion, a, n
  awk -v name="$1" -v cat="$2" -v an="$3" -v a="$4" -v n="$5" 'BEGIN {
    A = a * n
    printf "data_%s\n_cell_length_a %.4f\n_cell_length_b %.4f\n_cell_length_c %.4f\n", name, A, A, A
    print "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90"
    print "_symmetry_space_group_name_H-M '\''P 1'\''"
    print "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_occupancy"
    split("0 0 0 0.5 0.5 0 0.5 0 0.5 0 0.5 0.5", f, " ")
    k = 0
    for (i = 0; i < n; i++) for (j = 0; j < n; j++) for (l = 0; l < n; l++) for (p = 0; p < 4; p++) {
      x = (i + f[3*p+1]) / n; y = (j + f[3*p+2]) / n; z = (l + f[3*p+3]) / n
      k++
      printf "%s%d %s2+ %.5f %.5f %.5f 1.0\n", cat, k, cat, x, y, z
      printf "%s%d %s2- %.5f %.5f %.5f 1.0\n", an, k, an, (i + f[3*p+1] + 0.5) / n % 1, y, z
    }
  }' > "$DIR/generated/$1.cif"
}
i=0
for a in 4.10 4.15 4.20 4.25 4.30 4.35 4.40 4.45; do
  i=$((i + 1))
  gen "mgo-$i" Mg O "$a" 1
  gen "cao-$i" Ca O "$(awk -v a="$a" 'BEGIN { print a + 0.6 }')" 1
done
for a in 4.18 4.22 4.26 4.30; do
  i=$((i + 1))
  gen "mgo-2x-$i" Mg O "$a" 2
done
COUNT=$(find "$DIR/examples" "$DIR/generated" -name '*.cif' | wc -l)
echo "files: $COUNT ($(ls "$DIR/examples" | wc -l) examples, $(ls "$DIR/generated" | wc -l) generated); cores: $(nproc)"

for view in cation anion; do
for jobs in 1 2; do
  best=""
  for r in $(seq "$REPEATS"); do
    start=$(date +%s.%N)
    "$QUARZEL_CLI" -q --view "$view" --jobs "$jobs" --table "$DIR/table-$jobs.csv" "$DIR/examples" "$DIR/generated" 2>/dev/null || true
    end=$(date +%s.%N)
    t=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }')
    if [ -z "$best" ] || awk -v t="$t" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$t; fi
  done
  echo "--view $view --jobs $jobs: best of $REPEATS: ${best} s, $(awk -v c="$COUNT" -v b="$best" 'BEGIN { printf "%.2f", c / b }') files/s"
done
done
grep -c ",ok," "$DIR/table-1.csv" | sed 's/^/files with results: /'
