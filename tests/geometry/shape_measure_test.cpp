// Tests of the continuous shape measures and the distortion indices of Robinson, Gibbs & Ribbe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <random>

#include "geometry/shape_measure.hpp"

namespace quarzel {
namespace {

using std::numbers::pi;

using Points = std::vector<ShapePoint>;

// Rotation matrix from a random unit quaternion.
std::array<std::array<double, 3>, 3> RandomRotation(std::mt19937& rng) {
    std::normal_distribution<double> g(0, 1);
    double w = g(rng), x = g(rng), y = g(rng), z = g(rng);
    const double n = std::sqrt(w * w + x * x + y * y + z * z);
    w /= n, x /= n, y /= n, z /= n;
    return {{{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
             {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
             {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}}};
}

// The shape's vertices (and its centre, the origin) rotated, scaled, moved and shuffled;
// `noise` adds Gaussian noise of that size (before scaling) to every ligand.
struct Placed {
    ShapePoint centre;
    Points ligands;
};
Placed Place(const ReferenceShape& s, std::mt19937& rng, double noise = 0) {
    const auto R = RandomRotation(rng);
    std::uniform_real_distribution<double> u(-5, 5);
    std::normal_distribution<double> g(0, noise > 0 ? noise : 1);
    const double scale = 1.3 + std::abs(u(rng)) / 2;
    const ShapePoint t{u(rng), u(rng), u(rng)};
    auto map = [&](ShapePoint p) {
        ShapePoint r{};
        for (int i = 0; i < 3; ++i)
            r[static_cast<std::size_t>(i)] = t[static_cast<std::size_t>(i)] +
                scale * (R[static_cast<std::size_t>(i)][0] * p[0] + R[static_cast<std::size_t>(i)][1] * p[1] +
                         R[static_cast<std::size_t>(i)][2] * p[2]);
        return r;
    };
    Placed out;
    out.centre = map({0, 0, 0});
    for (ShapePoint p : s.vertices) {
        if (noise > 0)
            for (double& c : p) c += g(rng);
        out.ligands.push_back(map(p));
    }
    std::shuffle(out.ligands.begin(), out.ligands.end(), rng);
    return out;
}

TEST(ReferenceShapes, TheListedShapesOfEveryVertexCountExist) {
    const std::vector<std::pair<int, std::vector<std::string>>> expected = {
        {2, {"L-2", "vT-2"}},
        {3, {"TP-3", "vT-3", "fvOC-3"}},
        {4, {"T-4", "SP-4", "SS-4", "vTBPY-4"}},
        {5, {"TBPY-5", "SPY-5", "PP-5"}},
        {6, {"OC-6", "TPR-6", "PPY-6", "HP-6"}},
        {7, {"PBPY-7", "COC-7", "CTPR-7"}},
        {8, {"CU-8", "SAPR-8", "TDD-8", "HBPY-8", "BTPR-8"}},
        {9, {"TCTPR-9", "CSAPR-9", "MFF-9"}},
        {10, {"PPR-10", "PAPR-10", "BCSAPR-10"}},
        {11, {"CPPR-11", "CPAPR-11"}},
        {12, {"CO-12", "IC-12", "ACO-12", "HPR-12"}},
    };
    for (const auto& [n, codes] : expected)
        for (const auto& code : codes) {
            const ReferenceShape* s = FindReferenceShape(code);
            ASSERT_NE(s, nullptr) << code;
            EXPECT_EQ(static_cast<int>(s->vertices.size()), n) << code;
            for (const auto& v : s->vertices) EXPECT_NEAR(std::hypot(v[0], v[1], v[2]), 1, 1e-12) << code;
        }
    EXPECT_TRUE(ReferenceShapesFor(13).empty());
    EXPECT_TRUE(ReferenceShapesFor(1).empty());
}

TEST(ShapeMeasure, EveryShapeIsZeroAgainstItselfUnderRotationScaleTranslationAndOrder) {
    std::mt19937 rng(7);
    for (const ReferenceShape& s : ReferenceShapes())
        for (int trial = 0; trial < 3; ++trial) {
            const Placed p = Place(s, rng);
            const ShapeFit fit = FitShape(s, p.centre, p.ligands);
            EXPECT_NEAR(fit.measure, 0, 1e-6) << s.code;
            EXPECT_NEAR(FitShape(s, p.centre, p.ligands, ShapeSearch::Seeded).measure, 0, 1e-6) << s.code;
            // The assignment found is a permutation that reproduces the measure.
            std::vector<int> sorted = fit.assignment;
            std::sort(sorted.begin(), sorted.end());
            std::vector<int> id(s.vertices.size());
            std::iota(id.begin(), id.end(), 0);
            EXPECT_EQ(sorted, id) << s.code;
            EXPECT_NEAR(AssignedShapeMeasure(s, p.centre, p.ligands, fit.assignment), fit.measure, 1e-9) << s.code;
        }
}

TEST(ShapeMeasure, PublishedMeasuresBetweenIdealShapes) {
    // Alvarez et al., Coord. Chem. Rev. 249 (2005) 1693: the octahedron and the trigonal prism are
    // 16.737 from each other; the tetrahedron and the square 33.333 (Cirera, Ruiz & Alvarez,
    // Chem. Eur. J. 12 (2006) 3162). The measure between two ideal shapes is symmetric.
    struct Case {
        const char* shape;
        const char* reference;
        double measure;
    };
    const Case cases[] = {{"TPR-6", "OC-6", 16.737}, {"OC-6", "TPR-6", 16.737},
                          {"SP-4", "T-4", 33.333}, {"T-4", "SP-4", 33.333}};
    std::mt19937 rng(3);
    for (const Case& c : cases) {
        const Placed p = Place(*FindReferenceShape(c.shape), rng);
        EXPECT_NEAR(FitShape(*FindReferenceShape(c.reference), p.centre, p.ligands).measure, c.measure, 5e-4)
            << c.shape << " against " << c.reference;
    }
}

TEST(ShapeMeasure, ExactSearchIsTheMinimumOverAllAssignments) {
    // Every assignment tried by brute force, on distorted polyhedra of up to seven ligands
    // against every shape of that size: the branch and bound must reach the minimum.
    std::mt19937 rng(11);
    for (int n = 2; n <= 7; ++n)
        for (const ReferenceShape* from : ReferenceShapesFor(n)) {
            const Placed p = Place(*from, rng, 0.15);
            for (const ReferenceShape* to : ReferenceShapesFor(n)) {
                std::vector<int> perm(static_cast<std::size_t>(n));
                std::iota(perm.begin(), perm.end(), 0);
                double best = 100;
                do best = std::min(best, AssignedShapeMeasure(*to, p.centre, p.ligands, perm));
                while (std::next_permutation(perm.begin(), perm.end()));
                EXPECT_NEAR(FitShape(*to, p.centre, p.ligands, ShapeSearch::Exact).measure, best, 1e-7)
                    << from->code << " against " << to->code;
            }
        }
}

TEST(ShapeMeasure, SeededSearchFindsTheExactMinimumOfModeratelyDistortedLargePolyhedra) {
    // Above eight ligands the seeded search is used; it must agree with the exact search
    // wherever the measure is below 5 (the best and usually the next shape of a polyhedron).
    std::mt19937 rng(5);
    for (int n = 9; n <= 12; ++n)
        for (const ReferenceShape* from : ReferenceShapesFor(n))
            for (int trial = 0; trial < 2; ++trial) {
                const Placed p = Place(*from, rng, 0.06);
                for (const ReferenceShape* to : ReferenceShapesFor(n)) {
                    const double exact = FitShape(*to, p.centre, p.ligands, ShapeSearch::Exact).measure;
                    if (exact >= 5) continue;
                    EXPECT_NEAR(FitShape(*to, p.centre, p.ligands).measure, exact, 1e-6)
                        << from->code << " against " << to->code;
                }
            }
}

TEST(ShapeMeasure, MismatchedSizesAndDegenerateInput) {
    const ReferenceShape& oc = *FindReferenceShape("OC-6");
    EXPECT_EQ(FitShape(oc, {0, 0, 0}, {{1, 0, 0}, {0, 1, 0}}).measure, 100);
    EXPECT_EQ(AssignedShapeMeasure(oc, {0, 0, 0}, Points(6, {1, 0, 0}), {0, 1, 2, 3, 4, 4}), 100);
    // All ligands on the centre: nothing to measure.
    const PolyhedronShape p = AnalyseShape({1, 1, 1}, Points(6, {1, 1, 1}));
    EXPECT_TRUE(p.measures.empty());
    EXPECT_TRUE(p.best.empty());
    EXPECT_TRUE(std::isnan(p.bestMeasure));
    EXPECT_DOUBLE_EQ(p.offCentring, 0);
}

TEST(AnalyseShape, BestAndNextShapeOfAnOctahedronAndCoordinationsWithoutShapes) {
    const Points oct = {{2, 0, 0}, {-2, 0, 0}, {0, 2, 0}, {0, -2, 0}, {0, 0, 2}, {0, 0, -2}};
    const PolyhedronShape p = AnalyseShape({0, 0, 0}, oct);
    EXPECT_EQ(p.coordination, 6);
    ASSERT_EQ(p.measures.size(), ReferenceShapesFor(6).size());
    EXPECT_EQ(p.best, "OC-6");
    EXPECT_NEAR(p.bestMeasure, 0, 1e-9);
    EXPECT_EQ(p.next, "TPR-6");
    EXPECT_NEAR(p.nextMeasure, 16.737, 5e-4);
    for (const auto& m : p.measures) EXPECT_GE(m.measure, p.bestMeasure);

    // One ligand and thirteen: no reference shapes, but the off-centring.
    const PolyhedronShape one = AnalyseShape({0, 0, 0}, {{0, 0, 1.5}});
    EXPECT_TRUE(one.measures.empty());
    EXPECT_DOUBLE_EQ(one.offCentring, 1.5);
    Points many;
    for (int i = 0; i < 13; ++i) many.push_back({std::cos(i * 0.5), std::sin(i * 0.5), 0.1 * i});
    EXPECT_TRUE(AnalyseShape({0, 0, 0}, many).measures.empty());
}

TEST(DistortionIndices, HandCalculationsOnDistortedOctahedraAndTetrahedron) {
    struct Case {
        const char* what;
        Points ligands;
        const char* reference;
        double lambda;  // NaN: not checked
        double sigma2;
    };
    const double t = 10 * pi / 180;
    const double nan = std::nan("");
    const Case cases[] = {
        // Axes 1, 1, 2: all angles 90° (σ² = 0); V = 4/3·2, l0 = 2^(1/3), <λ> = (2+2+8)/(6·2^(2/3)) = 2^(1/3).
        {"elongated octahedron", {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 2}, {0, 0, -2}}, "OC-6",
         std::cbrt(2.0), 0},
        // One ligand turned 10° in the xy plane: cis angles 80° and 100° once each, ten of 90°:
        // σ² = (10² + 10²)/11.
        {"octahedron with a tilted ligand",
         {{std::cos(t), std::sin(t), 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}, "OC-6", nan,
         200.0 / 11},
        // (±1, 0, 1/2), (0, ±1, −1/2): two angles of 126.870°, four of 101.537° against 109.471°:
        // σ² = 171.4476; V = 2/3, regular volume 8/(9√3)·l0³, <λ> = 1.25/l0² = 1.049934.
        {"flattened tetrahedron", {{1, 0, 0.5}, {-1, 0, 0.5}, {0, 1, -0.5}, {0, -1, -0.5}}, "T-4", 1.0499342082,
         171.4475904292},
        // A regular cube and a regular tetrahedron: <λ> = 1, σ² = 0.
        {"cube", {{1, 1, 1}, {1, 1, -1}, {1, -1, 1}, {1, -1, -1}, {-1, 1, 1}, {-1, 1, -1}, {-1, -1, 1}, {-1, -1, -1}},
         "CU-8", 1, 0},
    };
    for (const Case& c : cases) {
        const PolyhedronShape p = AnalyseShape({0, 0, 0}, c.ligands);
        EXPECT_EQ(p.distortionReference, c.reference) << c.what;
        if (!std::isnan(c.lambda)) {
            EXPECT_NEAR(p.quadraticElongation, c.lambda, 1e-9) << c.what;
        }
        EXPECT_NEAR(p.angleVariance, c.sigma2, 1e-8) << c.what;
    }
    // No index for shapes without the regular reference (five ligands).
    const PolyhedronShape five = AnalyseShape({0, 0, 0}, {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}});
    EXPECT_TRUE(five.distortionReference.empty());
    EXPECT_TRUE(std::isnan(five.quadraticElongation));
    EXPECT_TRUE(std::isnan(five.angleVariance));
}

TEST(DistortionIndices, BaurIndexAndOffCentring) {
    // Distances 1, 1, 1, 1, 1.5, 0.5 (mean 1): Δ = (0.5 + 0.5)/6; ligand mean (0, 0, 1/6).
    const PolyhedronShape q =
        AnalyseShape({0, 0, 0}, {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1.5}, {0, 0, -0.5}});
    EXPECT_NEAR(q.bondLengthDistortion, 1.0 / 6, 1e-12);
    EXPECT_NEAR(q.offCentring, 1.0 / 6, 1e-12);
}

}  // namespace
}  // namespace quarzel
