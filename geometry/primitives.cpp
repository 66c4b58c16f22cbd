// Geometric primitives of the polyhedron analysis: the working ligand table, determinants, sides, angles, face-string sets.
#include "geometry/primitives.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/text_helpers.hpp"

namespace quarzel {

namespace {
// A triple product of fractional difference vectors within this bound counts as "in the plane".
constexpr double kInPlaneTriple = 1e-7;
// Degrees per radian.
constexpr double kDegPerRad = 180 / std::numbers::pi;
}  // namespace

void GeomWork::ClearLA() {
    for (auto& s : LA) s = TLigand{};
}

// TM is 1-based: Cartesian component r is the dot product of row TM[r][1..3] with (x, y, z).
TMPoint ToCartesian(const Matrix3& TM, double x, double y, double z) {
    return {TM[1][1] * x + TM[1][2] * y + TM[1][3] * z, TM[2][1] * x + TM[2][2] * y + TM[2][3] * z,
            TM[3][1] * x + TM[3][2] * y + TM[3][3] * z};
}

Vec3 ToCartesian(const Matrix3& TM, const Vec3& f) {
    const TMPoint c = ToCartesian(TM, f[0], f[1], f[2]);
    return {c.X, c.Y, c.Z};
}

double Determinant(const Vec3& r1, const Vec3& r2, const Vec3& r3) {
    const double a11 = r1[0], a12 = r1[1], a13 = r1[2];
    const double a21 = r2[0], a22 = r2[1], a23 = r2[2];
    const double a31 = r3[0], a32 = r3[1], a33 = r3[2];
    return a11 * a22 * a33 + a21 * a32 * a13 + a31 * a12 * a23 - a13 * a22 * a31 -
           a23 * a32 * a11 - a33 * a12 * a21;
}

double VolumeDeterminant(const GeomWork& w, int i, int j, int k) {
    // at() throws std::out_of_range for an index outside 0..kWorkSlots instead of reading past the
    // table.
    const auto& a = w.TH.at(static_cast<std::size_t>(i));
    const auto& b = w.TH.at(static_cast<std::size_t>(j));
    const auto& c = w.TH.at(static_cast<std::size_t>(k));
    return Determinant(a, b, c);
}

double DistanceXYZ(const Vec3& p1, const Vec3& p2) {
    const Vec3 d = Sub(p2, p1);
    return std::sqrt(Dot(d, d));
}

// Shifting the plane points by P makes the sign of the triple product the orientation of p1, p2,
// p3 seen from P, so swapping two of them flips the answer. For example, p1 = (1,0,0), p2 =
// (0,1,0), p3 = (0,0,1) and P = 0 give +1.
int WhichSide(const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& P) {
    const Vec3 d1 = Sub(p1, P), d2 = Sub(p2, P), d3 = Sub(p3, P);
    // The triple product d1·(d2 × d3), each term in the order of its cyclic form.
    const double side = d1[0] * (d2[1] * d3[2] - d2[2] * d3[1]) + d2[0] * (d3[1] * d1[2] - d3[2] * d1[1]) +
                        d3[0] * (d1[1] * d2[2] - d1[2] * d2[1]);
    // The tolerance is absolute, not scaled by edge lengths. With unit right-triangle edges, the
    // triple product equals the height, so a point 1e-8 off the plane still answers 0.
    if (side < -kInPlaneTriple) return -1;
    if (side > kInPlaneTriple) return 1;
    return 0;
}

static const TLigand& Slot(const GeomWork& w, int i) { return w.LA.at(static_cast<std::size_t>(i)); }

// Subtracting k makes the result independent of the origin. The value is six times the signed
// volume of the tetrahedron h, i, j, k in fractional units.
double Coplanar(const GeomWork& w, int h, int i, int j, int k) {
    const Vec3 k0 = Slot(w, k).Frac();
    return Dot(Sub(Slot(w, h).Frac(), k0), Cross(Sub(Slot(w, i).Frac(), k0), Sub(Slot(w, j).Frac(), k0)));
}

// Points that WhichSide puts in the plane count for neither side, so a coplanar fourth corner of a
// square does not reject a face through three of its corners. Slot 0, the central atom, must lie
// on the same side as the ligands.
bool TrueFace(const GeomWork& w, int i, int j, int k) {
    const TLigand &I = Slot(w, i), &J = Slot(w, j), &K = Slot(w, k);
    int below = 0, above = 0;
    for (int h = 0; h <= w.ligands; ++h) {
        if (h == i || h == j || h == k) continue;
        const TLigand& H = Slot(w, h);
        const int s = WhichSide(I.Frac(), J.Frac(), K.Frac(), H.Frac());
        if (s < 0) ++below;
        if (s > 0) ++above;
        if (below > 0 && above > 0) return false;
    }
    return true;
}

// Converts all four points to Cartesian and builds the normals (R − apex) × (S − apex) for apex P
// and for apex Q. When P and Q lie on opposite sides of R–S in one plane, the normals point
// opposite ways, giving 180.
double DihedralAngle(const Matrix3& TM, const TMPoint& P, const TMPoint& Q, const TMPoint& R,
                     const TMPoint& S) {
    const TMPoint p = ToCartesian(TM, P.X, P.Y, P.Z), q = ToCartesian(TM, Q.X, Q.Y, Q.Z);
    const TMPoint r = ToCartesian(TM, R.X, R.Y, R.Z), s = ToCartesian(TM, S.X, S.Y, S.Z);
    // Normal of the triangle (apex, R, S) with single-precision edge vectors and components.
    auto normal = [&](const TMPoint& apex) {
        const float ux = static_cast<float>(r.X - apex.X), uy = static_cast<float>(r.Y - apex.Y),
                    uz = static_cast<float>(r.Z - apex.Z);
        const float vx = static_cast<float>(s.X - apex.X), vy = static_cast<float>(s.Y - apex.Y),
                    vz = static_cast<float>(s.Z - apex.Z);
        return std::array<float, 3>{
            static_cast<float>(static_cast<double>(uy) * vz - static_cast<double>(uz) * vy),
            static_cast<float>(static_cast<double>(uz) * vx - static_cast<double>(ux) * vz),
            static_cast<float>(static_cast<double>(ux) * vy - static_cast<double>(uy) * vx)};
    };
    const auto A = normal(p);
    const auto B = normal(q);
    const double num = static_cast<double>(A[0]) * B[0] + static_cast<double>(A[1]) * B[1] +
                       static_cast<double>(A[2]) * B[2];
    const double den =
        std::sqrt(static_cast<double>(A[0]) * A[0] + static_cast<double>(A[1]) * A[1] +
                  static_cast<double>(A[2]) * A[2]) *
        std::sqrt(static_cast<double>(B[0]) * B[0] + static_cast<double>(B[1]) * B[1] +
                  static_cast<double>(B[2]) * B[2]);
    // A zero-length normal (apex on the line R–S, or coinciding points) gets the marker cosine
    // 1.1, which the next test maps to 0 degrees.
    const double cosine = den != 0 ? num / den : 1.1;
    // The cosine is clamped because rounding, made larger by the single-precision normals, can
    // push it past ±1, where acos would give NaN.
    if (cosine < -1) return 180;
    if (cosine >= 1) return 0;
    return std::acos(cosine) * kDegPerRad;
}

// All three points are converted before differencing, because fractional differences do not give
// angles in a non-orthogonal cell.
double BondAngle(const Matrix3& TM, const Vec3& centre, const Vec3& l1, const Vec3& l2) {
    const Vec3 c = ToCartesian(TM, centre);
    const Vec3 d1 = Sub(ToCartesian(TM, l1), c), d2 = Sub(ToCartesian(TM, l2), c);
    const double den = Norm(d1) * Norm(d2);
    if (den == 0) return 0;  // a ligand on the centre has no direction
    const double cosine = Dot(d1, d2) / den;
    // Rounding can push the cosine of (anti)parallel bonds just past ±1.
    if (cosine < -1) return 180;
    if (cosine >= 1) return 0;
    return std::acos(cosine) * kDegPerRad;
}

// Compares every pair of vertices; the n < 2 guard stops a third match from writing past the
// array. For example, a = {1,2,3} and b = {3,2,5} give the edge {2,3}.
std::optional<std::array<int, 2>> SharedEdge(const int (&a)[3], const int (&b)[3]) {
    std::array<int, 2> edge{};
    int n = 0;
    for (int x : a)
        for (int y : b)
            if (x == y && n < 2) edge[static_cast<std::size_t>(n++)] = x;
    if (n < 2) return std::nullopt;
    return edge;
}

// Joins the triangle labels that occur among the quadrilateral's labels with blanks, then requires
// exactly two blanks, that is, three matches. A label repeated in either list adds one match per
// equal pair, and labels holding blanks change the count.
bool InFace(const std::string& a1, const std::string& a2, const std::string& a3,
            const std::string& p1, const std::string& p2, const std::string& p3,
            const std::string& p4) {
    const std::string* tri[3] = {&a1, &a2, &a3};
    const std::string* quad[4] = {&p1, &p2, &p3, &p4};
    std::string text;
    for (const auto* a : tri)
        for (const auto* p : quad)
            if (*a == *p) text += *a + " ";
    if (!text.empty()) text.pop_back();
    return CountBlanks(text) == 2;
}

// Compares each element against the whole other list; duplicates within one list are kept. For
// example, a = {1,2,3,4} and b = {3,4,5,6} give {1,2,5,6}.
std::vector<int> UnsharedVertices(const std::vector<int>& a, const std::vector<int>& b) {
    std::vector<int> r;
    for (int x : a)
        if (std::find(b.begin(), b.end(), x) == b.end()) r.push_back(x);
    for (int y : b)
        if (std::find(a.begin(), a.end(), y) == a.end()) r.push_back(y);
    return r;
}

}  // namespace quarzel
