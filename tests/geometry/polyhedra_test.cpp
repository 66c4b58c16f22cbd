// Tests of the geometry run on ideal polyhedra: faces, volume, centroid, ideal polyhedron and dihedral angles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <string>

#include "geometry/dihedrals.hpp"
#include "geometry/pol_geometry.hpp"
#include "model/text_helpers.hpp"
#include "report/pol_report.hpp"
#include "polyhedron_fixture.hpp"

namespace quarzel {
namespace {

using test::Vec3;

// Volumes from the face search against the independent hull volume, Å³.
constexpr double kVolumeTol = 1e-6;
// Centroid quantities of regular polyhedra (exact in exact arithmetic).
constexpr double kExactTol = 1e-9;

std::vector<Vec3> Join(std::vector<Vec3> a, const std::vector<Vec3>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

int Quadrilaterals(const TAtoms& r) {
    int n = 0;
    for (int k = 1; k <= r.DispFacesNo; ++k)
        if (CountBlanks(r.Faces[k]) == 3) ++n;
    return n;
}

// The distinct dihedral-angle texts of a centre.
std::set<std::string> AngleTexts(const TAtoms& r) {
    std::set<std::string> s;
    for (int j = 1; j <= r.VolFaces; ++j) {
        const std::string& d = r.DAngles[j];
        for (std::size_t pos = 8; pos + 12 <= d.size(); pos += 12) s.insert(ElimLeadBlanks(d.substr(pos, 12)));
    }
    return s;
}

struct ShapeCase {
    const char* name;
    std::vector<Vec3> ligands;
    int faces;            // FacesNo (a quadrilateral counts once)
    int triangles;        // VolFaces
    int quadrilaterals;
    const char* ideal;
    bool regular;         // centred regular polyhedron: centroid on the centre, sphericity 1
    std::set<std::string> angles;  // every dihedral angle text ("" = not checked)
};

// Dihedral angles of the regular solids (by hand): tetrahedron arccos(1/3) = 70.53,
// octahedron arccos(-1/3) = 109.47, icosahedron 138.19, cube 90 (and 180 inside a square),
// cuboctahedron triangle–square arccos(-1/sqrt(3)) = 125.26.
std::vector<ShapeCase> Shapes() {
    using namespace test;
    return {
        {"Octahedron", Octahedron(2.0), 8, 8, 0, "octahedron", true, {"109.47"}},
        {"Tetrahedron", Tetrahedron(1.9), 4, 4, 0, "tetrahedron", true, {"70.53"}},
        {"TrigonalPrism", Join(Polygon(3, 1.6, 1.2), Polygon(3, 1.6, -1.2)), 5, 8, 3, "trigonal prism", false, {}},
        {"SquarePyramid", Join(Polygon(4, 2.0, 0), {{0, 0, 2.1}}), 5, 6, 1, "square pyramid", false, {}},
        {"TrigonalBipyramid", Join(Polygon(3, 2.0, 0), {{0, 0, 2.2}, {0, 0, -2.2}}), 6, 6, 0,
         "trigonal bipyramid", false, {}},
        {"Cube", Cube(2.4), 6, 12, 6, "cube", true, {"90.00", "180.00"}},
        {"SquareAntiprism",
         Join(Polygon(4, 2.0, 1.3), Polygon(4, 2.0, -1.3, std::numbers::pi / 4)), 10, 12, 2,
         "square antiprism", false, {}},
        // Twelve positions: matching triangles by text containment would find the face 1 5 6
        // inside the triangle 11 5 6 and lose it (13 faces).
        {"Cuboctahedron", Cuboctahedron(2.8), 14, 20, 6, "cubeoctahedron", true, {"125.26", "180.00"}},
        {"Icosahedron", Icosahedron(2.7), 20, 20, 0, "icosahedron", true, {"138.19"}},
        // Hexagons: six positions in one face plane make one face of four triangles.
        {"HexagonalPrism", Join(Polygon(6, 2.0, 1.2), Polygon(6, 2.0, -1.2)), 8, 20, 6, "hexagonal prism", false, {}},
        {"PentagonalBipyramid", Join(Polygon(5, 2.2, 0), {{0, 0, 2.0}, {0, 0, -2.0}}), 10, 10, 0,
         "pentagonal bipyramid", false, {}},
    };
}

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class IdealShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(IdealShapes, FacesVolumeCentroidNameAndAngles) {
    const ShapeCase& sc = GetParam();
    auto m = test::OneCentre(sc.ligands);
    RecordingSink sink;
    ASSERT_TRUE(RunPolyhedronGeometry(*m, sink));
    EXPECT_TRUE(sink.messages.empty());
    const TAtoms& r = m->AC[1];
    EXPECT_EQ(r.FacesNo, sc.faces);
    EXPECT_EQ(r.VolFaces, sc.triangles);
    EXPECT_EQ(r.DispFacesNo, r.VolFaces);
    EXPECT_EQ(Quadrilaterals(r), sc.quadrilaterals);
    EXPECT_EQ(r.IPFaces, sc.faces);
    EXPECT_EQ(r.SCoor, r.Coor);
    EXPECT_NEAR(r.PolVolume, test::HullVolume(sc.ligands, {0, 0, 0}), kVolumeTol);
    double parts = 0;
    for (int h = 1; h <= r.VolFaces; ++h) parts += r.PartVolumes[h];
    EXPECT_NEAR(parts, r.PolVolume, 1e-12);
    EXPECT_EQ(r.IdealPolyhedron, sc.ideal);
    if (sc.regular) {
        const double rad = std::sqrt(sc.ligands[0][0] * sc.ligands[0][0] + sc.ligands[0][1] * sc.ligands[0][1] +
                                     sc.ligands[0][2] * sc.ligands[0][2]);
        EXPECT_NEAR(r.CentroidCA, 0, kExactTol);
        EXPECT_NEAR(r.Xo, 0.5, kExactTol);
        EXPECT_NEAR(r.Yo, 0.5, kExactTol);
        EXPECT_NEAR(r.Zo, 0.5, kExactTol);
        EXPECT_NEAR(r.SRadius, rad, kExactTol);
        EXPECT_NEAR(r.SVolume, 4 * std::numbers::pi / 3 * rad * rad * rad, 1e-8);
        EXPECT_NEAR(r.LECC, 0, kExactTol);
        EXPECT_NEAR(r.SECC, 0, kExactTol);
        EXPECT_NEAR(r.CenBondSD, 0, 1e-7);
        EXPECT_NEAR(r.SPHL, 1, 1e-7);
        EXPECT_NEAR(r.SPHV, 1, 1e-7);
        // The ideal volume divides the sphere volume by the shape's own ratio (rounded to 4
        // decimals) for these four; a cuboctahedron shares the icosahedron's ratio.
        const std::set<std::string> ownRatio{"octahedron", "tetrahedron", "cube", "icosahedron"};
        if (ownRatio.count(sc.ideal)) {
            EXPECT_LT(r.IdealPolDistortion, 2e-4);
        }
    }
    if (!sc.angles.empty()) {
        EXPECT_EQ(AngleTexts(r), sc.angles);
    }
    // Every triangle of a closed surface has three neighbours.
    for (int j = 1; j <= r.VolFaces; ++j) EXPECT_EQ(r.AdjacentFaces[j].size(), 36u) << r.CPFaces[j];
}

INSTANTIATE_TEST_SUITE_P(Shapes, IdealShapes, ::testing::ValuesIn(Shapes()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Octahedron, VolumeIsFourThirdsRCubedAndIdealVolumeMatches) {
    const double r = 2.05;
    auto m = test::OneCentre(test::Octahedron(r));
    RecordingSink sink;
    ASSERT_TRUE(RunPolyhedronGeometry(*m, sink));
    const TAtoms& c = m->AC[1];
    EXPECT_NEAR(c.PolVolume, 4.0 / 3.0 * r * r * r, kVolumeTol);
    EXPECT_NEAR(c.IdealPolVolume, c.SVolume / 3.1416, 1e-12);
    EXPECT_TRUE(m->ShowingPolGeom);
    EXPECT_GE(m->timeelapsed3, 0.0);
}

TEST(Octahedron, AnionCentredViewUsesAnionRecords) {
    auto m = test::OneCentre(test::Octahedron(2.0));
    m->AA[1] = m->AC[1];
    m->AA[1].Atomlabel = "O1";
    m->AAlength = 1;
    m->AC[1].Coor = 0;
    m->ShowCations = false;
    RecordingSink sink;
    ASSERT_TRUE(RunPolyhedronGeometry(*m, sink));
    EXPECT_EQ(m->AA[1].FacesNo, 8);
    EXPECT_EQ(m->AA[1].IdealPolyhedron, "octahedron");
    EXPECT_EQ(m->AC[1].FacesNo, 0);
}

TEST(SquarePlanar, OneQuadrilateralZeroVolumeAndNoCentroid) {
    auto m = test::OneCentre(test::Polygon(4, 2.0, 0));
    m->AC[1].Xo = 42;  // an earlier value, not kept when the fit fails
    RecordingSink sink;
    ASSERT_TRUE(RunPolyhedronGeometry(*m, sink));
    const TAtoms& r = m->AC[1];
    EXPECT_EQ(r.FacesNo, 1);
    EXPECT_EQ(r.VolFaces, 2);
    EXPECT_EQ(CountBlanks(r.Faces[1]), 3);
    EXPECT_EQ(r.PolVolume, 0.0);
    EXPECT_EQ(r.IdealPolyhedron, "square planar");
    // Four ligands in one plane leave the sphere fit singular: a message, not a division by zero.
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0], "Could not calculate centroid for M1");
    EXPECT_TRUE(std::isnan(r.Xo));
    EXPECT_TRUE(std::isnan(r.SRadius));
}

TEST(ThreeLigands, CentroidIsCircumcentreNotMean) {
    // Ligands at (2,0,0), (0,2,0), (-2,0,0) around the centre: circumcentre = the centre, the
    // mean of the ligands is (0, 2/3, 0).
    auto m = test::OneCentre({{2, 0, 0}, {0, 2, 0}, {-2, 0, 0}});
    RecordingSink sink;
    ASSERT_TRUE(RunPolyhedronGeometry(*m, sink));
    const TAtoms& r = m->AC[1];
    EXPECT_NEAR(r.CentroidCA, 0, kExactTol);
    EXPECT_NEAR(r.SRadius, 2, kExactTol);
    EXPECT_EQ(r.IdealPolyhedron, "trigonal planar");
    EXPECT_EQ(r.IdealPolVolume, 0);
    EXPECT_EQ(r.DAngles[1], "n/a");
}

TEST(ThreeCollinearLigands, CentroidMessageOnlyForThatCentreAndLaterCentresComputed) {
    auto m = test::OneCentre({{2, 0, 0}, {-2, 0, 0}, {2.5, 0, 0}});
    test::AddCentre(*m, "M2", {0.25, 0.25, 0.25}, test::Octahedron(2.0));
    m->AC[2].Xo = 7;
    RecordingSink sink;
    ASSERT_TRUE(RunPolyhedronGeometry(*m, sink));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0], "Could not calculate centroid for M1");
    EXPECT_TRUE(std::isnan(m->AC[1].CentroidCA));
    EXPECT_EQ(m->AC[1].PolVolume, 0);  // three ligands on a line span no face
    EXPECT_EQ(m->AC[1].FacesNo, 0);
    // The octahedron after it gets its own centroid, at its centre.
    EXPECT_NEAR(m->AC[2].Xo, 0.25, 1e-12);
    EXPECT_NEAR(m->AC[2].SRadius, 2.0, 1e-12);
    // The later stages still run for every centre.
    EXPECT_EQ(m->AC[2].IdealPolyhedron, "octahedron");
    EXPECT_EQ(AngleTexts(m->AC[2]), std::set<std::string>{"109.47"});
}

TEST(FewLigands, OneAndTwoLigandsGetPlaceholders) {
    auto m = test::OneCentre({{2, 0, 0}});
    test::AddCentre(*m, "M2", {0.25, 0.25, 0.25}, {{2, 0, 0}, {-2, 0, 0}});
    RecordingSink sink;
    ASSERT_TRUE(RunPolyhedronGeometry(*m, sink));
    EXPECT_EQ(m->AC[1].IdealPolyhedron, "    -");
    EXPECT_EQ(m->AC[2].IdealPolyhedron, "dumb-bell");
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(m->AC[i].Xo, 1);
        EXPECT_EQ(m->AC[i].IdealPolVolume, 0);
        EXPECT_EQ(m->AC[i].DAngles[1], "n/a");
        EXPECT_EQ(m->AC[i].FacesNo, 0);
    }
}

TEST(SplitPositions, CloseLigandsMergeInTheFaceCount) {
    // An octahedron with a second position 0.5 Å beside one vertex (MaxSDist 0.8 Å).
    auto lig = test::Octahedron(2.0);
    lig.push_back({2.0, 0.5, 0});
    auto m = test::OneCentre(lig);
    RecordingSink sink;
    ASSERT_TRUE(RunPolyhedronGeometry(*m, sink));
    const TAtoms& r = m->AC[1];
    EXPECT_EQ(r.SCoor, 6);
    EXPECT_EQ(r.IPFaces, 8);
    EXPECT_EQ(r.IdealPolyhedron, "octahedron");
    EXPECT_NEAR(r.PolVolume, test::HullVolume(lig, {0, 0, 0}), kVolumeTol);
}

TEST(TwelveLigands, WorkingOrderIsTextOrderAndFacesShowBondNumbers) {
    const auto lig = test::Icosahedron(2.7);
    auto m = test::OneCentre(lig);
    RecordingSink sink;
    ASSERT_TRUE(RunPolyhedronGeometry(*m, sink));
    const TAtoms& r = m->AC[1];
    const char* order[] = {"1", "10", "11", "12", "2", "3", "4", "5", "6", "7", "8", "9"};
    for (int p = 1; p <= 12; ++p) EXPECT_EQ(r.SplitTable[p], order[p - 1]);
    // Every display face is a triangle of bond numbers whose ligands are mutually at edge length.
    const double edge = 2.7 / std::sin(2 * std::numbers::pi / 5);
    for (int k = 1; k <= r.DispFacesNo; ++k) {
        int v[3];
        for (int c = 0; c < 3; ++c) v[c] = std::stoi(GetCol(' ', r.Faces[k], c));
        for (int c = 0; c < 3; ++c) {
            const Vec3 &a = lig[static_cast<std::size_t>(v[c] - 1)], &b = lig[static_cast<std::size_t>(v[(c + 1) % 3] - 1)];
            EXPECT_NEAR(std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]), edge, 1e-9) << r.Faces[k];
        }
    }
}

TEST(TwelveLigands, DistortedIcosahedronAnglesFollowTheTriangleNumbers) {
    // Off-regular 12-vertex polyhedron: the angle printed beside a triangle pair must be the one of
    // those triangles. Checked against the angle computed here from the working-position triangles.
    auto lig = test::Icosahedron(2.7);
    for (std::size_t k = 0; k < lig.size(); ++k) lig[k][0] *= 1.0 + 0.03 * static_cast<double>(k);
    auto m = test::OneCentre(lig);
    RecordingSink sink;
    ASSERT_TRUE(RunPolyhedronGeometry(*m, sink));
    const TAtoms& r = m->AC[1];
    auto vertex = [&](int working) { return lig[static_cast<std::size_t>(std::stoi(r.SplitTable[working]) - 1)]; };
    for (int j = 1; j <= r.VolFaces; ++j) {
        int a[3];
        for (int c = 0; c < 3; ++c) a[c] = std::stoi(GetCol(' ', r.CPFaces[j], c));
        const std::string& adj = r.AdjacentFaces[j];
        for (std::size_t pos = 0, n = 0; pos + 12 <= adj.size(); pos += 12, ++n) {
            const std::string other = ElimLeadBlanks(adj.substr(pos, 12));
            int b[3];
            for (int c = 0; c < 3; ++c) b[c] = std::stoi(GetCol(' ', other, c));
            // Unshared vertices p (of j) and q (of the neighbour), shared edge s–t.
            std::vector<int> shared;
            int p = 0, q = 0;
            for (int x : a) {
                if (x == b[0] || x == b[1] || x == b[2]) shared.push_back(x);
                else p = x;
            }
            for (int x : b) {
                if (x != a[0] && x != a[1] && x != a[2]) q = x;
            }
            ASSERT_EQ(shared.size(), 2u);
            // Angle between the outward faces = 180 − angle between the outward normals.
            const Vec3 s = vertex(shared[0]), t = vertex(shared[1]), P = vertex(p), Q = vertex(q);
            auto sub = [](Vec3 u, Vec3 v) { return Vec3{u[0] - v[0], u[1] - v[1], u[2] - v[2]}; };
            auto cross = [](Vec3 u, Vec3 v) {
                return Vec3{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
            };
            const Vec3 e = sub(t, s);
            const Vec3 n1 = cross(e, sub(P, s)), n2 = cross(e, sub(Q, s));
            const double cosang = (n1[0] * n2[0] + n1[1] * n2[1] + n1[2] * n2[2]) /
                                  (std::hypot(n1[0], n1[1], n1[2]) * std::hypot(n2[0], n2[1], n2[2]));
            const double expected = std::acos(cosang) * 180 / std::numbers::pi;
            const double printed = std::stod(r.DAngles[j].substr(8 + 12 * n, 12));
            EXPECT_NEAR(printed, expected, 0.011) << r.CPFaces[j] << " / " << other;
        }
    }
}

TEST(ManyLigands, TwentyFourPositionsFitTheWorkingTable) {
    const auto lig = test::SpherePoints(24, 2.6);
    auto m = test::OneCentre(lig);
    RecordingSink sink;
    ASSERT_TRUE(RunPolyhedronGeometry(*m, sink));
    EXPECT_TRUE(sink.messages.empty());
    const TAtoms& r = m->AC[1];
    EXPECT_EQ(r.VolFaces, 2 * 24 - 4);  // Euler: a triangulated sphere of V vertices
    EXPECT_NEAR(r.PolVolume, test::HullVolume(lig, {0, 0, 0}), kVolumeTol);
    EXPECT_EQ(r.IdealPolyhedron, "");
}

TEST(ManyLigands, MoreThanFiftyTrianglesStopTheRunWithBothMessages) {
    auto m = test::OneCentre(test::Octahedron(2.0));
    test::AddCentre(*m, "M2", {0.25, 0.25, 0.25}, test::SpherePoints(30, 2.6));  // 56 triangles
    test::AddCentre(*m, "M3", {0.75, 0.75, 0.75}, test::Octahedron(2.0));
    RecordingSink sink;
    EXPECT_FALSE(RunPolyhedronGeometry(*m, sink));
    ASSERT_EQ(sink.messages.size(), 2u);
    EXPECT_EQ(sink.messages[0],
              "The number of polyhedral faces exceeds limit. Reduce coordination radius threshold.");
    EXPECT_EQ(sink.messages[1],
              "The number of polyhedral faces for M2 exceeds limit. Reduce coordination radius threshold.");
    EXPECT_FALSE(m->ShowingPolGeom);
    EXPECT_EQ(m->AC[1].FacesNo, 8);
    EXPECT_EQ(m->AC[3].FacesNo, 0);  // not processed
}

}  // namespace
}  // namespace quarzel

namespace quarzel {
namespace {

// Seven positions: a trigonal prism (triangle radius 1.6 Å, height 2.4 Å) capped on one of its
// rectangles. Two quadrilaterals remain; their off-edge vertices are the capped rectangle, 0.8 Å
// from the prism axis. The central atom decides the name: near the axis, its distance from the
// centroid is below its distance from the rectangle's plane (monocapped trigonal prism); moved
// 0.7 Å towards the cap it lies 0.1 Å from that plane, farther from the centroid (split octahedron).
std::vector<test::Vec3> CappedPrism() {
    auto lig = test::Polygon(3, 1.6, 1.2);
    const auto low = test::Polygon(3, 1.6, -1.2);
    lig.insert(lig.end(), low.begin(), low.end());
    const double t = std::numbers::pi / 3;  // direction of the rectangle between vertices 0° and 120°
    lig.push_back({2.2 * std::cos(t), 2.2 * std::sin(t), 0});
    return lig;
}

TEST(SevenPositions, CentreNearTheAxisIsMonocappedTrigonalPrism) {
    const auto lig = CappedPrism();
    auto m = test::OneCentre(lig);
    RecordingSink sink;
    ASSERT_TRUE(RunPolyhedronGeometry(*m, sink));
    const TAtoms& r = m->AC[1];
    EXPECT_EQ(r.FacesNo, 8);
    EXPECT_EQ(Quadrilaterals(r), 2);
    EXPECT_EQ(r.IdealPolyhedron, "monocapped trigonal prism");
    EXPECT_NEAR(r.IdealPolVolume, r.SVolume / 3.1424, 1e-12);
    EXPECT_NEAR(r.PolVolume, test::HullVolume(lig, {0, 0, 0}), kVolumeTol);
}

TEST(SevenPositions, CentreNearTheCappedFaceIsSplitOctahedron) {
    const double t = std::numbers::pi / 3;
    auto lig = CappedPrism();
    const test::Vec3 shift{0.7 * std::cos(t), 0.7 * std::sin(t), 0};
    for (auto& v : lig) v = {v[0] - shift[0], v[1] - shift[1], v[2] - shift[2]};
    auto m = test::OneCentre(lig);
    RecordingSink sink;
    ASSERT_TRUE(RunPolyhedronGeometry(*m, sink));
    const TAtoms& r = m->AC[1];
    EXPECT_EQ(r.FacesNo, 8);
    EXPECT_GT(r.CentroidCA, 0.1);
    EXPECT_EQ(r.IdealPolyhedron, "split octahedron");
    EXPECT_NEAR(r.IdealPolVolume, r.SVolume / 3.0491, 1e-12);
}

TEST(FlatFold, TrianglesAtOneSeventyFiveDegreesMergeAtOneSixtyFiveStay) {
    // A square pyramid whose base is folded along its diagonal 2–4 (vertices 2 and 4 lowered).
    // Fold angle 175°: one non-coplanar quadrilateral keeping the two triangles; 165°: two faces.
    for (double fold : {175.0, 165.0}) {
        const double drop = 2.0 * std::tan((180.0 - fold) / 2 * std::numbers::pi / 180);
        std::vector<test::Vec3> lig{{2, 0, 0}, {0, 2, -drop}, {-2, 0, 0}, {0, -2, -drop}, {0, 0, 2.0}};
        auto m = test::OneCentre(lig, {0, 0, 0.0});
        RecordingSink sink;
        ASSERT_TRUE(RunPolyhedronGeometry(*m, sink));
        const TAtoms& r = m->AC[1];
        EXPECT_EQ(Quadrilaterals(r), fold > 170 ? 1 : 0) << fold;
        EXPECT_EQ(r.VolFaces, 6) << fold;
        EXPECT_NEAR(r.PolVolume, test::HullVolume(lig, {0, 0, 0}), kVolumeTol) << fold;
        if (fold > 170) {
            // The merging angle is a setting: at 176° the 175° fold stays two faces.
            m->MinDih = 176;
            ASSERT_TRUE(RunPolyhedronGeometry(*m, sink));
            EXPECT_EQ(Quadrilaterals(m->AC[1]), 0);
        }
    }
}

}  // namespace
}  // namespace quarzel

namespace quarzel {
namespace {

TEST(PositionsInsideAFace, FaceIsTheOutlineAndVolumeTheHull) {
    // Six positions in the plane z = 1.6 Å: a large triangle and, inside it, a small one (as the
    // oxygen layer above Li in LiTaO3). The top face is the large triangle alone.
    const auto lig = Join(Join(test::Polygon(3, 3.6, 1.6), test::Polygon(3, 1.5, 1.6, std::numbers::pi / 3)),
                          test::Polygon(3, 2.0, -1.5, std::numbers::pi / 3));
    auto m = test::OneCentre(lig);
    RecordingSink sink;
    ASSERT_TRUE(RunPolyhedronGeometry(*m, sink));
    const TAtoms& c = m->AC[1];
    std::vector<std::string> faces;
    for (int k = 1; k <= c.DispFacesNo; ++k) faces.push_back(c.Faces[k]);
    EXPECT_TRUE(std::find(faces.begin(), faces.end(), std::string("1 2 3")) != faces.end());
    EXPECT_NEAR(c.PolVolume, test::HullVolume(lig, {0, 0, 0}), kVolumeTol);
}

TEST(LigandOnAnEdge, CollinearPositionLeavesTheVolumeUnchanged) {
    // A ligand at the midpoint of the edge a–b of a triangular bipyramid, as symmetry puts a far
    // ligand exactly on the line between two others (rutile with a 4 Å threshold). The ligand on
    // the edge is no vertex: the faces are the hull's four triangles, none of them of zero area.
    const std::vector<Vec3> lig{{2, 0, 0}, {-1, 1.7, 0}, {2, 0, 1.5}, {2, 0, -1.5}, {-1, -1.7, 0}};
    auto m = test::OneCentre(lig);
    RecordingSink sink;
    ASSERT_TRUE(RunPolyhedronGeometry(*m, sink));
    const TAtoms& c = m->AC[1];
    EXPECT_EQ(c.FacesNo, 4);
    EXPECT_EQ(Quadrilaterals(c), 0);
    for (int k = 1; k <= c.VolFaces; ++k) EXPECT_GT(c.PartVolumes[k], 0.1) << c.CPFaces[k];
    EXPECT_NEAR(c.PolVolume, test::HullVolume(lig, {0, 0, 0}), kVolumeTol);
}

}  // namespace
}  // namespace quarzel

namespace quarzel {
namespace {

// Polyhedra whose faces hold five or more ligands, a ligand at a face's centre, or lie in one
// plane in a general orientation: faces and volume are those of the convex hull.
TEST(HullFaces, CoplanarLigandsMakeOneFace) {
    const double r = 2.0 * std::sqrt(3.0);  // cube corners at (±2, ±2, ±2)
    struct Case {
        const char* name;
        std::vector<Vec3> ligands;
        int faces;
        double volume;
    };
    std::vector<Vec3> centredHexagon = test::Polygon(6, 2.0, -1.0);
    centredHexagon.push_back({0, 0, -1.0});
    centredHexagon.push_back({0, 0, 2.0});
    const Case cases[] = {
        // Periclase's Mg at the default radius: the cube of the eight far O with an O at the
        // centre of every face: six faces, volume a³.
        {"cube with face centres", Join(test::Cube(r), test::Octahedron(2.0)), 6, 64.0},
        // A hexagonal pyramid whose base holds a seventh ligand at its centre.
        {"centred hexagonal pyramid", centredHexagon, 7, 6 * std::sqrt(3.0) / 4 * 4 * 3.0 / 3},
    };
    for (const Case& c : cases) {
        auto m = test::OneCentre(c.ligands);
        RecordingSink sink;
        ASSERT_TRUE(RunPolyhedronGeometry(*m, sink)) << c.name;
        const TAtoms& t = m->AC[1];
        EXPECT_EQ(t.FacesNo, c.faces) << c.name;
        EXPECT_NEAR(t.PolVolume, c.volume, 1e-9) << c.name;
        EXPECT_NEAR(t.PolVolume, test::HullVolume(c.ligands, {0, 0, 0}), 1e-9) << c.name;
    }
}

TEST(HullFaces, CollinearLigandsInAnyDirectionSpanNothing) {
    // Three ligands on a line that is no coordinate axis: rounding leaves them a tiny triangle,
    // which must not count as a face or give a circumcentre.
    const Vec3 u{0.5377, 0.3118, 0.7833};
    std::vector<Vec3> line;
    for (double t : {2.0, -2.0, 2.5}) line.push_back({t * u[0], t * u[1], t * u[2]});
    auto m = test::OneCentre(line);
    RecordingSink sink;
    ASSERT_TRUE(RunPolyhedronGeometry(*m, sink));
    const TAtoms& t = m->AC[1];
    EXPECT_EQ(t.FacesNo, 0);
    EXPECT_EQ(t.PolVolume, 0.0);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0], "Could not calculate centroid for M1");
}

TEST(HullFaces, SquarePlanarInAnyOrientationHasZeroVolume) {
    // A square turned out of the coordinate planes: its volume is rounding, not exactly zero,
    // unless judged against the polyhedron's size.
    const double c1 = std::cos(0.7), s1 = std::sin(0.7), c2 = std::cos(0.3), s2 = std::sin(0.3);
    std::vector<Vec3> square;
    for (const Vec3& p : test::Polygon(4, 2.07, 0, 0.2)) {
        const Vec3 q{c1 * p[0] - s1 * p[1], s1 * p[0] + c1 * p[1], p[2]};
        square.push_back({q[0], c2 * q[1] - s2 * q[2], s2 * q[1] + c2 * q[2]});
    }
    auto m = test::OneCentre(square);  // the centre at the square's centre
    RecordingSink sink;
    ASSERT_TRUE(RunPolyhedronGeometry(*m, sink));
    const TAtoms& t = m->AC[1];
    EXPECT_EQ(t.FacesNo, 1);
    EXPECT_EQ(t.PolVolume, 0.0);
    EXPECT_EQ(t.IdealPolyhedron, "square planar");
    // The failed sphere fit shows as "n/a", not as zeros.
    bool centroidLine = false;
    for (const std::string& l : LoadPolGeomResults(*m, ReportKind::GeometryDetailedCation))
        if (l.rfind("  Centroid", 0) == 0) centroidLine = l.find("n/a") != std::string::npos;
    EXPECT_TRUE(centroidLine);
}

TEST(Dihedrals, ATriangleTextThatNamesNoPositionsGetsNoAngles) {
    auto m = test::OneCentre(test::Octahedron(2.0));
    RecordingSink sink;
    ASSERT_TRUE(RunPolyhedronGeometry(*m, sink));
    TAtoms& r = m->AC[1];
    ASSERT_EQ(r.VolFaces, 8);
    // A text that is not three numbers, and one naming a position the polyhedron lacks.
    for (const char* bad : {"1 x", "1 2 99", ""}) {
        SCOPED_TRACE(bad);
        r.CPFaces[1] = bad;
        for (int j = 1; j <= r.VolFaces; ++j) r.DAngles[j].clear();
        EXPECT_NO_THROW(GetDihedrals(*m, 1));
        EXPECT_EQ(r.AdjacentFaces[1], "");
        EXPECT_EQ(r.DAngles[1], bad);
        // The other triangles keep their angles.
        for (int j = 2; j <= r.VolFaces; ++j) EXPECT_NE(r.DAngles[j].find('.'), std::string::npos) << j;
    }
}

}  // namespace
}  // namespace quarzel
