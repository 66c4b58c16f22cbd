// Centroid of the coordination polyhedra: least-squares sphere, eccentricity and sphericity.
#include "geometry/centroid.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quarzel {

namespace {
// A normal-equation determinant below this fraction of the cube of the largest matrix element
// means the ligands lie in one plane (or on a line) and the sphere has no unique centre.
constexpr double kSingularFit = 1e-12;
// Three positions whose triangle's squared area is below this fraction of the squared sum of its
// squared edges lie on one line (an area of about a billionth of the squared size).
constexpr double kCollinearRel = 1e-17;
// 4π, for the sphere volume 4π/3·r³.
constexpr double kFourPi = 12.566370614359172;
void MarkNoCentroid(TAtoms& r) {
    const double none = std::numeric_limits<double>::quiet_NaN();
    r.CXo = r.CYo = r.CZo = r.Xo = r.Yo = r.Zo = none;
    r.CentroidCA = r.SRadius = r.LECC = r.SECC = r.SVolume = r.CenBondSD = r.SPHL = r.SPHV = none;
    r.CenVector[1] = r.CenVector[2] = r.CenVector[3] = none;
    for (int k = 1; k <= r.Coor && k <= kMaxLigands; ++k) r.BondCenDist[k] = none;
}
}  // namespace

TCen Centroid(const Matrix3& TM, GeomWork& w, const DList& BCX,
              const DList& BCY, const DList& BCZ, int CN) {
    const TCen failed{kNoCentroid, kNoCentroid, kNoCentroid};
    for (int h = 1; h <= CN; ++h) {
        const TMPoint c = ToCartesian(TM, BCX[h], BCY[h], BCZ[h]);
        w.LA[h] = TLigand{w.LA[h].FaceLabel, BCX[h], BCY[h], BCZ[h], c.X, c.Y, c.Z};
    }
    if (CN == 3) {
        // Circumcentre in barycentric form: weights a²(b² + c² − a²) and so on.
        const TLigand &p1 = w.LA[1], &p2 = w.LA[2], &p3 = w.LA[3];
        const double l1 = DistanceXYZ(p2.Cart(), p3.Cart());
        const double l2 = DistanceXYZ(p3.Cart(), p1.Cart());
        const double l3 = DistanceXYZ(p1.Cart(), p2.Cart());
        const double s1 = l1 * l1, s2 = l2 * l2, s3 = l3 * l3;
        const double bx = s1 * (s2 + s3 - s1), by = s2 * (s1 + s3 - s2), bz = s3 * (s1 + s2 - s3);
        const double num = bx + by + bz;
        // Three ligands on a line (num is 16 times the squared area of their triangle), judged
        // against the triangle's size: rounding leaves collinear ligands a tiny area.
        const double size2 = (s1 + s2 + s3) * (s1 + s2 + s3);
        if (!(num > kCollinearRel * size2)) return failed;
        return {(bx * p1.CX + by * p2.CX + bz * p3.CX) / num, (bx * p1.CY + by * p2.CY + bz * p3.CY) / num,
                (bx * p1.CZ + by * p2.CZ + bz * p3.CZ) / num};
    }
    if (CN < 3) return failed;

    // Least-squares sphere: the centre c minimising Σ(|p − c|² − R²)² with R free.
    double Sx = 0, Sy = 0, Sz = 0, Sxx = 0, Syy = 0, Szz = 0, Sxy = 0, Sxz = 0, Syz = 0;
    double Sxxx = 0, Syyy = 0, Szzz = 0, Sxxy = 0, Sxxz = 0, Syyx = 0, Syyz = 0, Szzx = 0, Szzy = 0;
    for (int h = 1; h <= CN; ++h) {
        const double x = w.LA[h].CX, y = w.LA[h].CY, z = w.LA[h].CZ;
        Sx += x; Sy += y; Sz += z;
        Sxx += x * x; Syy += y * y; Szz += z * z;
        Sxy += x * y; Sxz += x * z; Syz += y * z;
        Sxxx += x * x * x; Syyy += y * y * y; Szzz += z * z * z;
        Sxxy += x * x * y; Sxxz += x * x * z;
        Syyx += y * y * x; Syyz += y * y * z;
        Szzx += z * z * x; Szzy += z * z * y;
    }
    const double n = CN, F = 2.0 / n, Q = Sxx + Syy + Szz;
    const double a11 = F * (n * Sxx - Sx * Sx), a12 = F * (n * Sxy - Sx * Sy), a13 = F * (n * Sxz - Sx * Sz);
    const double a22 = F * (n * Syy - Sy * Sy), a23 = F * (n * Syz - Sy * Sz), a33 = F * (n * Szz - Sz * Sz);
    const double a21 = a12, a31 = a13, a32 = a23;
    const double b1 = Sxxx + Syyx + Szzx - (Sx / n) * Q;
    const double b2 = Syyy + Sxxy + Szzy - (Sy / n) * Q;
    const double b3 = Sxxz + Syyz + Szzz - (Sz / n) * Q;
    const double DT = Determinant({a11, a12, a13}, {a21, a22, a23}, {a31, a32, a33});
    const double scale = std::max({std::fabs(a11), std::fabs(a12), std::fabs(a13), std::fabs(a22),
                                   std::fabs(a23), std::fabs(a33)});
    if (!(std::fabs(DT) > kSingularFit * scale * scale * scale)) return failed;
    // Cramer's rule: the right-hand side b in place of one column.
    const double DX = Determinant({b1, a12, a13}, {b2, a22, a23}, {b3, a32, a33});
    const double DY = Determinant({a11, b1, a13}, {a21, b2, a23}, {a31, b3, a33});
    const double DZ = Determinant({a11, a12, b1}, {a21, a22, b2}, {a31, a32, b3});
    return {DX / DT, DY / DT, DZ / DT};
}

bool GetCentroids(Model& m, int ca, MessageSink& sink) {
    const int side = ca == 1 ? 1 : 2;
    auto& recs = m.Side(side);
    GeomWork w;
    bool allFound = true;
    for (int i = 1; i <= m.Length(side); ++i) {
        TAtoms& r = recs[i];
        if (r.Coor < 3) {
            r.Xo = r.Yo = r.Zo = 1;
            r.CenVector[1] = r.CenVector[2] = r.CenVector[3] = 1;
            r.SRadius = r.LECC = r.SECC = r.SVolume = r.CenBondSD = r.SPHL = r.SPHV = 0;
            continue;
        }
        w.ClearLA();
        const TCen cen = Centroid(m.TM, w, r.BondCoorX, r.BondCoorY, r.BondCoorZ, r.Coor);
        if (cen[0] == kNoCentroid && cen[1] == kNoCentroid && cen[2] == kNoCentroid) {
            // Only this centre has no sphere: its values are marked as not computed (NaN, shown
            // "n/a", written null) and the other centres are computed as usual.
            sink.Message("Could not calculate centroid for " + r.Atomlabel);
            MarkNoCentroid(r);
            allFound = false;
            continue;
        }
        r.CXo = cen[0];
        r.CYo = cen[1];
        r.CZo = cen[2];
        const TMPoint f = ToCartesian(m.TMT, r.CXo, r.CYo, r.CZo);  // TMT maps back to fractional
        r.Xo = f.X;
        r.Yo = f.Y;
        r.Zo = f.Z;
        const Vec3 centroid{r.CXo, r.CYo, r.CZo};
        r.CentroidCA = DistanceXYZ({r.CX, r.CY, r.CZ}, centroid);
        double sum = 0;
        for (int k = 1; k <= r.Coor; ++k) {
            r.BondCenDist[k] = DistanceXYZ(centroid, w.LA[k].Cart());
            sum += r.BondCenDist[k];
        }
        r.SRadius = sum / r.Coor;
        const double ecc = (r.SRadius - r.CentroidCA) / r.SRadius;
        r.LECC = r.CentroidCA / r.SRadius;
        r.SECC = 1 - ecc * ecc * ecc;
        r.SVolume = kFourPi * r.SRadius * r.SRadius * r.SRadius / 3;
        double sq = 0;
        for (int k = 1; k <= r.Coor; ++k) sq += (r.BondCenDist[k] - r.SRadius) * (r.BondCenDist[k] - r.SRadius);
        r.CenBondSD = std::sqrt(sq / (r.Coor - 1));
        r.SPHL = 1 - r.CenBondSD / r.SRadius;
        r.SPHV = 1 - 3 * r.CenBondSD / r.SRadius;
        r.CenVector[1] = r.X - r.Xo;
        r.CenVector[2] = r.Y - r.Yo;
        r.CenVector[3] = r.Z - r.Zo;
    }
    return allFound;
}

}  // namespace quarzel
