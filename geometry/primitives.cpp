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

TMPoint ToCartesian(const Matrix3& TM, double x, double y, double z) {
    return {TM[1][1] * x + TM[1][2] * y + TM[1][3] * z, TM[2][1] * x + TM[2][2] * y + TM[2][3] * z,
            TM[3][1] * x + TM[3][2] * y + TM[3][3] * z};
}

double Determinant(double a11, double a12, double a13, double a21, double a22, double a23,
                   double a31, double a32, double a33) {
    return a11 * a22 * a33 + a21 * a32 * a13 + a31 * a12 * a23 - a13 * a22 * a31 -
           a23 * a32 * a11 - a33 * a12 * a21;
}

double VolumeDeterminant(const GeomWork& w, int i, int j, int k) {
    const auto& a = w.TH.at(static_cast<std::size_t>(i));
    const auto& b = w.TH.at(static_cast<std::size_t>(j));
    const auto& c = w.TH.at(static_cast<std::size_t>(k));
    return Determinant(a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2]);
}

double DistanceXYZ(double x1, double y1, double z1, double x2, double y2, double z2) {
    return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1) + (z2 - z1) * (z2 - z1));
}

int WhichSide(double x1, double y1, double z1, double x2, double y2, double z2, double x3,
              double y3, double z3, double Px, double Py, double Pz) {
    const double d1x = x1 - Px, d1y = y1 - Py, d1z = z1 - Pz;
    const double d2x = x2 - Px, d2y = y2 - Py, d2z = z2 - Pz;
    const double d3x = x3 - Px, d3y = y3 - Py, d3z = z3 - Pz;
    const double side = d1x * (d2y * d3z - d2z * d3y) + d2x * (d3y * d1z - d3z * d1y) +
                        d3x * (d1y * d2z - d1z * d2y);
    if (side < -kInPlaneTriple) return -1;
    if (side > kInPlaneTriple) return 1;
    return 0;
}

static const TLigand& Slot(const GeomWork& w, int i) { return w.LA.at(static_cast<std::size_t>(i)); }

double Coplanar(const GeomWork& w, int h, int i, int j, int k) {
    const TLigand &H = Slot(w, h), &I = Slot(w, i), &J = Slot(w, j), &K = Slot(w, k);
    const double ax = H.X - K.X, ay = H.Y - K.Y, az = H.Z - K.Z;
    const double bx = I.X - K.X, by = I.Y - K.Y, bz = I.Z - K.Z;
    const double cx = J.X - K.X, cy = J.Y - K.Y, cz = J.Z - K.Z;
    return ax * (by * cz - bz * cy) + ay * (bz * cx - bx * cz) + az * (bx * cy - by * cx);
}

bool TrueFace(const GeomWork& w, int i, int j, int k) {
    const TLigand &I = Slot(w, i), &J = Slot(w, j), &K = Slot(w, k);
    int below = 0, above = 0;
    for (int h = 0; h <= w.ligands; ++h) {
        if (h == i || h == j || h == k) continue;
        const TLigand& H = Slot(w, h);
        const int s = WhichSide(I.X, I.Y, I.Z, J.X, J.Y, J.Z, K.X, K.Y, K.Z, H.X, H.Y, H.Z);
        if (s < 0) ++below;
        if (s > 0) ++above;
        if (below > 0 && above > 0) return false;
    }
    return true;
}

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
    const double cosine = den != 0 ? num / den : 1.1;
    if (cosine < -1) return 180;
    if (cosine >= 1) return 0;
    return std::acos(cosine) * kDegPerRad;
}

double BondAngle(const Matrix3& TM, double XC, double YC, double ZC, double x1, double y1,
                 double z1, double x2, double y2, double z2) {
    const TMPoint c = ToCartesian(TM, XC, YC, ZC);
    const TMPoint l1 = ToCartesian(TM, x1, y1, z1), l2 = ToCartesian(TM, x2, y2, z2);
    const double d1x = l1.X - c.X, d1y = l1.Y - c.Y, d1z = l1.Z - c.Z;
    const double d2x = l2.X - c.X, d2y = l2.Y - c.Y, d2z = l2.Z - c.Z;
    const double den = std::sqrt(d1x * d1x + d1y * d1y + d1z * d1z) *
                       std::sqrt(d2x * d2x + d2y * d2y + d2z * d2z);
    if (den == 0) return 0;  // a ligand on the centre has no direction
    const double cosine = (d1x * d2x + d1y * d2y + d1z * d2z) / den;
    // Rounding can push the cosine of (anti)parallel bonds just past ±1.
    if (cosine < -1) return 180;
    if (cosine >= 1) return 0;
    return std::acos(cosine) * kDegPerRad;
}

std::optional<std::array<int, 2>> SharedEdge(const int (&a)[3], const int (&b)[3]) {
    std::array<int, 2> edge{};
    int n = 0;
    for (int x : a)
        for (int y : b)
            if (x == y && n < 2) edge[static_cast<std::size_t>(n++)] = x;
    if (n < 2) return std::nullopt;
    return edge;
}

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

std::vector<int> UnsharedVertices(const std::vector<int>& a, const std::vector<int>& b) {
    std::vector<int> r;
    for (int x : a)
        if (std::find(b.begin(), b.end(), x) == b.end()) r.push_back(x);
    for (int y : b)
        if (std::find(a.begin(), a.end(), y) == a.end()) r.push_back(y);
    return r;
}

}  // namespace quarzel
