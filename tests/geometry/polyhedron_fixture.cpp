// Builds small models for the geometry tests: one centre with ligands at given positions in a large cubic cell.
#include "polyhedron_fixture.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <utility>

namespace quarzel::test {

// Appends one centre at the next 1-based slot of AC; the cell edge is read from TM[1][1], so TM
// must already be set and cubic. Each offset (Å) becomes a fractional ligand position frac +
// offset/a. Ligands are labelled O1, O2, … in offset order.
void AddCentre(Model& m, const std::string& label, Vec3 frac, const std::vector<Vec3>& offsets) {
    // Only the diagonal entry is read, so the Å/fractional conversions below hold only for TM =
    // diag(a, a, a).
    const double a = m.TM[1][1];
    // Pre-increment: the first centre of an empty model lands in AC[1].
    const int i = ++m.AClength;
    TAtoms& c = m.AC[i];
    c.Atomlabel = label;
    c.SymOp = "x,y,z";
    c.SymTrans = "(0,0,0)";
    c.X = frac[0];
    c.Y = frac[1];
    c.Z = frac[2];
    c.CX = a * c.X;
    c.CY = a * c.Y;
    c.CZ = a * c.Z;
    c.Coor = static_cast<int>(offsets.size());
    double sum = 0;
    for (int k = 1; k <= c.Coor; ++k) {
        const Vec3& o = offsets[static_cast<std::size_t>(k - 1)];
        // For example, an offset of 2 Å in a 20 Å cell adds 0.1 to the fractional coordinate.
        c.BondCoorX[k] = c.X + o[0] / a;
        c.BondCoorY[k] = c.Y + o[1] / a;
        c.BondCoorZ[k] = c.Z + o[2] / a;
        c.BondCoorCX[k] = a * c.BondCoorX[k];
        c.BondCoorCY[k] = a * c.BondCoorY[k];
        c.BondCoorCZ[k] = a * c.BondCoorZ[k];
        // In a cubic cell the bond length is the Euclidean length of the Å offset, so no metric is
        // needed.
        c.Dist[k] = std::sqrt(o[0] * o[0] + o[1] * o[1] + o[2] * o[2]);
        c.BondingAtoms[k] = "O" + std::to_string(k);
        c.BondSymOp[k] = "x,y,z";
        c.BondSymTrans[k] = "(0,0,0)";
        sum += c.Dist[k];
    }
    // With no offsets Coor is 0 and the average is set to 0 instead of dividing by zero.
    c.AvDist = c.Coor > 0 ? sum / c.Coor : 0;
}

std::unique_ptr<Model> OneCentre(const std::vector<Vec3>& offsets, Vec3 centreShift, double a) {
    auto m = std::make_unique<Model>();
    SetDefaultSettings(*m);
    // TM and its inverse TMT are filled before AddCentre, which reads TM[1][1].
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
            m->TM[i][j] = i == j ? a : 0;
            m->TMT[i][j] = i == j ? 1 / a : 0;
        }
    m->va = m->vb = m->vc = a;
    m->valpha = m->vbeta = m->vgamma = 90;
    m->Title = "test";
    // The text edge is truncated to an integer, so 20.5 becomes "20".
    m->a = m->b = m->c = std::to_string(static_cast<int>(a));
    m->alpha = m->beta = m->gamma = "90";
    m->spacegroup = "P 1";
    m->MaxR = 4;
    // The shift in Å moves the centre off 0.5; for example, 1 Å with a = 20 gives 0.55.
    AddCentre(*m, "M1", {0.5 + centreShift[0] / a, 0.5 + centreShift[1] / a, 0.5 + centreShift[2] / a},
              offsets);
    return m;
}

std::vector<Vec3> Octahedron(double r) {
    return {{r, 0, 0}, {-r, 0, 0}, {0, r, 0}, {0, -r, 0}, {0, 0, r}, {0, 0, -r}};
}

std::vector<Vec3> Tetrahedron(double r) {
    // Dividing by √3 puts the corner (s, s, s) at distance r. The four corners chosen have an even
    // number of minus signs.
    const double s = r / std::sqrt(3.0);
    return {{s, s, s}, {s, -s, -s}, {-s, s, -s}, {-s, -s, s}};
}

std::vector<Vec3> Cube(double r) {
    const double s = r / std::sqrt(3.0);
    std::vector<Vec3> v;
    // Bits 0, 1 and 2 of i pick the sign on x, y and z, giving all eight corners once.
    for (int i = 0; i < 8; ++i) v.push_back({i & 1 ? s : -s, i & 2 ? s : -s, i & 4 ? s : -s});
    return v;
}

std::vector<Vec3> Icosahedron(double r) {
    // The vertices are the cyclic permutations of (0, ±1, ±phi) scaled by s, so each has length
    // s·√(1 + phi²) = r.
    const double phi = (1 + std::sqrt(5.0)) / 2, s = r / std::sqrt(1 + phi * phi);
    std::vector<Vec3> v;
    for (double a : {-1.0, 1.0})
        for (double b : {-1.0, 1.0}) {
            v.push_back({0, a * s, b * phi * s});
            v.push_back({a * s, b * phi * s, 0});
            v.push_back({b * phi * s, 0, a * s});
        }
    return v;
}

std::vector<Vec3> Cuboctahedron(double r) {
    // The vertices are the twelve cube-edge midpoints (±s, ±s, 0) in each axis order; s = r/√2
    // gives length r.
    const double s = r / std::sqrt(2.0);
    std::vector<Vec3> v;
    for (double a : {-s, s})
        for (double b : {-s, s}) {
            v.push_back({a, b, 0});
            v.push_back({a, 0, b});
            v.push_back({0, a, b});
        }
    return v;
}

std::vector<Vec3> Polygon(int n, double rho, double z, double phase) {
    std::vector<Vec3> v;
    for (int k = 0; k < n; ++k) {
        const double t = phase + 2 * std::numbers::pi * k / n;
        v.push_back({rho * std::cos(t), rho * std::sin(t), z});
    }
    return v;
}

std::vector<Vec3> SpherePoints(int n, double r) {
    std::vector<Vec3> v;
    const double golden = std::numbers::pi * (3 - std::sqrt(5.0));
    for (int k = 0; k < n; ++k) {
        // z takes n evenly spaced midpoint values in (−1, 1), and the azimuth steps by the golden
        // angle. For example, n = 2 gives z = 0.5 and −0.5.
        const double z = 1 - 2 * (k + 0.5) / n, rho = std::sqrt(1 - z * z), t = golden * k;
        v.push_back({r * rho * std::cos(t), r * rho * std::sin(t), r * z});
    }
    return v;
}

namespace {
Vec3 Sub(Vec3 a, Vec3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3 Cross(Vec3 a, Vec3 b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Dot(Vec3 a, Vec3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
}  // namespace

double ConvexOutlineArea(std::vector<std::array<double, 2>> q) {
    // Lexicographic order is what the monotone chain needs. The lower hull is built forwards and
    // the upper hull backwards.
    std::sort(q.begin(), q.end());
    auto turn = [](const std::array<double, 2>& o, const std::array<double, 2>& a, const std::array<double, 2>& b) {
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
    };
    std::vector<std::array<double, 2>> hull(2 * q.size() + 1);
    std::size_t k = 0;
    for (std::size_t t = 0; t < q.size(); ++t) {
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], q[t]) <= 0) --k;
        hull[k++] = q[t];
    }
    // lower = k + 1 keeps the finished lower hull from being popped. The walk ends by pushing q[0]
    // again.
    for (std::size_t t = q.size() - 1, lower = k + 1; t-- > 0;) {
        while (k >= lower && turn(hull[k - 2], hull[k - 1], q[t]) <= 0) --k;
        hull[k++] = q[t];
    }
    double area = 0;
    // The hull ends with its first point repeated, so consecutive pairs close the shoelace sum.
    for (std::size_t t = 0; t + 1 < k; ++t) area += hull[t][0] * hull[t + 1][1] - hull[t + 1][0] * hull[t][1];
    return std::fabs(area) / 2;
}

// Each non-collinear triple defines a plane. The plane counts as a face when no points lie on both
// sides. The face adds a pyramid of base area times the height of `inside` over three, so `inside`
// must lie within the hull.
double HullVolume(const std::vector<Vec3>& pts, Vec3 inside) {
    const double eps = 1e-9;
    const std::size_t n = pts.size();
    std::set<std::vector<std::size_t>> seen;
    double vol = 0;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            for (std::size_t kk = j + 1; kk < n; ++kk) {
                Vec3 nrm = Cross(Sub(pts[j], pts[i]), Sub(pts[kk], pts[i]));
                const double len = std::sqrt(Dot(nrm, nrm));
                if (len < eps) continue;
                nrm = {nrm[0] / len, nrm[1] / len, nrm[2] / len};
                std::vector<std::size_t> on;
                int pos = 0, neg = 0;
                for (std::size_t h = 0; h < n; ++h) {
                    const double d = Dot(nrm, Sub(pts[h], pts[i]));
                    if (std::fabs(d) < eps) on.push_back(h);
                    else if (d > 0) ++pos;
                    else ++neg;
                }
                // Deduplicating on the set of in-plane points counts each face once. For example,
                // a cube's square face is found by four triples but added once.
                if ((pos > 0 && neg > 0) || !seen.insert(on).second) continue;
                // Polygon area: the convex outline of the points in the plane (points inside it
                // or on its edges add nothing), by the shoelace formula on in-plane axes.
                Vec3 c{0, 0, 0};
                for (auto h : on) c = {c[0] + pts[h][0], c[1] + pts[h][1], c[2] + pts[h][2]};
                c = {c[0] / on.size(), c[1] / on.size(), c[2] / on.size()};
                Vec3 u = Sub(pts[on[0]], c);
                // If the first in-plane point coincides with the centroid, u would be zero, so the
                // next point is used.
                if (Dot(u, u) == 0) u = Sub(pts[on[1]], c);
                const double ul = std::sqrt(Dot(u, u));
                u = {u[0] / ul, u[1] / ul, u[2] / ul};
                // w is perpendicular to u within the plane, giving orthonormal 2D axes.
                const Vec3 w = Cross(nrm, u);
                std::vector<std::array<double, 2>> q;
                for (auto h : on) q.push_back({Dot(Sub(pts[h], c), u), Dot(Sub(pts[h], c), w)});
                const double area = ConvexOutlineArea(std::move(q));
                vol += area * std::fabs(Dot(nrm, Sub(inside, pts[i]))) / 3;
            }
    return vol;
}

}  // namespace quarzel::test
