// Tests of the geometric primitives: side tests, angles and the face-string set operations.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "geometry/face_text.hpp"
#include "geometry/faces.hpp"
#include "geometry/ideal_polyhedron.hpp"
#include "geometry/primitives.hpp"

namespace quarzel {
namespace {

Matrix3 CubicTM(double a) {
    Matrix3 tm;
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) tm[i][j] = i == j ? a : 0;
    return tm;
}

TEST(WhichSide, PointInPlaneAndWithinToleranceIsZero) {
    // Plane z = 0 through (0,0,0), (1,0,0), (0,1,0): the triple product of p - P equals -Pz.
    EXPECT_EQ(WhichSide({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.3, 0.3, 0}), 0);
    EXPECT_EQ(WhichSide({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.3, 0.3, 1e-8}), 0);
    EXPECT_EQ(WhichSide({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.3, 0.3, -1e-8}), 0);
    EXPECT_EQ(WhichSide({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.3, 0.3, 1e-6}), -1);
    EXPECT_EQ(WhichSide({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.3, 0.3, -1e-6}), 1);
}

TEST(Determinant, SarrusOfKnownMatrix) {
    // det [[2,0,1],[1,3,2],[1,1,1]] = 2(3-2) - 0 + 1(1-3) = 0; [[1,2,3],[0,4,5],[1,0,6]] = 22 (by hand).
    EXPECT_DOUBLE_EQ(Determinant({2, 0, 1}, {1, 3, 2}, {1, 1, 1}), 0);
    EXPECT_DOUBLE_EQ(Determinant({1, 2, 3}, {0, 4, 5}, {1, 0, 6}), 22);
}

TEST(DistanceToPlane, DistanceOrNoPlaneForALine) {
    struct Case {
        Vec3 p1, p2, p3, P;
        double distance;
    };
    const Case cases[] = {
        // Plane z = 2 through a triangle, the point above and below it (the side does not matter).
        {{0, 0, 2}, {3, 0, 2}, {0, 3, 2}, {1, 1, 5.5}, 3.5},
        {{0, 0, 2}, {3, 0, 2}, {0, 3, 2}, {1, 1, -1}, 3.0},
        // Plane x + y + z = 1: the origin lies 1/sqrt(3) from it.
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, 1 / std::sqrt(3.0)},
        // A point in the plane.
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.25, 0.25, 0.5}, 0.0},
        // Three points on one line span no plane, also far from the origin and off by rounding.
        {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {5, 0, 0}, 99},
        {{100.1, 200.2, 300.3}, {100.2, 200.4, 300.6}, {100.3, 200.6, 300.9}, {0, 0, 0}, 99},
    };
    for (const Case& c : cases) EXPECT_NEAR(DistanceToPlane(c.p1, c.p2, c.p3, c.P), c.distance, 1e-12);
}

TEST(TrueFace, CentralAtomOnTheOtherSideRulesTheTriangleOut) {
    GeomWork w;
    w.ClearLA();
    w.ligands = 4;
    // Central atom in slot 0 below the plane z = 0.5 of ligands 1..3, ligand 4 above it.
    w.LA[0] = {"", 0.5, 0.5, 0.4, 0, 0, 0};
    w.LA[1] = {"", 0.4, 0.4, 0.5, 0, 0, 0};
    w.LA[2] = {"", 0.6, 0.4, 0.5, 0, 0, 0};
    w.LA[3] = {"", 0.5, 0.6, 0.5, 0, 0, 0};
    w.LA[4] = {"", 0.5, 0.5, 0.6, 0, 0, 0};
    EXPECT_FALSE(TrueFace(w, 1, 2, 3));
    w.LA[0].Z = 0.55;  // now on the same side as ligand 4
    EXPECT_TRUE(TrueFace(w, 1, 2, 3));
}

TEST(DihedralAngle, FlatFoldAndDegenerate) {
    const Matrix3 tm = CubicTM(10);
    // Edge R–S along x; P and Q on opposite sides in the plane z = 0: flat.
    const TMPoint R{0, 0, 0}, S{0.1, 0, 0}, P{0.05, 0.1, 0}, Q{0.05, -0.1, 0};
    EXPECT_NEAR(DihedralAngle(tm, P, Q, R, S), 180.0, 0.05);
    // Q folded up to 90 degrees.
    EXPECT_NEAR(DihedralAngle(tm, P, TMPoint{0.05, 0, 0.1}, R, S), 90.0, 1e-4);
    // A repeated point gives a zero normal: 0.
    EXPECT_EQ(DihedralAngle(tm, R, Q, R, S), 0.0);
}

TEST(BondAngle, ParallelAndAntiparallelBondsAreClamped) {
    const Matrix3 tm = CubicTM(7.3);
    // Ligands in exactly the same direction: 0, not NaN from a cosine rounded above 1.
    const double same = BondAngle(tm, {0.5, 0.5, 0.5}, {0.61, 0.53, 0.47}, {0.72, 0.56, 0.44});
    EXPECT_FALSE(std::isnan(same));
    EXPECT_NEAR(same, 0.0, 1e-5);
    EXPECT_NEAR(BondAngle(tm, {0.5, 0.5, 0.5}, {0.61, 0.53, 0.47}, {0.39, 0.47, 0.53}), 180.0, 1e-5);
    EXPECT_NEAR(BondAngle(tm, {0.5, 0.5, 0.5}, {0.6, 0.5, 0.5}, {0.5, 0.6, 0.5}), 90.0, 1e-9);
}

TEST(SharedEdge, SharedEdgeOrNothing) {
    using Edge = std::optional<std::array<int, 2>>;
    struct Case {
        int a[3], b[3];
        Edge edge;
    };
    const Case cases[] = {
        {{1, 2, 3}, {2, 3, 4}, Edge{{2, 3}}},
        {{1, 2, 3}, {3, 4, 5}, std::nullopt},
        {{1, 12, 13}, {12, 13, 14}, Edge{{12, 13}}},
        {{1, 12, 5}, {12, 3, 4}, std::nullopt},  // one shared vertex is no edge
        {{13, 1, 12}, {12, 14, 13}, Edge{{13, 12}}},  // in the first triangle's order
        {{1, 2, 3}, {3, 2, 1}, Edge{{1, 2}}},  // the same triangle: its first two vertices
    };
    for (const Case& c : cases) EXPECT_EQ(SharedEdge(c.a, c.b), c.edge) << c.a[0] << " " << c.a[1] << " " << c.a[2];
}

TEST(UnsharedVertices, VerticesOffTheSharedEdge) {
    using V = std::vector<int>;
    EXPECT_EQ(UnsharedVertices({1, 2, 3, 4}, {3, 4, 5, 6}), (V{1, 2, 5, 6}));
    EXPECT_EQ(UnsharedVertices({1, 2, 11, 12}, {11, 12, 13, 14}), (V{1, 2, 13, 14}));  // 11 is not taken for 1
    EXPECT_EQ(UnsharedVertices({1, 2, 3, 4}, {4, 3, 2, 1}), V{});  // the same face
}

TEST(InFace, TriangleInsideQuadrilateral) {
    EXPECT_TRUE(InFace("2", "3", "4", "1", "2", "3", "4"));
    EXPECT_FALSE(InFace("2", "3", "5", "1", "2", "3", "4"));
}

TEST(GetDiagonal, ConvexQuadrilateralIsSplitBetweenTheApexes) {
    // Square 1 (x+), 2 (y+), 3 (x-), 4 (y-) made of the triangles 1 2 3 and 1 3 4 (shared edge 1–3):
    // the new diagonal joins the apexes 2 and 4, giving the triangles {1, 2, 4} and {3, 2, 4}.
    GeomWork w;
    w.ClearLA();
    w.LA[1] = {"", 0.6, 0.5, 0.5, 0, 0, 0};
    w.LA[2] = {"", 0.5, 0.6, 0.5, 0, 0, 0};
    w.LA[3] = {"", 0.4, 0.5, 0.5, 0, 0, 0};
    w.LA[4] = {"", 0.5, 0.4, 0.5, 0, 0, 0};
    EXPECT_EQ(GetDiagonal(w, 2, 4, 1, 3), (std::array<int, 4>{1, 3, 2, 4}));
}

TEST(FaceString, NumbersInTextOrder) {
    EXPECT_EQ(FaceString({9, 10, 2}), "10 2 9");
    EXPECT_EQ(FaceString({3, 1, 2, 4}), "1 2 3 4");
}

TEST(FaceString, VerticesReadBackInTheirOrder) {
    struct Case {
        const char* text;
        std::vector<int> vertices;
    };
    const Case cases[] = {
        {"10 2 9", {10, 2, 9}}, {"1 2 3 4", {1, 2, 3, 4}}, {"50", {50}}, {"", {}},
        {"1 2 x", {1, 2}},  // what is not a number ends the list
        {"1  2", {1}},      // so does a second blank
    };
    for (const Case& c : cases) EXPECT_EQ(FaceVertices(c.text), c.vertices) << c.text;
    for (const std::vector<int>& v : {std::vector<int>{9, 10, 2}, std::vector<int>{12, 3, 45, 1}})
        EXPECT_EQ(FaceString(FaceVertices(FaceString(v))), FaceString(v));
}

}  // namespace
}  // namespace quarzel
