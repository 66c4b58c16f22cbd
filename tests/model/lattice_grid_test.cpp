// Tests of the cell list: it must pick every point that has an image within reach, in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "model/lattice_grid.hpp"

namespace quarzel {
namespace {

constexpr double kDeg = std::numbers::pi / 180;

struct Cell {
    std::string name;
    double a, b, c, alpha, beta, gamma;  // Å, degrees
    double typicalReach, reach;          // sizing of the bins, reach of the look-ups
};

// Cartesian rows of the cell edges (a along x, b in the xy plane).
std::array<std::array<double, 3>, 3> Edges(const Cell& k) {
    const double ca = std::cos(k.alpha * kDeg), cb = std::cos(k.beta * kDeg), cg = std::cos(k.gamma * kDeg),
                 sg = std::sin(k.gamma * kDeg);
    const double cx = k.c * cb, cy = k.c * (ca - cb * cg) / sg;
    return {{{k.a, 0, 0}, {k.b * cg, k.b * sg, 0}, {cx, cy, std::sqrt(k.c * k.c - cx * cx - cy * cy)}}};
}

double Distance(const std::array<std::array<double, 3>, 3>& e, double dx, double dy, double dz) {
    double s = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        const double v = dx * e[0][i] + dy * e[1][i] + dz * e[2][i];
        s += v * v;
    }
    return std::sqrt(s);
}

// Points spread over a few cells (coordinates from -1.5 to 2.5), from a fixed generator.
std::vector<std::array<double, 3>> Points(int n, unsigned seed) {
    std::vector<std::array<double, 3>> p;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<double>((seed >> 8) & 0xffffff) / 0xffffff;
    };
    for (int i = 0; i < n; ++i) p.push_back({next() * 4 - 1.5, next() * 4 - 1.5, next() * 4 - 1.5});
    // Points on bin and cell boundaries, where rounding could move them across.
    p.push_back({0, 0, 0});
    p.push_back({1, -1, 0.5});
    p.push_back({-0.0, 0.25, 0.75});
    p.push_back({0.9999999999999999, 1e-17, -1e-17});
    return p;
}

// Sheared, flat, tiny and ordinary cells, with reaches below and above their edges.
const Cell kCells[] = {
    {"cubic", 20, 20, 20, 90, 90, 90, 3, 3},
    {"cubic, reach above the bins", 20, 20, 20, 90, 90, 90, 2, 6.5},
    {"strongly sheared", 18, 15, 22, 60, 115, 70, 3, 3.5},
    {"hexagonal", 17, 17, 9, 90, 90, 120, 3, 4},
    {"one short edge (reach above the cell)", 1.2, 25, 25, 90, 90, 90, 3, 4},
    {"flat and sheared", 30, 30, 2.5, 100, 80, 125, 2.5, 3},
};

TEST(LatticeGrid, PicksEveryPointWithAnImageWithinReachInAscendingOrder) {
    for (const Cell& k : kCells) {
        SCOPED_TRACE(k.name);
        const auto e = Edges(k);
        const auto h = PlaneSpacings(k.a, k.b, k.c, k.alpha * kDeg, k.beta * kDeg, k.gamma * kDeg);
        const auto pts = Points(300, 7);
        const LatticeGrid grid(pts, h, k.typicalReach);
        ASSERT_TRUE(grid.Usable());
        const auto centres = Points(40, 99);
        int looked = 0, picked = 0, within = 0;
        for (const auto& c : centres) {
            std::vector<int> out;
            if (!grid.Select(c[0], c[1], c[2], k.reach, out)) continue;
            ++looked;
            picked += static_cast<int>(out.size());
            EXPECT_TRUE(std::is_sorted(out.begin(), out.end()));
            EXPECT_EQ(std::adjacent_find(out.begin(), out.end()), out.end());
            for (std::size_t j = 0; j < pts.size(); ++j) {
                // Exhaustive over translations enough to cover the reach from any of the cells.
                bool near = false;
                std::array<int, 3> span{};
                for (std::size_t a = 0; a < 3; ++a) span[a] = static_cast<int>(std::ceil(k.reach / h[a])) + 5;
                for (int tx = -span[0]; tx <= span[0] && !near; ++tx)
                    for (int ty = -span[1]; ty <= span[1] && !near; ++ty)
                        for (int tz = -span[2]; tz <= span[2] && !near; ++tz)
                            near = Distance(e, c[0] - pts[j][0] - tx, c[1] - pts[j][1] - ty, c[2] - pts[j][2] - tz) <=
                                   k.reach;
                if (!near) continue;
                ++within;
                EXPECT_TRUE(std::binary_search(out.begin(), out.end(), static_cast<int>(j)))
                    << "point " << j << " missed for centre " << c[0] << " " << c[1] << " " << c[2];
            }
        }
        EXPECT_GT(looked, 0);
        EXPECT_GT(within, 0);
    }
}

TEST(LatticeGrid, PicksFewPointsOfALargeCell) {
    // 40 Å cubic cell, 4000 points, reach 3 Å: a centre needs only the bins around it.
    const auto pts = Points(4000, 3);
    const LatticeGrid grid(pts, {40, 40, 40}, 3);
    std::vector<int> out;
    ASSERT_TRUE(grid.Select(0.5, 0.5, 0.5, 3, out));
    EXPECT_LT(out.size(), pts.size() / 20);
}

TEST(LatticeGrid, FallsBackWhereItCannotBoundTheSearch) {
    const auto pts = Points(50, 5);
    std::vector<int> out{1, 2};
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // No plane spacing (a cell without volume), a reach that sizes nothing, a huge coordinate.
    EXPECT_FALSE(LatticeGrid(pts, {0, 10, 10}, 3).Select(0.5, 0.5, 0.5, 3, out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(LatticeGrid(pts, {10, 10, 10}, nan).Select(0.5, 0.5, 0.5, 3, out));
    EXPECT_FALSE(LatticeGrid({{1e6, 0, 0}, {0.5, 0.5, 0.5}}, {10, 10, 10}, 3).Select(0.5, 0.5, 0.5, 3, out));
    const LatticeGrid grid(pts, {10, 10, 10}, 3);
    // A reach that is not a number or covers the whole cell, a centre far away.
    EXPECT_FALSE(grid.Select(0.5, 0.5, 0.5, nan, out));
    EXPECT_FALSE(grid.Select(0.5, 0.5, 0.5, inf, out));
    EXPECT_FALSE(grid.Select(0.5, 0.5, 0.5, 50, out));
    EXPECT_FALSE(grid.Select(2e5, 0.5, 0.5, 3, out));
    // A negative reach picks nothing.
    EXPECT_TRUE(grid.Select(0.5, 0.5, 0.5, -1, out));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(PlaneSpacings(10, 10, 10, 0, 0, 0), (std::array<double, 3>{0, 0, 0}));
}

}  // namespace
}  // namespace quarzel
