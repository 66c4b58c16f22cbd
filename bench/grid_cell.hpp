// Large generated cells for the benchmarks: a P1 grid of cation and anion sites, each with a
// given polyhedron of bonded ligands.
#pragma once

#include <array>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "model/atoms.hpp"

namespace quarzel::bench {

using Offsets = std::vector<std::array<double, 3>>;

// A P1 cell of nx × ny × nz sites of spacing d (Å): sites with even i+j+k are cations, the others
// anions; every site gets the given ligand offsets (Å), each moved by Gaussian noise of size
// `noise` (Å; 0 for none), as its polyhedron of bonded ligands of weight 1.
inline std::unique_ptr<Model> GridCell(int nx, int ny, int nz, double d, const Offsets& cationLigands,
                                       const Offsets& anionLigands, double noise = 0) {
    auto m = std::make_unique<Model>();
    SetDefaultSettings(*m);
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
                r.CX = r.X * edge[0];
                r.CY = r.Y * edge[1];
                r.CZ = r.Z * edge[2];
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

inline Offsets Octahedron(double r) { return {{r, 0, 0}, {-r, 0, 0}, {0, r, 0}, {0, -r, 0}, {0, 0, r}, {0, 0, -r}}; }

// The twelve neighbours at the edge midpoints of a cube of edge a (the A site of a cubic perovskite).
inline Offsets Cuboctahedron(double a) {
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

}  // namespace quarzel::bench
