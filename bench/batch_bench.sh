#!/bin/sh
# Throughput and size benchmarks of quarzel-cli, in CPU time (user + system: the build machine is
# shared, so wall time says little) and peak resident memory:
#  1. files/s on a collection of small structures (the bundled examples plus generated rock-salt
#     cells in P 1 of 8 and 64 atoms), both views, --jobs 1 (and --jobs 2, wall time);
#  2. whole runs (read, calculate, report) of P 1 rock-salt cells of 1000 + 1000 and
#     10,000 + 10,000 atoms, both views: seconds, microseconds per atom, peak memory, bytes per atom;
#  3. peak memory of one run on examples/rutile.cif.
# With BASE_CLI naming the program of an earlier release, every figure is also measured for it,
# side by side in the same run. Usage: bench/batch_bench.sh [REPEATS]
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
mkdir -p "$DIR/examples" "$DIR/generated" "$DIR/large"
cp examples/*.cif "$DIR/examples/"

# Rock-salt cells written site by site in P 1: nx x ny x nz conventional cells (8 nx ny nz atoms),
# with the lattice constant varied so that no two files are alike.
gen() {  # name, cation, anion, a, nx, [ny, nz]
  awk -v name="$1" -v cat="$2" -v an="$3" -v a="$4" -v nx="$5" -v ny="${6:-$5}" -v nz="${7:-$5}" 'BEGIN {
    printf "data_%s\n_cell_length_a %.4f\n_cell_length_b %.4f\n_cell_length_c %.4f\n", name, a * nx, a * ny, a * nz
    print "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90"
    print "_symmetry_space_group_name_H-M '\''P 1'\''"
    print "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_occupancy"
    split("0 0 0 0.5 0.5 0 0.5 0 0.5 0 0.5 0.5", f, " ")
    k = 0
    for (i = 0; i < nx; i++) for (j = 0; j < ny; j++) for (l = 0; l < nz; l++) for (p = 0; p < 4; p++) {
      x = (i + f[3*p+1]) / nx; y = (j + f[3*p+2]) / ny; z = (l + f[3*p+3]) / nz
      k++
      printf "%s%d %s2+ %.6f %.6f %.6f 1.0\n", cat, k, cat, x, y, z
      printf "%s%d %s2- %.6f %.6f %.6f 1.0\n", an, k, an, ((i + f[3*p+1] + 0.5) % nx) / nx, y, z
    }
  }'
}
i=0
for a in 4.10 4.15 4.20 4.25 4.30 4.35 4.40 4.45; do
  i=$((i + 1))
  gen "mgo-$i" Mg O "$a" 1 > "$DIR/generated/mgo-$i.cif"
  gen "cao-$i" Ca O "$(awk -v a="$a" 'BEGIN { print a + 0.6 }')" 1 > "$DIR/generated/cao-$i.cif"
done
for a in 4.18 4.22 4.26 4.30; do
  i=$((i + 1))
  gen "mgo-2x-$i" Mg O "$a" 2 > "$DIR/generated/mgo-2x-$i.cif"
done
gen nacl-1000 Na Cl 5.64 5 5 10 > "$DIR/large/nacl-1000.cif"      # 1000 + 1000 atoms
gen nacl-10000 Na Cl 5.64 10 10 25 > "$DIR/large/nacl-10000.cif"  # 10,000 + 10,000 atoms
COUNT=$(find "$DIR/examples" "$DIR/generated" -name '*.cif' | wc -l)
echo "files: $COUNT ($(ls "$DIR/examples" | wc -l) examples, $(ls "$DIR/generated" | wc -l) generated); cores: $(nproc); load: $(cut -d' ' -f1-3 /proc/loadavg)"

# Runs a command and prints "CPU_SECONDS PEAK_KB EXIT_STATUS" of it (user + system time of the child).
measure() {
  /usr/bin/python3 - "$@" <<'PY'
import resource, subprocess, sys
rc = subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
u = resource.getrusage(resource.RUSAGE_CHILDREN)
print(f"{u.ru_utime + u.ru_stime:.3f} {u.ru_maxrss} {rc}")
PY
}
# " (failed: exit N)" for a run that did not succeed.
status() { [ "$1" = 0 ] || echo " (failed: exit $1)"; }
# The smallest CPU time of REPEATS runs, with the peak memory of that run.
best_of() {
  best=""
  for r in $(seq "$REPEATS"); do
    out=$(measure "$@")
    if [ -z "$best" ] || awk -v t="${out%% *}" -v b="${best%% *}" 'BEGIN { exit !(t < b) }'; then best=$out; fi
  done
  echo "$best"
}

PROGRAMS="$QUARZEL_CLI"
[ -n "${BASE_CLI:-}" ] && PROGRAMS="$PROGRAMS $BASE_CLI"
for prog in $PROGRAMS; do
  echo "== $prog"
  for view in cation anion; do
    set -- $(best_of "$prog" -q --view "$view" --jobs 1 --table "$DIR/table.csv" "$DIR/examples" "$DIR/generated")
    echo "collection --view $view --jobs 1: best of $REPEATS: $1 s CPU, $(awk -v c="$COUNT" -v b="$1" 'BEGIN { printf "%.1f", c / b }') files/s$(status "$3")"
  done
  grep -c ",ok," "$DIR/table.csv" | sed 's/^/  files with results: /'
  for view in cation anion; do
    start=$(date +%s.%N)
    "$prog" -q --view "$view" --jobs 2 "$DIR/examples" "$DIR/generated" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    echo "collection --view $view --jobs 2: $(awk -v c="$COUNT" -v s="$start" -v e="$end" 'BEGIN { printf "%.1f", c / (e - s) }') files/s (wall)"
  done
  for cell in 1000 10000; do
    total=0
    for view in cation anion; do
      set -- $(best_of "$prog" -q --view "$view" "$DIR/large/nacl-$cell.cif")
      total=$(awk -v a="$total" -v b="$1" 'BEGIN { print a + b }')
      echo "P 1 rock salt $cell + $cell --view $view: $1 s CPU, $(awk -v t="$1" -v n="$cell" 'BEGIN { printf "%.1f", t * 1e6 / (2 * n) }') us/atom, peak $(($2 / 1024)) MB ($(awk -v k="$2" -v n="$cell" 'BEGIN { printf "%.0f", k * 1024 / (2 * n) }') bytes/atom)$(status "$3")"
    done
    echo "P 1 rock salt $cell + $cell, both views: $total s CPU"
  done
  set -- $(best_of "$prog" -q examples/rutile.cif)
  echo "examples/rutile.cif: $1 s CPU, peak $(awk -v k="$2" 'BEGIN { printf "%.1f", k / 1024 }') MB$(status "$3")"
done
