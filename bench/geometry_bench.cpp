// Benchmark of the polyhedron geometry run on large cells: rock salt (1000 + 1000 atoms) and cuboctahedra.
#include <benchmark/benchmark.h>

#include "grid_cell.hpp"
#include "geometry/pol_geometry.hpp"
#include "model/atoms.hpp"
#include "model/message_sink.hpp"

namespace {

using quarzel::bench::Cuboctahedron;
using quarzel::bench::GridCell;
using quarzel::bench::Octahedron;

// Rock salt, 20 × 10 × 10 sites of 2.82 Å: 1000 Na and 1000 Cl, each in an octahedron.
void BM_Geometry_RockSalt1000(benchmark::State& state) {
    const auto oct = Octahedron(2.82);
    auto m = GridCell(20, 10, 10, 2.82, oct, oct);
    quarzel::NullSink sink;
    for (auto _ : state) benchmark::DoNotOptimize(quarzel::RunPolyhedronGeometry(*m, sink));
}
BENCHMARK(BM_Geometry_RockSalt1000)->Unit(benchmark::kMillisecond);

// 1000 twelve-coordinated centres (perovskite A sites in cuboctahedra).
void BM_Geometry_Cuboctahedra1000(benchmark::State& state) {
    auto m = GridCell(20, 10, 10, 3.9, Cuboctahedron(3.9), Octahedron(1.95));
    quarzel::NullSink sink;
    for (auto _ : state) benchmark::DoNotOptimize(quarzel::RunPolyhedronGeometry(*m, sink));
}
BENCHMARK(BM_Geometry_Cuboctahedra1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
