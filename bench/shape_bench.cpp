// Benchmark of the shape measures and distortion indices of every polyhedron of large cells
// (1000 cations + 1000 anions), as quarzel-cli --shapes computes them.
#include <benchmark/benchmark.h>

#include "grid_cell.hpp"
#include "model/atoms.hpp"
#include "report/shape_table.hpp"

namespace {

using quarzel::Model;
using quarzel::bench::Cuboctahedron;
using quarzel::bench::GridCell;
using quarzel::bench::Octahedron;
using quarzel::bench::Offsets;

Offsets Cube(double h) {
    Offsets v;
    for (double x : {-h, h})
        for (double y : {-h, h})
            for (double z : {-h, h}) v.push_back({x, y, z});
    return v;
}

Offsets Tetrahedron(double h) { return {{h, h, h}, {h, -h, -h}, {-h, h, -h}, {-h, -h, h}}; }

void Run(benchmark::State& state, const Model& m) {
    std::size_t rows = 0;
    for (auto _ : state) {
        auto r = quarzel::ShapeRows(m);
        rows = r.size();
        benchmark::DoNotOptimize(r);
    }
    state.counters["polyhedra"] = static_cast<double>(rows);
}

// Rock salt, 20 × 10 × 10 sites of 2.82 Å: 1000 Na and 1000 Cl octahedra (4 shapes each).
void BM_Shapes_RockSalt1000(benchmark::State& state) {
    Run(state, *GridCell(20, 10, 10, 2.82, Octahedron(2.82), Octahedron(2.82), 0));
}
BENCHMARK(BM_Shapes_RockSalt1000)->Unit(benchmark::kMillisecond);

// The same with every ligand moved by 0.05 Å (measures around 0.1 instead of 0).
void BM_Shapes_RockSalt1000Distorted(benchmark::State& state) {
    Run(state, *GridCell(20, 10, 10, 2.82, Octahedron(2.82), Octahedron(2.82), 0.05));
}
BENCHMARK(BM_Shapes_RockSalt1000Distorted)->Unit(benchmark::kMillisecond);

// 1000 cubes (5 shapes each) and 1000 tetrahedra (5 shapes each), moved by 0.05 Å.
void BM_Shapes_CubesTetrahedra1000Distorted(benchmark::State& state) {
    Run(state, *GridCell(20, 10, 10, 2.73, Cube(1.365), Tetrahedron(1.365), 0.05));
}
BENCHMARK(BM_Shapes_CubesTetrahedra1000Distorted)->Unit(benchmark::kMillisecond);

// 1000 cuboctahedra (5 twelve-vertex shapes each, seeded search) and 1000 octahedra.
void BM_Shapes_Cuboctahedra1000(benchmark::State& state) {
    Run(state, *GridCell(20, 10, 10, 3.9, Cuboctahedron(3.9), Octahedron(1.95), 0.05));
}
BENCHMARK(BM_Shapes_Cuboctahedra1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
