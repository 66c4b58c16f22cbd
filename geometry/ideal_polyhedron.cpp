// Ideal polyhedron of each coordination polyhedron: its name, its volume and the volume distortion.
#include "geometry/ideal_polyhedron.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/face_text.hpp"
#include "geometry/faces.hpp"
#include "geometry/primitives.hpp"
#include "model/text_helpers.hpp"

namespace quarzel {

namespace {
// Four positions are coplanar when the coplanarity sign is below this.
constexpr double kCoplanarSign = 0.001;
// A three-position polyhedron smaller than this (Å³) is planar.
constexpr double kPlanarVolume = 0.001;
// Marker of DistanceToPlane for a plane through collinear points.
constexpr double kNoPlane = 99;

// Ratios of the volume of a sphere to that of the polyhedron inscribed in it.
constexpr double kTetrahedron = 8.1621;
// GetIdealPolVol divides the fitted-sphere volume SV by one of these ratios, so a smaller ratio
// gives a larger ideal volume. For example, SV = 10 Å³ with kCube gives 10 / 2.7206 ≈ 3.676 Å³.
constexpr double kSquarePyramid = 5.3014;
constexpr double kTrigonalBipyramid = 4.8368;
constexpr double kTrigonalPrism = 4.1888;
constexpr double kOctahedron = 3.1416;
constexpr double kSplitOctahedron = 3.0491;
constexpr double kMonocappedPrism = 3.1424;
constexpr double kPentagonalBipyramid = 2.6427;
constexpr double kCube = 2.7206;
constexpr double kSquareAntiprism = 1.7351;
constexpr double kBicappedPrism = 2.4891;
constexpr double kTricappedPrism = 2.0496;
constexpr double kElevenPositions = 1.7772;
constexpr double kHexagonalPrism = 2.0944;
constexpr double kIcosahedron = 1.6516;
}  // namespace

// The position count CN picks the family of shapes. Within it, the face count FN, the volume PV,
// the coplanarity sign CP or the Split code from SplitOctahedron picks the name. SV is ignored
// here; the parameter list is the same as GetIdealPolVol's, so callers pass both functions the
// same values.
std::string GetIdealPol(int CN, int FN, double PV, double /*SV*/, double CP, int Split) {
    switch (CN) {
        case 1: return "    -";
        case 2: return "dumb-bell";
        // A volume below kPlanarVolume counts as planar: PV = 0.0005 Å³ names a trigonal planar
        // shape, while PV = 0.002 Å³ names a pyramid.
        case 3: return PV < kPlanarVolume ? "trigonal planar" : "trigonal pyramid";
        case 4:
            // Only an exactly zero volume gives square planar. GetIdealPolyhedra passes a
            // WhichSide result as CP, which is -1, 0 or 1 (1 when SCoor is not 4), so the next
            // test passes only for 0.
            if (PV == 0) return "square planar";
            if (std::fabs(CP) < kCoplanarSign) return "square pyramid";
            return "tetrahedron";
        case 5:
            if (FN == 4) return "tetrahedron";
            if (FN == 5) return "square pyramid";
            if (FN == 6) return "trigonal bipyramid";
            return "";
        // Fewer than eight faces names a trigonal prism; eight or more names an octahedron.
        case 6: return FN < 8 ? "trigonal prism" : "octahedron";
        case 7:
            // Only 8, 9 or 10 faces name a shape. With 8 or 9 faces the Split code decides, and
            // Split 2 or 4 (undecided or not computed) gives n/a.
            if (FN < 8 || FN > 10) return "n/a";
            if (FN == 10) return "pentagonal bipyramid";
            if (Split == 0) return "split octahedron";
            if (Split == 1) return "monocapped trigonal prism";
            return "n/a";
        case 8:
            // Up to 8 faces is a cube, and both 11 and 12 name the bicapped prism. Nine faces, or
            // any count above 12, gives n/a.
            if (FN <= 8) return "cube";
            if (FN == 9) return "n/a";
            if (FN == 10) return "square antiprism";
            if (FN == 11 || FN == 12) return "bicapped trigonal prism";
            return "n/a";
        case 9: return "tricapped trigonal prism";
        case 10:
        case 11: return "n/a";
        case 12:
            // Twenty faces name an icosahedron, 14 to 19 a cubeoctahedron and fewer than 10 a
            // hexagonal prism. Counts of 10 to 13 and above 20 give an empty name.
            if (FN == 20) return "icosahedron";
            if (FN >= 14 && FN < 20) return "cubeoctahedron";
            if (FN < 10) return "hexagonal prism";
            return "";
        default: return "";
    }
}

// Picks the shape by tests like those of GetIdealPol and returns SV divided by that shape's ratio.
// Where GetIdealPol gives n/a or an empty name, a fallback branch here still picks a ratio for
// every CN from 3 to 12. The distortion is then measured against that fallback shape.
double GetIdealPolVol(int CN, int FN, double PV, double SV, double CP, int Split) {
    switch (CN) {
        case 1:
        // A zero ideal volume makes GetIdealPolyhedra set the distortion to 0 instead of dividing
        // by it.
        case 2: return 0;
        case 3: return PV < kPlanarVolume ? 0 : SV / kTetrahedron;
        case 4:
            // Square planar and square pyramid share the kSquarePyramid ratio.
            return (PV == 0 || std::fabs(CP) < kCoplanarSign) ? SV / kSquarePyramid : SV / kTetrahedron;
        case 5:
            if (FN == 4) return SV / kTetrahedron;
            if (FN == 5) return SV / kSquarePyramid;
            return SV / kTrigonalBipyramid;
        case 6: return FN < 8 ? SV / kTrigonalPrism : SV / kOctahedron;
        case 7:
            // Eight or nine faces with Split 0 or 1 choose the split octahedron or the monocapped
            // prism. Every other face count or Split code, including the default 4, falls through
            // to the pentagonal bipyramid.
            if ((FN == 8 || FN == 9) && Split == 0) return SV / kSplitOctahedron;
            if ((FN == 8 || FN == 9) && Split == 1) return SV / kMonocappedPrism;
            return SV / kPentagonalBipyramid;
        case 8:
            if (FN <= 8) return SV / kCube;
            // Nine to eleven faces use the antiprism ratio; twelve or more use the bicapped prism
            // ratio.
            if (FN <= 11) return SV / kSquareAntiprism;
            return SV / kBicappedPrism;
        case 9:
        case 10: return SV / kTricappedPrism;
        case 11: return SV / kElevenPositions;
        case 12: return FN < 10 ? SV / kHexagonalPrism : SV / kIcosahedron;
        default: return 0;
    }
}

// A, B and C are the expanded cross product (p2 − p1) × (p3 − p1), and D = −(A, B, C)·p1, so A x +
// B y + C z + D = 0 on the plane. For example, p1 = 0, p2 = (1,0,0), p3 = (0,1,0) give C = 1 and D
// = 0, so P = (0,0,2) is at distance 2.
double DistanceToPlane(const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& P) {
    const double x1 = p1[0], y1 = p1[1], z1 = p1[2], x2 = p2[0], y2 = p2[1], z2 = p2[2];
    const double x3 = p3[0], y3 = p3[1], z3 = p3[2], Px = P[0], Py = P[1], Pz = P[2];
    const double A = y1 * (z2 - z3) + y2 * (z3 - z1) + y3 * (z1 - z2);
    const double B = z1 * (x2 - x3) + z2 * (x3 - x1) + z3 * (x1 - x2);
    const double C = x1 * (y2 - y3) + x2 * (y3 - y1) + x3 * (y1 - y2);
    const double D = -(x1 * (y2 * z3 - y3 * z2) + x2 * (y3 * z1 - y1 * z3) + x3 * (y1 * z2 - y2 * z1));
    const double N = std::sqrt(A * A + B * B + C * C);
    // N is twice the triangle's area: three points on a line, up to rounding relative to the
    // triangle's size, span no plane.
    const double e1 = (x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1) + (z2 - z1) * (z2 - z1);
    const double e2 = (x3 - x1) * (x3 - x1) + (y3 - y1) * (y3 - y1) + (z3 - z1) * (z3 - z1);
    const double e3 = (x3 - x2) * (x3 - x2) + (y3 - y2) * (y3 - y2) + (z3 - z2) * (z3 - z2);
    // The bound scales with the longest squared edge, and N is also a squared length, so the test
    // does not depend on units. When all three points coincide, both sides are 0 and the plane is
    // rejected; the negated comparison also rejects a NaN.
    if (!(N > 1e-9 * std::max({e1, e2, e3}))) return kNoPlane;
    return std::fabs(A * Px + B * Py + C * Pz + D) / N;
}

// Takes the record's first two faces whose text has three blanks (quadrilaterals) and collects the
// vertices that only one of them has. It then compares CentroidCA with the mean distance of the
// centre from the four planes those vertices span.
int SplitOctahedron(const Model& m, int CA) {
    const TAtoms& r = CA > 0 ? m.AC[CA] : m.AA[-CA];
    std::string quads[2];
    int found = 0;
    for (int i = 1; i <= r.VolFaces && found < 2; ++i)
        if (CountBlanks(r.Faces[i]) == 3) quads[found++] = r.Faces[i];
    if (found < 2) return 2;
    const std::vector<int> off = UnsharedVertices(FaceVertices(quads[0]), FaceVertices(quads[1]));
    if (off.size() < 4) return 2;  // the two quadrilaterals leave fewer than four vertices
    // When there are more than four unshared vertices, only the first four are used.
    const int v[4] = {off[0], off[1], off[2], off[3]};
    Vec3 P[4];
    for (int c = 0; c < 4; ++c) {
        // Vertex numbers index the 1-based SBondCoor arrays; a number outside 1..kMaxLigands
        // answers 2 instead of reading beyond them.
        if (v[c] < 1 || v[c] > kMaxLigands) return 2;
        P[c] = ToCartesian(m.TM, Vec3{r.SBondCoorX[v[c]], r.SBondCoorY[v[c]], r.SBondCoorZ[v[c]]});
    }
    const Vec3 centre{r.CX, r.CY, r.CZ};
    auto dist = [&](const Vec3& a, const Vec3& b, const Vec3& c) { return DistanceToPlane(a, b, c, centre); };
    // The four planes are the four triples that can be taken from the four vertices.
    const double d1 = dist(P[0], P[1], P[2]), d2 = dist(P[0], P[1], P[3]);
    const double d3 = dist(P[1], P[2], P[3]), d4 = dist(P[0], P[2], P[3]);
    if (d1 == kNoPlane || d2 == kNoPlane || d3 == kNoPlane || d4 == kNoPlane) return 2;
    if (std::isnan(r.CentroidCA)) return 2;  // no centroid: neither kind can be told
    const double mean = (d1 + d2 + d3 + d4) / 4;
    // A CentroidCA above the mean gives a split octahedron (0); equal or below gives a monocapped
    // prism (1). For example, distances 0.5, 0.7, 0.6 and 0.6 have mean 0.6, so CentroidCA = 0.65
    // answers 0.
    return r.CentroidCA > mean ? 0 : 1;
}

// Reads IPFaces, PolVolume, SVolume and the face texts, which the earlier stages of
// RunPolyhedronGeometry fill. Centres are 1-based up to Length(side).
void GetIdealPolyhedra(Model& m, int ca) {
    const int side = ca == 1 ? 1 : 2;
    auto& recs = m.Side(side);
    for (int i = 1; i <= m.Length(side); ++i) {
        TAtoms& r = recs[i];
        // cop stays 1 unless there are exactly four positions. In that case, WhichSide places the
        // fourth against the plane of the first three, and 0 steers both lookups to the square
        // pyramid.
        double cop = 1;
        if (r.SCoor == 4) {
            auto s = [&r](int k) { return Vec3{r.SBondCoorX[k], r.SBondCoorY[k], r.SBondCoorZ[k]}; };
            cop = WhichSide(s(1), s(2), s(3), s(4));
        }
        // Small polyhedra skip the face search, which sets SCoor for the others.
        if (r.Coor < 3) r.SCoor = r.Coor;
        // 4 marks the Split code as not computed: GetIdealPol then answers n/a for 8 or 9 faces,
        // and GetIdealPolVol uses the pentagonal bipyramid.
        int split = 4;
        if (r.SCoor == 7) {
            int quads = 0;
            // Quadrilaterals are counted over FacesNo faces, while SplitOctahedron searches only
            // up to VolFaces.
            for (int k = 1; k <= r.FacesNo; ++k)
                if (CountBlanks(r.Faces[k]) == 3) ++quads;
            // Cations pass i and anions −i, matching the sign rule of SplitOctahedron.
            if (quads == 2) split = SplitOctahedron(m, side == 1 ? i : -i);
        }
        r.IdealPolyhedron = GetIdealPol(r.SCoor, r.IPFaces, r.PolVolume, r.SVolume, cop, split);
        r.IdealPolVolume = GetIdealPolVol(r.SCoor, r.IPFaces, r.PolVolume, r.SVolume, cop, split);
        // The distortion is |ideal − actual| / ideal. For example, an ideal volume of 4.0 Å³ and
        // PV = 3.6 Å³ give 0.1.
        r.IdealPolDistortion =
            r.IdealPolVolume == 0 ? 0 : std::fabs(r.IdealPolVolume - r.PolVolume) / r.IdealPolVolume;
        // Runs last for each centre because the quadrilateral count and SplitOctahedron above read
        // the face texts that it rewrites.
        FixFaces(m, side, i);
    }
}

}  // namespace quarzel
