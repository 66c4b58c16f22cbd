// A point or direction in space (Cartesian, Å) and the few operations the geometry needs.
#pragma once

#include <array>
#include <cmath>

namespace quarzel {

using Vec3 = std::array<double, 3>;

constexpr Vec3 Sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
constexpr double Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
constexpr Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline double Norm(const Vec3& a) { return std::sqrt(Dot(a, a)); }

// The metric of a cell: edge lengths a, b, c (Å) and the cosines of gamma, beta, alpha.
struct CellMetric {
    double va = 0, vb = 0, vc = 0;
    double cg = 0, cb = 0, ca = 0;
    // Length (Å) of the fractional difference d, by the triclinic distance formula.
    double Distance(const Vec3& d) const {
        const double dx = d[0], dy = d[1], dz = d[2];
        return std::sqrt(dx * dx * va * va + dy * dy * vb * vb + dz * dz * vc * vc +
                         2 * dx * dy * va * vb * cg + 2 * dx * dz * va * vc * cb +
                         2 * dy * dz * vb * vc * ca);
    }
};

}  // namespace quarzel
