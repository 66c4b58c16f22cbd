// Benchmark of the shape measures and distortion indices of every polyhedron of large cells
// (1000 cations + 1000 anions), as quarzel-cli --shapes computes them.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <random>
#include <vector>

#include "model/atoms.hpp"
#include "report/shape_table.hpp"

namespace {

using quarzel::Model;
using quarzel::TAtoms;
using Offsets = std::vector<std::array<double, 3>>;

// A P1 cell of nx × ny × nz sites of spacing d (Å): sites with even i+j+k are cations, the others
// anions; every site gets the given ligand offsets (Å), each moved by Gaussian noise of size
// `noise` (Å), as its polyhedron of bonded ligands.
std::unique_ptr<Model> GridCell(int nx, int ny, int nz, double d, const Offsets& cationLigands,
                                const Offsets& anionLigands, double noise) {
    auto m = std::make_unique<Model>();
    quarzel::SetDefaultSettings(*m);
    std::mt19937 rng(1);
    std::normal_distribution<double> g(0, noise > 0 ? noise : 1);
    const double edge[3] = {nx * d, ny * d, nz * d};
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
            m->TM[i][j] = i == j ? edge[i - 1] : 0;
            m->TMT[i][j] = i == j ? 1 / edge[i - 1] : 0;
        }
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
            for (int k = 0; k < nz; ++k) {
                const bool cation = (i + j + k) % 2 == 0;
                int& n = cation ? m->AClength : m->AAlength;
                TAtoms& r = (cation ? m->AC : m->AA)[static_cast<std::size_t>(++n)];
                const Offsets& lig = cation ? cationLigands : anionLigands;
                r.Atomlabel = (cation ? "M" : "X") + std::to_string(n);
                r.X = i / double(nx);
                r.Y = j / double(ny);
                r.Z = k / double(nz);
                r.Coor = static_cast<int>(lig.size());
                for (int b = 1; b <= r.Coor; ++b) {
                    const auto& o = lig[static_cast<std::size_t>(b - 1)];
                    auto jitter = [&] { return noise > 0 ? g(rng) : 0.0; };
                    r.BondCoorX[b] = r.X + (o[0] + jitter()) / edge[0];
                    r.BondCoorY[b] = r.Y + (o[1] + jitter()) / edge[1];
                    r.BondCoorZ[b] = r.Z + (o[2] + jitter()) / edge[2];
                    r.BW[b] = 1;
                }
            }
    return m;
}

Offsets Octahedron(double r) { return {{r, 0, 0}, {-r, 0, 0}, {0, r, 0}, {0, -r, 0}, {0, 0, r}, {0, 0, -r}}; }

Offsets Cube(double h) {
    Offsets v;
    for (double x : {-h, h})
        for (double y : {-h, h})
            for (double z : {-h, h}) v.push_back({x, y, z});
    return v;
}

Offsets Tetrahedron(double h) { return {{h, h, h}, {h, -h, -h}, {-h, h, -h}, {-h, -h, h}}; }

Offsets Cuboctahedron(double a) {
    const double h = a / 2;
    Offsets v;
    for (double s : {-h, h})
        for (double t : {-h, h}) {
            v.push_back({s, t, 0});
            v.push_back({s, 0, t});
            v.push_back({0, s, t});
        }
    return v;
}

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
