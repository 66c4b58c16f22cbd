// Continuous shape measures and the distortion indices of coordination polyhedra.
//
// Reference shapes are built from their geometric definitions, every vertex on the unit sphere
// around the centre (the "spherical" shapes):
//   regular polygons in the xy plane (L-2, TP-3, SP-4, PP-5, HP-6), the Platonic solids (T-4,
//   OC-6, CU-8, IC-12), the cuboctahedron CO-12 (triangular gyrobicupola) and anticuboctahedron
//   ACO-12 (triangular orthobicupola); prisms and antiprisms with all edges equal (TPR-6, SAPR-8,
//   PPR-10, PAPR-10, HPR-12, HAPR-12); bipyramids and pyramids from a regular polygon and one or
//   two axial vertices (TBPY-5, PBPY-7, HBPY-8; SPY-5, PPY-6, vTBPY-4); vacant shapes by removing
//   vertices of the octahedron, tetrahedron or trigonal bipyramid (vOC-2, vT-2, vT-3, fvOC-3,
//   mvOC-3, cvOC-4, SS-4); capped shapes by adding the unit vector through the centre of a face
//   (COC-7, CTPR-7, BTPR-8, TCTPR-9, CSAPR-9, BCSAPR-10, CPPR-11, CPAPR-11); the triangular
//   dodecahedron TDD-8 with the polar angles 35.2° and 73.5° of Hoard & Silverton (Inorg. Chem. 2
//   (1963) 235); the muffin MFF-9 as one apical vertex, a pentagon at 72° and a triangle at 135°
//   from the apex, staggered so that one mirror plane remains (Cs).
// The centre of every reference shape is the origin (the centre of its circumscribed sphere).
#include "geometry/shape_measure.hpp"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <numeric>
#include <set>

namespace quarzel {

namespace {

using V3 = Eigen::Vector3d;
using M3 = Eigen::Matrix3d;
using Pts = std::vector<V3>;

using std::numbers::pi;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

V3 ToV(const ShapePoint& p) { return {p[0], p[1], p[2]}; }

double Deg(double rad) { return rad * 180 / pi; }
double AngleDeg(const V3& a, const V3& b) { return Deg(std::atan2(a.cross(b).norm(), a.dot(b))); }

// ----- construction of the reference shapes -----

Pts Ring(int k, double z, double rho, double phase) {
    Pts v;
    for (int m = 0; m < k; ++m) {
        const double a = phase + 2 * pi * m / k;
        v.emplace_back(rho * std::cos(a), rho * std::sin(a), z);
    }
    return v;
}

Pts Join(Pts a, const Pts& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Pts Polygon(int k) { return Ring(k, 0, 1, 0); }

// Prism of two regular k-gons, all edges equal.
Pts Prism(int k) {
    const double s = std::sin(pi / k);
    const double rho = 1 / std::sqrt(1 + s * s);
    return Join(Ring(k, rho * s, rho, 0), Ring(k, -rho * s, rho, 0));
}

// Antiprism of two regular k-gons turned by π/k, all edges equal.
Pts Antiprism(int k) {
    const double t = (std::cos(pi / k) - std::cos(2 * pi / k)) / 2;  // (h/ρ)²
    const double rho = 1 / std::sqrt(1 + t);
    const double h = rho * std::sqrt(t);
    return Join(Ring(k, h, rho, 0), Ring(k, -h, rho, pi / k));
}

Pts Bipyramid(int k) { return Join({V3(0, 0, 1), V3(0, 0, -1)}, Polygon(k)); }
Pts Pyramid(int k) { return Join({V3(0, 0, 1)}, Polygon(k)); }

// Unit vector through the centre of the face with the given vertices.
V3 Cap(const Pts& v, std::initializer_list<int> face) {
    V3 c = V3::Zero();
    for (int i : face) c += v[static_cast<std::size_t>(i)];
    return c.normalized();
}

Pts Octahedron() { return {V3(1, 0, 0), V3(-1, 0, 0), V3(0, 1, 0), V3(0, -1, 0), V3(0, 0, 1), V3(0, 0, -1)}; }

Pts Tetrahedron() {
    const double r = 1 / std::sqrt(3.0);
    return {V3(r, r, r), V3(r, -r, -r), V3(-r, r, -r), V3(-r, -r, r)};
}

Pts Cube() {
    Pts v;
    const double r = 1 / std::sqrt(3.0);
    for (int x : {-1, 1})
        for (int y : {-1, 1})
            for (int z : {-1, 1}) v.emplace_back(x * r, y * r, z * r);
    return v;
}

Pts Icosahedron() {
    const double g = (1 + std::sqrt(5.0)) / 2;
    Pts v;
    for (double a : {-1.0, 1.0})
        for (double b : {-g, g}) {
            v.emplace_back(0, a, b);
            v.emplace_back(a, b, 0);
            v.emplace_back(b, 0, a);
        }
    for (auto& p : v) p.normalize();
    return v;
}

Pts Cuboctahedron() {
    Pts v;
    const double r = 1 / std::sqrt(2.0);
    for (double a : {-r, r})
        for (double b : {-r, r}) {
            v.emplace_back(a, b, 0);
            v.emplace_back(a, 0, b);
            v.emplace_back(0, a, b);
        }
    return v;
}

// Triangular bicupola: a hexagon of edge 1 and two triangles of edge 1 above and below it, the
// lower one turned by 60° (gyro: the cuboctahedron) or not (ortho: the anticuboctahedron).
Pts Bicupola(bool gyro) {
    const double h = std::sqrt(2.0 / 3);
    const double rho = 1 / std::sqrt(3.0);
    return Join(Join(Ring(6, 0, 1, 0), Ring(3, h, rho, pi / 6)), Ring(3, -h, rho, gyro ? pi / 2 : pi / 6));
}

Pts TrigonalDodecahedron() {
    const double a = 35.2 * pi / 180, b = 73.5 * pi / 180;
    const double sa = std::sin(a), ca = std::cos(a), sb = std::sin(b), cb = std::cos(b);
    return {V3(sa, 0, ca), V3(-sa, 0, ca), V3(0, sa, -ca), V3(0, -sa, -ca),
            V3(0, sb, cb), V3(0, -sb, cb), V3(sb, 0, -cb), V3(-sb, 0, -cb)};
}

Pts Muffin() {
    const double a = 72 * pi / 180, b = 135 * pi / 180;
    return Join(Join({V3(0, 0, 1)}, Ring(5, std::cos(a), std::sin(a), 0)), Ring(3, std::cos(b), std::sin(b), pi / 3));
}

Pts Pick(const Pts& v, std::initializer_list<int> keep) {
    Pts r;
    for (int i : keep) r.push_back(v[static_cast<std::size_t>(i)]);
    return r;
}

// Orthonormal frame (columns) with x along a and y in the plane of a and b.
bool Frame(const V3& a, const V3& b, M3& f) {
    const double na = a.norm();
    if (na < 1e-12) return false;
    const V3 e1 = a / na;
    V3 e2 = b - b.dot(e1) * e1;
    const double n2 = e2.norm();
    if (n2 < 1e-9 * std::max(1.0, b.norm())) return false;
    e2 /= n2;
    f.col(0) = e1;
    f.col(1) = e2;
    f.col(2) = e1.cross(e2);
    return true;
}

// The rotations that map the vertex set onto itself, as vertex permutations (identity included),
// and as matrices when `matrices` is given.
std::vector<std::vector<int>> Symmetries(const Pts& v, std::vector<M3>* matrices = nullptr) {
    const int n = static_cast<int>(v.size());
    std::vector<int> id(static_cast<std::size_t>(n));
    std::iota(id.begin(), id.end(), 0);
    int w = -1;
    M3 f0;
    for (int k = 1; k < n && w < 0; ++k)
        if (Frame(v[0], v[static_cast<std::size_t>(k)], f0)) w = k;
    if (w < 0) {
        // Collinear vertices (L-2): the half-turn about a perpendicular axis swaps them.
        if (n == 2 && (v[0] + v[1]).norm() < 1e-9) return {id, {1, 0}};
        return {id};
    }
    std::vector<std::vector<int>> perms;
    const double cosw = v[0].dot(v[static_cast<std::size_t>(w)]);
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) {
            if (a == b || std::abs(v[static_cast<std::size_t>(a)].dot(v[static_cast<std::size_t>(b)]) - cosw) > 1e-9) continue;
            M3 f1;
            if (!Frame(v[static_cast<std::size_t>(a)], v[static_cast<std::size_t>(b)], f1)) continue;
            const M3 R = f1 * f0.transpose();
            std::vector<int> image(static_cast<std::size_t>(n), -1);
            bool ok = true;
            for (int i = 0; i < n && ok; ++i) {
                const V3 p = R * v[static_cast<std::size_t>(i)];
                for (int j = 0; j < n; ++j)
                    if ((p - v[static_cast<std::size_t>(j)]).norm() < 1e-7) image[static_cast<std::size_t>(i)] = j;
                ok = image[static_cast<std::size_t>(i)] >= 0;
            }
            if (!ok) continue;
            perms.push_back(image);
            if (matrices) matrices->push_back(R);
        }
    return perms;
}

// The smallest vertex of each orbit of `vertices` under the permutations `group`.
std::vector<int> OrbitMinima(const std::vector<std::vector<int>>& group, const std::vector<int>& vertices) {
    std::vector<int> reps;
    for (int k : vertices) {
        bool smallest = true;
        for (const auto& g : group) smallest = smallest && !(g[static_cast<std::size_t>(k)] < k &&
                                                             std::find(vertices.begin(), vertices.end(), g[static_cast<std::size_t>(k)]) != vertices.end());
        if (smallest) reps.push_back(k);
    }
    return reps;
}

void SymmetryReduction(const Pts& v, ReferenceShape& s) {
    const int n = static_cast<int>(v.size());
    const auto group = Symmetries(v);
    std::vector<int> all(static_cast<std::size_t>(n));
    std::iota(all.begin(), all.end(), 0);
    s.orbitRepresentatives = OrbitMinima(group, all);
    s.secondRepresentatives.assign(static_cast<std::size_t>(n), {});
    for (int j : s.orbitRepresentatives) {
        std::vector<std::vector<int>> stab;
        for (const auto& g : group)
            if (g[static_cast<std::size_t>(j)] == j) stab.push_back(g);
        std::vector<int> others;
        for (int k = 0; k < n; ++k)
            if (k != j) others.push_back(k);
        s.secondRepresentatives[static_cast<std::size_t>(j)] = OrbitMinima(stab, others);
    }
}

// Faces of a convex shape with the origin inside: each face a polygon (outward winding) split
// into a fan of triangles; edges are the sides of the polygons.
void Faces(const Pts& v, ReferenceShape& s) {
    const int n = static_cast<int>(v.size());
    std::vector<std::pair<V3, double>> planes;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            for (int k = j + 1; k < n; ++k) {
                V3 nn = (v[static_cast<std::size_t>(j)] - v[static_cast<std::size_t>(i)]).cross(v[static_cast<std::size_t>(k)] - v[static_cast<std::size_t>(i)]);
                if (nn.norm() < 1e-9) continue;
                nn.normalize();
                double d = nn.dot(v[static_cast<std::size_t>(i)]);
                if (d < 0) nn = -nn, d = -d;
                bool hull = true;
                for (int l = 0; l < n && hull; ++l) hull = nn.dot(v[static_cast<std::size_t>(l)]) <= d + 1e-9;
                bool seen = false;
                for (const auto& pl : planes) seen = seen || (pl.first - nn).norm() < 1e-7;
                if (hull && !seen) planes.emplace_back(nn, d);
            }
    std::set<std::pair<int, int>> edges;
    for (const auto& [nn, d] : planes) {
        std::vector<int> f;
        V3 c = V3::Zero();
        for (int l = 0; l < n; ++l)
            if (std::abs(nn.dot(v[static_cast<std::size_t>(l)]) - d) < 1e-9) {
                f.push_back(l);
                c += v[static_cast<std::size_t>(l)];
            }
        c /= static_cast<double>(f.size());
        const V3 u = (v[static_cast<std::size_t>(f[0])] - c).normalized();
        const V3 w = nn.cross(u);
        auto ang = [&](int l) {
            const V3 r = v[static_cast<std::size_t>(l)] - c;
            return std::atan2(r.dot(w), r.dot(u));
        };
        std::sort(f.begin(), f.end(), [&](int a, int b) { return ang(a) < ang(b); });
        for (std::size_t m = 1; m + 1 < f.size(); ++m) s.triangles.push_back({f[0], f[m], f[m + 1]});
        for (std::size_t m = 0; m < f.size(); ++m) {
            int a = f[m], b = f[(m + 1) % f.size()];
            edges.insert({std::min(a, b), std::max(a, b)});
        }
    }
    for (const auto& [a, b] : edges) s.edges.push_back({a, b});
    s.volume = 0;
    for (const auto& t : s.triangles)
        s.volume += v[static_cast<std::size_t>(t[0])].dot(v[static_cast<std::size_t>(t[1])].cross(v[static_cast<std::size_t>(t[2])])) / 6;
    s.edgeAngle = AngleDeg(v[static_cast<std::size_t>(s.edges[0][0])], v[static_cast<std::size_t>(s.edges[0][1])]);
}

ReferenceShape Make(std::string code, std::string name, const Pts& v, bool regular = false) {
    ReferenceShape s;
    s.code = std::move(code);
    s.name = std::move(name);
    for (const V3& p : v) {
        const V3 u = p.normalized();
        s.vertices.push_back({u.x(), u.y(), u.z()});
    }
    Pts unit;
    for (const auto& p : s.vertices) unit.push_back(ToV(p));
    SymmetryReduction(unit, s);
    if (regular) Faces(unit, s);
    return s;
}

std::vector<ReferenceShape> BuildShapes() {
    const Pts oc = Octahedron(), t = Tetrahedron(), tbpy = Bipyramid(3), tpr = Prism(3), sapr = Antiprism(4);
    const Pts ppr = Prism(5), papr = Antiprism(5);
    // Prism(3): top triangle 0..2, bottom 3..5; the square faces are {m, m+1, m+3, m+4}.
    const V3 c1 = Cap(tpr, {0, 1, 3, 4}), c2 = Cap(tpr, {1, 2, 4, 5}), c3 = Cap(tpr, {2, 0, 5, 3});
    std::vector<ReferenceShape> s;
    s.push_back(Make("L-2", "linear", {V3(0, 0, 1), V3(0, 0, -1)}));
    s.push_back(Make("vT-2", "divacant tetrahedron (V-shape, 109.47°)", Pick(t, {0, 1})));
    s.push_back(Make("vOC-2", "tetravacant octahedron (L-shape, 90°)", Pick(oc, {0, 2})));
    s.push_back(Make("TP-3", "trigonal planar", Polygon(3)));
    s.push_back(Make("vT-3", "vacant tetrahedron (trigonal pyramid)", Pick(t, {0, 1, 2})));
    s.push_back(Make("fvOC-3", "fac-trivacant octahedron", Pick(oc, {0, 2, 4})));
    s.push_back(Make("mvOC-3", "mer-trivacant octahedron (T-shape)", Pick(oc, {0, 1, 2})));
    s.push_back(Make("SP-4", "square", Polygon(4)));
    s.push_back(Make("T-4", "tetrahedron", t, true));
    s.push_back(Make("SS-4", "seesaw (equatorially vacant trigonal bipyramid)", Pick(tbpy, {0, 1, 2, 3})));
    s.push_back(Make("cvOC-4", "cis-divacant octahedron", Pick(oc, {0, 1, 2, 4})));
    s.push_back(Make("vTBPY-4", "axially vacant trigonal bipyramid", Pick(tbpy, {0, 2, 3, 4})));
    s.push_back(Make("PP-5", "pentagon", Polygon(5)));
    s.push_back(Make("TBPY-5", "trigonal bipyramid", tbpy));
    s.push_back(Make("SPY-5", "square pyramid (vacant octahedron)", Pyramid(4)));
    s.push_back(Make("HP-6", "hexagon", Polygon(6)));
    s.push_back(Make("PPY-6", "pentagonal pyramid", Pyramid(5)));
    s.push_back(Make("OC-6", "octahedron", oc, true));
    s.push_back(Make("TPR-6", "trigonal prism", tpr));
    s.push_back(Make("PBPY-7", "pentagonal bipyramid", Bipyramid(5)));
    s.push_back(Make("COC-7", "capped octahedron", Join(oc, {Cap(oc, {0, 2, 4})})));
    s.push_back(Make("CTPR-7", "capped trigonal prism", Join(tpr, {c1})));
    s.push_back(Make("CU-8", "cube", Cube(), true));
    s.push_back(Make("SAPR-8", "square antiprism", sapr));
    s.push_back(Make("TDD-8", "triangular dodecahedron", TrigonalDodecahedron()));
    s.push_back(Make("HBPY-8", "hexagonal bipyramid", Bipyramid(6)));
    s.push_back(Make("BTPR-8", "bicapped trigonal prism", Join(tpr, {c1, c2})));
    s.push_back(Make("TCTPR-9", "tricapped trigonal prism", Join(tpr, {c1, c2, c3})));
    s.push_back(Make("CSAPR-9", "capped square antiprism", Join(sapr, {V3(0, 0, 1)})));
    s.push_back(Make("MFF-9", "muffin", Muffin()));
    s.push_back(Make("PPR-10", "pentagonal prism", ppr));
    s.push_back(Make("PAPR-10", "pentagonal antiprism", papr));
    s.push_back(Make("BCSAPR-10", "bicapped square antiprism", Join(sapr, {V3(0, 0, 1), V3(0, 0, -1)})));
    s.push_back(Make("CPPR-11", "capped pentagonal prism", Join(ppr, {V3(0, 0, 1)})));
    s.push_back(Make("CPAPR-11", "capped pentagonal antiprism", Join(papr, {V3(0, 0, 1)})));
    s.push_back(Make("IC-12", "icosahedron", Icosahedron(), true));
    s.push_back(Make("CO-12", "cuboctahedron", Cuboctahedron(), true));
    s.push_back(Make("ACO-12", "anticuboctahedron (triangular orthobicupola)", Bicupola(false)));
    s.push_back(Make("HPR-12", "hexagonal prism", Prism(6)));
    s.push_back(Make("HAPR-12", "hexagonal antiprism", Antiprism(6)));
    return s;
}

// ----- the fit -----

// max over proper rotations R of tr(R·H), and that R (Kabsch, by singular value decomposition).
double MaxTrace(const M3& H, M3* rotation = nullptr) {
    Eigen::JacobiSVD<M3> svd(H, Eigen::ComputeFullU | Eigen::ComputeFullV);
    const V3 s = svd.singularValues();
    const double d = (svd.matrixV() * svd.matrixU().transpose()).determinant() < 0 ? -1 : 1;
    if (rotation) {
        M3 D = M3::Identity();
        D(2, 2) = d;
        *rotation = svd.matrixV() * D * svd.matrixU().transpose();
    }
    return s(0) + s(1) + d * s(2);
}

// The same value, fast but less accurate (closed-form eigenvalues of HᵀH); for bounds only.
double MaxTraceFast(const M3& H) {
    Eigen::SelfAdjointEigenSolver<M3> es;
    es.computeDirect(H.transpose() * H, Eigen::EigenvaluesOnly);
    const V3 l = es.eigenvalues();  // ascending
    const double s3 = std::sqrt(std::max(l(0), 0.0)), s2 = std::sqrt(std::max(l(1), 0.0)),
                 s1 = std::sqrt(std::max(l(2), 0.0));
    return s1 + s2 + (H.determinant() < 0 ? -s3 : s3);
}

// Optimal assignment of rows to columns of an n×n cost matrix (Hungarian method, O(n³)).
std::vector<int> Hungarian(const std::vector<double>& a, int n) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::size_t N = static_cast<std::size_t>(n) + 1;
    std::vector<double> u(N, 0), v(N, 0), minv(N);
    std::vector<int> p(N, 0), way(N, 0);
    std::vector<char> used(N);
    for (int i = 1; i <= n; ++i) {
        p[0] = i;
        std::size_t j0 = 0;
        std::fill(minv.begin(), minv.end(), inf);
        std::fill(used.begin(), used.end(), 0);
        do {
            used[j0] = 1;
            const int i0 = p[j0];
            double delta = inf;
            std::size_t j1 = 0;
            for (std::size_t j = 1; j < N; ++j) {
                if (used[j]) continue;
                const double cur = a[static_cast<std::size_t>(i0 - 1) * static_cast<std::size_t>(n) + j - 1] -
                                   u[static_cast<std::size_t>(i0)] - v[j];
                if (cur < minv[j]) minv[j] = cur, way[j] = static_cast<int>(j0);
                if (minv[j] < delta) delta = minv[j], j1 = j;
            }
            for (std::size_t j = 0; j < N; ++j) {
                if (used[j]) {
                    u[static_cast<std::size_t>(p[j])] += delta;
                    v[j] -= delta;
                } else {
                    minv[j] -= delta;
                }
            }
            j0 = j1;
        } while (p[j0] != 0);
        do {
            const std::size_t j1 = static_cast<std::size_t>(way[j0]);
            p[j0] = p[j1];
            j0 = j1;
        } while (j0);
    }
    std::vector<int> rowToCol(static_cast<std::size_t>(n));
    for (std::size_t j = 1; j < N; ++j) rowToCol[static_cast<std::size_t>(p[j] - 1)] = static_cast<int>(j - 1);
    return rowToCol;
}

class Fitter {
public:
    Fitter(const ReferenceShape& shape, const ShapePoint& centre, const std::vector<ShapePoint>& ligands)
        : shape_(shape), n_(static_cast<int>(ligands.size())) {
        // Centroid of all points (centre and ligands); the centre's own term is part of the norm.
        V3 c = ToV(centre);
        V3 mean = c;
        for (const auto& l : ligands) mean += ToV(l);
        mean /= n_ + 1;
        q2_ = (c - mean).squaredNorm();
        for (const auto& l : ligands) {
            q_.push_back(ToV(l) - mean);
            q2_ += q_.back().squaredNorm();
        }
        V3 pm = V3::Zero();
        for (const auto& v : shape.vertices) {
            p_.push_back(ToV(v));
            pm += p_.back();
        }
        pm /= n_ + 1;
        p2_ = static_cast<double>(n_) - (n_ + 1) * pm.squaredNorm();  // unit vertices, centre at 0
        scale_ = std::sqrt(q2_ * p2_);
        Order();
    }

    double Measure(double F) const {
        if (!(scale_ > 0) || F <= 0) return 100;
        return std::clamp(100 * (1 - (F / scale_) * (F / scale_)), 0.0, 100.0);
    }

    M3 Cross(const std::vector<int>& sigma) const {
        M3 H = M3::Zero();
        for (int i = 0; i < n_; ++i) H += p_[static_cast<std::size_t>(sigma[static_cast<std::size_t>(i)])] * q_[static_cast<std::size_t>(i)].transpose();
        return H;
    }

    // Seeded search: from each starting rotation, the optimal assignment for that rotation
    // (Hungarian method) and the optimal rotation for that assignment (Kabsch) in turn until the
    // assignment stays; the best result of all starts. Starts: every alignment of one of three
    // pairs of ligands on an ordered pair of vertices (the first up to the shape's rotations),
    // and the 24 rotations of the cube (spread over all orientations).
    void Seeded() {
        std::set<std::vector<int>> visited;
        auto refine = [&](M3 R) {
            std::vector<int> sigma, last;
            std::vector<double> cost(static_cast<std::size_t>(n_ * n_));
            std::vector<V3> rp(static_cast<std::size_t>(n_));
            for (int it = 0; it < 100; ++it) {
                for (int j = 0; j < n_; ++j) rp[static_cast<std::size_t>(j)] = R * p_[static_cast<std::size_t>(j)];
                for (int i = 0; i < n_; ++i)
                    for (int j = 0; j < n_; ++j)
                        cost[static_cast<std::size_t>(i * n_ + j)] = -q_[static_cast<std::size_t>(i)].dot(rp[static_cast<std::size_t>(j)]);
                sigma = Hungarian(cost, n_);
                if (sigma == last) break;
                // From an assignment met before, the steps repeat those already taken.
                if (!visited.insert(sigma).second) return;
                const double F = MaxTrace(Cross(sigma), &R);
                Offer(F, sigma);
                last = sigma;
            }
        };
        // Three anchor pairs of ligands: the first three of the search order.
        const std::array<std::array<int, 2>, 3> anchors{{{0, 1}, {0, 2}, {1, 2}}};
        for (const auto& [x, y] : anchors) {
            if (y >= n_) break;
            M3 fq;
            if (!Frame(q_[static_cast<std::size_t>(order_[static_cast<std::size_t>(x)])],
                       q_[static_cast<std::size_t>(order_[static_cast<std::size_t>(y)])], fq))
                continue;
            for (int j : shape_.orbitRepresentatives)
                for (int k = 0; k < n_; ++k) {
                    M3 fp;
                    if (k == j || !Frame(p_[static_cast<std::size_t>(j)], p_[static_cast<std::size_t>(k)], fp)) continue;
                    refine(fq * fp.transpose());
                }
        }
        // Rotations spread evenly over all orientations: the 24 of the cube's group.
        static const std::vector<M3> spread = [] {
            std::vector<M3> r;
            Symmetries(Cube(), &r);
            return r;
        }();
        for (const M3& R : spread) refine(R);
    }

    // Branch and bound over the assignments: exact. A partial assignment A is dropped when
    // max_R tr(R·H_A) + Σ_{unassigned} |q_i| (the unit vertices can add no more) cannot beat the
    // best complete assignment known.
    void Exact() {
        suffix_.assign(static_cast<std::size_t>(n_) + 1, 0);
        for (int d = n_ - 1; d >= 0; --d)
            suffix_[static_cast<std::size_t>(d)] = suffix_[static_cast<std::size_t>(d) + 1] + q_[static_cast<std::size_t>(order_[static_cast<std::size_t>(d)])].norm();
        std::vector<int> sigma(static_cast<std::size_t>(n_), -1);
        std::vector<char> used(static_cast<std::size_t>(n_), 0);
        Branch(0, M3::Zero(), sigma, used);
    }

    double bestF = -1;
    std::vector<int> best;

private:
    void Offer(double F, const std::vector<int>& sigma) {
        if (F > bestF) bestF = F, best = sigma;
    }

    // Ligands in search order: the farthest from the centroid, then the one most perpendicular
    // to it, then the one farthest from their plane, then by distance (fixes the rotation early).
    void Order() {
        std::vector<int> rest(static_cast<std::size_t>(n_));
        std::iota(rest.begin(), rest.end(), 0);
        auto take = [&](const std::function<double(const V3&)>& key) {
            auto it = std::max_element(rest.begin(), rest.end(), [&](int x, int y) {
                return key(q_[static_cast<std::size_t>(x)]) < key(q_[static_cast<std::size_t>(y)]);
            });
            order_.push_back(*it);
            rest.erase(it);
        };
        if (n_ == 0) return;
        take([](const V3& v) { return v.norm(); });
        const V3 a = q_[static_cast<std::size_t>(order_[0])].normalized();
        if (!rest.empty()) take([&](const V3& v) { return v.cross(a).norm(); });
        const V3 nrm = a.cross(q_[static_cast<std::size_t>(order_.back())]);
        if (!rest.empty()) take([&](const V3& v) { return std::abs(v.dot(nrm)); });
        std::sort(rest.begin(), rest.end(), [&](int x, int y) { return q_[static_cast<std::size_t>(x)].norm() > q_[static_cast<std::size_t>(y)].norm(); });
        order_.insert(order_.end(), rest.begin(), rest.end());
    }

    void Branch(int depth, const M3& H, std::vector<int>& sigma, std::vector<char>& used) {
        // The closed-form bound may fall short of the true value by rounding; this margin keeps
        // the search exact (1e-7 of the largest possible value).
        const double margin = 1e-7 * scale_;
        const int qi = order_[static_cast<std::size_t>(depth)];
        const V3& q = q_[static_cast<std::size_t>(qi)];
        std::vector<std::pair<double, int>> kids;
        auto consider = [&](int j) {
            if (used[static_cast<std::size_t>(j)]) return;
            const M3 Hj = H + p_[static_cast<std::size_t>(j)] * q.transpose();
            kids.emplace_back(MaxTraceFast(Hj) + suffix_[static_cast<std::size_t>(depth) + 1], j);
        };
        if (depth == 0)
            for (int j : shape_.orbitRepresentatives) consider(j);
        else if (depth == 1)
            for (int j : shape_.secondRepresentatives[static_cast<std::size_t>(sigma[static_cast<std::size_t>(order_[0])])]) consider(j);
        else
            for (int j = 0; j < n_; ++j) consider(j);
        std::sort(kids.begin(), kids.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
        for (const auto& [ub, j] : kids) {
            if (ub + margin <= bestF) break;
            const M3 Hj = H + p_[static_cast<std::size_t>(j)] * q.transpose();
            sigma[static_cast<std::size_t>(qi)] = j;
            if (depth + 1 == n_) {
                Offer(MaxTrace(Hj), sigma);
            } else {
                used[static_cast<std::size_t>(j)] = 1;
                Branch(depth + 1, Hj, sigma, used);
                used[static_cast<std::size_t>(j)] = 0;
            }
        }
        sigma[static_cast<std::size_t>(qi)] = -1;
    }

    const ReferenceShape& shape_;
    int n_;
    std::vector<V3> q_, p_;
    double q2_ = 0, p2_ = 0, scale_ = 0;
    std::vector<int> order_;
    std::vector<double> suffix_;
};

}  // namespace

const std::vector<ReferenceShape>& ReferenceShapes() {
    static const std::vector<ReferenceShape> shapes = BuildShapes();
    return shapes;
}

std::vector<const ReferenceShape*> ReferenceShapesFor(int n) {
    std::vector<const ReferenceShape*> r;
    for (const auto& s : ReferenceShapes())
        if (static_cast<int>(s.vertices.size()) == n) r.push_back(&s);
    return r;
}

const ReferenceShape* FindReferenceShape(std::string_view code) {
    for (const auto& s : ReferenceShapes())
        if (s.code == code) return &s;
    return nullptr;
}

ShapeFit FitShape(const ReferenceShape& shape, const ShapePoint& centre, const std::vector<ShapePoint>& ligands,
                  ShapeSearch search) {
    ShapeFit r;
    if (ligands.size() != shape.vertices.size() || ligands.empty()) return r;
    Fitter f(shape, centre, ligands);
    const int n = static_cast<int>(ligands.size());
    if (search == ShapeSearch::Seeded || (search == ShapeSearch::Auto && n > 8)) {
        f.Seeded();
    } else {
        f.Exact();
    }
    r.measure = f.Measure(f.bestF);
    r.assignment = f.best;
    return r;
}

double AssignedShapeMeasure(const ReferenceShape& shape, const ShapePoint& centre,
                            const std::vector<ShapePoint>& ligands, const std::vector<int>& assignment) {
    const std::size_t n = shape.vertices.size();
    if (ligands.size() != n || assignment.size() != n || n == 0) return 100;
    std::vector<char> seen(n, 0);
    for (int j : assignment) {
        if (j < 0 || static_cast<std::size_t>(j) >= n || seen[static_cast<std::size_t>(j)]) return 100;
        seen[static_cast<std::size_t>(j)] = 1;
    }
    Fitter f(shape, centre, ligands);
    return f.Measure(MaxTrace(f.Cross(assignment)));
}

PolyhedronShape::PolyhedronShape()
    : bestMeasure(kNaN),
      nextMeasure(kNaN),
      quadraticElongation(kNaN),
      angleVariance(kNaN),
      offCentring(kNaN),
      bondLengthDistortion(kNaN) {}

PolyhedronShape AnalyseShape(const ShapePoint& centre, const std::vector<ShapePoint>& ligands) {
    PolyhedronShape r;
    const int n = static_cast<int>(ligands.size());
    r.coordination = n;
    if (n == 0) return r;
    const V3 c = ToV(centre);
    V3 mean = V3::Zero();
    double spread = 0;
    for (const auto& l : ligands) {
        mean += ToV(l);
        spread += (ToV(l) - c).squaredNorm();
    }
    mean /= n;
    r.offCentring = (mean - c).norm();
    double lav = 0;
    for (const auto& l : ligands) lav += (ToV(l) - c).norm() / n;
    if (lav > 0) {
        double dev = 0;
        for (const auto& l : ligands) dev += std::abs((ToV(l) - c).norm() - lav);
        r.bondLengthDistortion = dev / (n * lav);
    }
    const auto shapes = ReferenceShapesFor(n);
    if (shapes.empty() || !(spread > 1e-20)) return r;

    std::vector<ShapeFit> fits;
    for (const ReferenceShape* s : shapes) {
        fits.push_back(FitShape(*s, centre, ligands));
        r.measures.push_back({s->code, fits.back().measure});
    }
    std::vector<std::size_t> rank(shapes.size());
    std::iota(rank.begin(), rank.end(), 0);
    std::stable_sort(rank.begin(), rank.end(), [&](std::size_t a, std::size_t b) { return fits[a].measure < fits[b].measure; });
    r.best = shapes[rank[0]]->code;
    r.bestMeasure = fits[rank[0]].measure;
    if (rank.size() > 1) {
        r.next = shapes[rank[1]]->code;
        r.nextMeasure = fits[rank[1]].measure;
    }

    std::string ref = n == 4 ? "T-4" : n == 6 ? "OC-6" : n == 8 ? "CU-8" : "";
    if (n == 12) {
        auto m = [&](std::string_view code) {
            for (const auto& x : r.measures)
                if (x.code == code) return x.measure;
            return 100.0;
        };
        ref = m("CO-12") <= m("IC-12") ? "CO-12" : "IC-12";
    }
    if (ref.empty()) return r;
    std::size_t k = 0;
    while (shapes[k]->code != ref) ++k;
    const ReferenceShape& s = *shapes[k];
    const std::vector<int>& sigma = fits[k].assignment;
    if (sigma.size() != static_cast<std::size_t>(n)) return r;
    std::vector<V3> at(static_cast<std::size_t>(n));  // vertex j -> ligand vector from the centre
    for (int i = 0; i < n; ++i) at[static_cast<std::size_t>(sigma[static_cast<std::size_t>(i)])] = ToV(ligands[static_cast<std::size_t>(i)]) - c;
    r.distortionReference = ref;
    double volume = 0;
    for (const auto& t : s.triangles)
        volume += at[static_cast<std::size_t>(t[0])].dot(at[static_cast<std::size_t>(t[1])].cross(at[static_cast<std::size_t>(t[2])])) / 6;
    volume = std::abs(volume);
    if (volume > 0) {
        const double l0 = std::cbrt(volume / s.volume);
        double sum = 0;
        for (const V3& v : at) sum += v.squaredNorm() / (l0 * l0);
        r.quadraticElongation = sum / n;
    }
    double var = 0;
    for (const auto& e : s.edges) {
        const double d = AngleDeg(at[static_cast<std::size_t>(e[0])], at[static_cast<std::size_t>(e[1])]) - s.edgeAngle;
        var += d * d;
    }
    r.angleVariance = var / static_cast<double>(s.edges.size() - 1);
    return r;
}

}  // namespace quarzel
