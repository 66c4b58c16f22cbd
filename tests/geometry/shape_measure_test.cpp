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

TEST(ReferenceShapes, EveryShapeIsItsOwnMirrorImage) {
    // The reference shapes are achiral (each has a mirror plane or an improper axis: the muffin
    // MFF-9, Cs, only its mirror plane), so the measure, over rotations only, is 0 for the
    // mirror image too. A shape built with a twist would not be.
    std::mt19937 rng(9);
    for (const ReferenceShape& s : ReferenceShapes()) {
        ReferenceShape mirrored;
        for (const auto& v : s.vertices) mirrored.vertices.push_back({v[0], -v[1], v[2]});
        const Placed p = Place(mirrored, rng);
        EXPECT_NEAR(FitShape(s, p.centre, p.ligands).measure, 0, 1e-6) << s.code;
    }
}

// Angles (degrees) at the centre between vertex i and every other vertex, sorted.
std::vector<double> AnglesFrom(const ReferenceShape& s, std::size_t i) {
    std::vector<double> r;
    for (std::size_t j = 0; j < s.vertices.size(); ++j)
        if (j != i) {
            const auto& a = s.vertices[i];
            const auto& b = s.vertices[j];
            r.push_back(std::acos(std::clamp(a[0] * b[0] + a[1] * b[1] + a[2] * b[2], -1.0, 1.0)) * 180 / pi);
        }
    std::sort(r.begin(), r.end());
    return r;
}

TEST(ReferenceShapes, CappedOctahedronTriangularDodecahedronAndMuffin) {
    // COC-7 (as ChemEnv's face-capped octahedron FO:7): a regular octahedron, and a cap through
    // the centre of one face, at 54.736° (acos 1/√3) from its three vertices.
    const ReferenceShape& coc = *FindReferenceShape("COC-7");
    int caps = 0;
    for (std::size_t i = 0; i < coc.vertices.size(); ++i) {
        const auto a = AnglesFrom(coc, i);
        if (std::abs(a[2] - 54.7356) > 1e-3) continue;  // an octahedron vertex: 54.7° only to the cap
        ++caps;
        EXPECT_NEAR(a[0], 54.7356, 1e-3);
        EXPECT_NEAR(a[3], 125.2644, 1e-3);
        EXPECT_NEAR(a[5], 125.2644, 1e-3);
        for (std::size_t j = 0; j < coc.vertices.size(); ++j) {
            if (j == i) continue;
            int right = 0, straight = 0;
            for (std::size_t k = 0; k < coc.vertices.size(); ++k) {
                if (k == i || k == j) continue;
                const auto& u = coc.vertices[j];
                const auto& v = coc.vertices[k];
                const double d = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
                right += std::abs(d) < 1e-12;
                straight += std::abs(d + 1) < 1e-12;
            }
            EXPECT_EQ(right, 4);
            EXPECT_EQ(straight, 1);
        }
    }
    EXPECT_EQ(caps, 1);

    // TDD-8 (Hoard & Silverton, Inorg. Chem. 2 (1963) 235): two sets of four vertices (A, B)
    // at 35.2° and 73.5° from the S4 axis, alternately up and down; the A pairs lie in one
    // mirror plane above and in the other one below, so A vertices are 2·35.2° apart within a
    // pair and B vertices 2·73.5°. ChemEnv's DD:8 is instead the snub disphenoid (Johnson J84,
    // all edges equal), 2.565 from it.
    const ReferenceShape& tdd = *FindReferenceShape("TDD-8");
    EXPECT_EQ(tdd.orbitRepresentatives.size(), 2u);
    int pairsA = 0, pairsB = 0;
    for (std::size_t i = 0; i < tdd.vertices.size(); ++i) {
        const auto a = AnglesFrom(tdd, i);
        pairsA += std::count_if(a.begin(), a.end(), [](double x) { return std::abs(x - 70.4) < 1e-9; });
        pairsB += std::count_if(a.begin(), a.end(), [](double x) { return std::abs(x - 147.0) < 1e-9; });
    }
    EXPECT_EQ(pairsA, 4);  // two pairs, each counted from both ends
    EXPECT_EQ(pairsB, 4);
    const double u = 0.5, w = 0.783930924235, p = 0.644584273224, q = 0.205561565856;
    const Points snub = {{-u, 0, -w}, {u, 0, -w}, {0, -p, -q}, {0, p, -q}, {-p, 0, q}, {p, 0, q}, {0, -u, w}, {0, u, w}};
    EXPECT_NEAR(FitShape(tdd, {0, 0, 0}, snub).measure, 2.56524, 1e-5);

    // MFF-9 (Ruiz-Martínez, Casanova & Alvarez, Chem. Eur. J. 14 (2008) 1291): the muffin,
    // layers of 1, 5 and 3 vertices, Cs: no rotation keeps it, every vertex its own orbit.
    const ReferenceShape& mff = *FindReferenceShape("MFF-9");
    EXPECT_EQ(mff.orbitRepresentatives.size(), 9u);
    int apexes = 0;
    for (std::size_t i = 0; i < mff.vertices.size(); ++i) {
        const auto a = AnglesFrom(mff, i);
        if (std::abs(a[0] - a[4]) < 1e-9 && std::abs(a[5] - a[7]) < 1e-9 && a[5] > a[4] + 1) ++apexes;
    }
    EXPECT_EQ(apexes, 1);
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

TEST(ShapeMeasure, MeasuresBetweenIdealShapesAsChemEnvGivesThem) {
    // Measures of one ideal shape against another, each equal (to 1e-4) to the value pymatgen's
    // ChemEnv gives for the same point sets (bench/shape_references.py). Every one of these pairs
    // is symmetric. IC-12 against CO-12 has the closed form 50 − 20√5.
    struct Case {
        const char* shape;
        const char* reference;
        double measure;
    };
    const Case cases[] = {{"TBPY-5", "SPY-5", 7.34219},  {"CU-8", "SAPR-8", 10.98900},
                          {"PBPY-7", "COC-7", 9.16662},  {"COC-7", "CTPR-7", 7.62244},
                          {"TDD-8", "SAPR-8", 3.01623},  {"CO-12", "ACO-12", 7.36203},
                          {"IC-12", "CO-12", 50 - 20 * std::sqrt(5.0)}};
    std::mt19937 rng(4);
    for (const Case& c : cases)
        for (bool swap : {false, true}) {
            const char* shape = swap ? c.reference : c.shape;
            const char* reference = swap ? c.shape : c.reference;
            const Placed p = Place(*FindReferenceShape(shape), rng);
            EXPECT_NEAR(FitShape(*FindReferenceShape(reference), p.centre, p.ligands).measure, c.measure, 1e-5)
                << shape << " against " << reference;
        }
}

// A regular k-gon of radius rho at height z, turned by phase.
Points Ring(int k, double z, double rho, double phase) {
    Points v;
    for (int m = 0; m < k; ++m)
        v.push_back({rho * std::cos(phase + 2 * pi * m / k), rho * std::sin(phase + 2 * pi * m / k), z});
    return v;
}

TEST(ShapeMeasure, PolyhedraOnTheMinimalDistortionPathBetweenTwoShapes) {
    // Casanova et al., J. Am. Chem. Soc. 126 (2004) 1755; Cirera, Ruiz & Alvarez, Organometallics
    // 24 (2005) 1556: a polyhedron on the minimal distortion path between shapes A and B has
    // asin(√S_A/10) + asin(√S_B/10) = asin(√S_AB/10) (path deviation 0). The path runs between
    // A and B turned and laid on A as closely as possible; each pair below is laid on a common
    // symmetry axis (the octahedron's C3 axis and the prism's twisted by 30°; the tetrahedron's
    // S4 axis and the square; the cube's C4 axis and the antiprism's squares turned by ∓22.5°).
    // The sum is larger wherever the search misses the least measure.
    const double s3 = std::sin(pi / 3), rho3 = 1 / std::sqrt(1 + s3 * s3);
    const double t4 = std::cos(pi / 4) / 2, rho4 = 1 / std::sqrt(1 + t4), h4 = rho4 * std::sqrt(t4);
    auto join = [](Points a, const Points& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const double a = std::sqrt(2.0 / 3), c = 1 / std::sqrt(3.0);
    struct Case {
        const char* a;
        const char* b;
        Points pa, pb;
    };
    const Case cases[] = {
        {"OC-6", "TPR-6", join(Ring(3, c, a, 0), Ring(3, -c, a, pi / 3)),
         join(Ring(3, rho3 * s3, rho3, pi / 6), Ring(3, -rho3 * s3, rho3, pi / 6))},
        {"T-4", "SP-4", {{a, 0, c}, {-a, 0, c}, {0, a, -c}, {0, -a, -c}}, {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}}},
        {"CU-8", "SAPR-8", join(Ring(4, c, a, 0), Ring(4, -c, a, 0)),
         join(Ring(4, h4, rho4, -pi / 8), Ring(4, -h4, rho4, pi / 8))},
    };
    auto angle = [](double S) { return std::asin(std::sqrt(std::max(S, 0.0)) / 10); };
    std::mt19937 rng(8);
    for (const Case& k : cases) {
        const ReferenceShape& A = *FindReferenceShape(k.a);
        const ReferenceShape& B = *FindReferenceShape(k.b);
        const double ab = angle(FitShape(B, {0, 0, 0}, k.pa).measure);
        EXPECT_NEAR(ab, angle(FitShape(A, {0, 0, 0}, k.pb).measure), 1e-9) << k.a;
        for (double x : {0.2, 0.5, 0.7}) {
            ReferenceShape path;
            for (std::size_t i = 0; i < k.pa.size(); ++i)
                path.vertices.push_back({(1 - x) * k.pa[i][0] + x * k.pb[i][0], (1 - x) * k.pa[i][1] + x * k.pb[i][1],
                                         (1 - x) * k.pa[i][2] + x * k.pb[i][2]});
            const Placed p = Place(path, rng);
            const double sa = FitShape(A, p.centre, p.ligands).measure, sb = FitShape(B, p.centre, p.ligands).measure;
            EXPECT_NEAR(angle(sa) + angle(sb), ab, 1e-7) << k.a << " to " << k.b << " at " << x;
            EXPECT_GT(sa, 0.1);
            EXPECT_GT(sb, 0.1);
        }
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
