// Benchmark of the polyhedron geometry run on large cells: rock salt (1000 + 1000 atoms) and cuboctahedra.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

#include "geometry/pol_geometry.hpp"
#include "model/atoms.hpp"
#include "model/message_sink.hpp"

namespace {

using quarzel::Model;
using quarzel::TAtoms;
using Offsets = std::vector<std::array<double, 3>>;

// A P1 cell of nx × ny × nz sites of spacing d (Å): sites with even i+j+k are cations, the others
// anions; every site gets the given ligand offsets (Å) as its polyhedron.
std::unique_ptr<Model> GridCell(int nx, int ny, int nz, double d, const Offsets& cationLigands,
                                const Offsets& anionLigands) {
    auto m = std::make_unique<Model>();
    quarzel::SetDefaultSettings(*m);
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
                r.Atomlabel.assign(1, cation ? 'M' : 'X');
                r.Atomlabel.append(std::to_string(n));
                r.X = i / double(nx);
                r.Y = j / double(ny);
                r.Z = k / double(nz);
                r.CX = r.X * edge[0];
                r.CY = r.Y * edge[1];
                r.CZ = r.Z * edge[2];
                r.Coor = static_cast<int>(lig.size());
                for (int b = 1; b <= r.Coor; ++b) {
                    const auto& o = lig[static_cast<std::size_t>(b - 1)];
                    r.BondCoorX[b] = r.X + o[0] / edge[0];
                    r.BondCoorY[b] = r.Y + o[1] / edge[1];
                    r.BondCoorZ[b] = r.Z + o[2] / edge[2];
                }
            }
    return m;
}

Offsets OctahedronOffsets(double r) {
    return {{r, 0, 0}, {-r, 0, 0}, {0, r, 0}, {0, -r, 0}, {0, 0, r}, {0, 0, -r}};
}

// The twelve oxygen neighbours of the A site of a cubic perovskite (a = 3.9 Å).
Offsets CuboctahedronOffsets(double a) {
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

// Rock salt, 20 × 10 × 10 sites of 2.82 Å: 1000 Na and 1000 Cl, each in an octahedron.
void BM_Geometry_RockSalt1000(benchmark::State& state) {
    const auto oct = OctahedronOffsets(2.82);
    auto m = GridCell(20, 10, 10, 2.82, oct, oct);
    quarzel::NullSink sink;
    for (auto _ : state) benchmark::DoNotOptimize(quarzel::RunPolyhedronGeometry(*m, sink));
}
BENCHMARK(BM_Geometry_RockSalt1000)->Unit(benchmark::kMillisecond);

// 1000 twelve-coordinated centres (perovskite A sites in cuboctahedra).
void BM_Geometry_Cuboctahedra1000(benchmark::State& state) {
    auto m = GridCell(20, 10, 10, 3.9, CuboctahedronOffsets(3.9), OctahedronOffsets(1.95));
    quarzel::NullSink sink;
    for (auto _ : state) benchmark::DoNotOptimize(quarzel::RunPolyhedronGeometry(*m, sink));
}
BENCHMARK(BM_Geometry_Cuboctahedra1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
