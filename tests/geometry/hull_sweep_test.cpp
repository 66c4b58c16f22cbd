// Every bundled example and public fixture, in both views, with and without the zero-weight
// bonds: every bond is seen from both sides, bonds related by the symmetry of their centre are
// equal, and every polyhedron's volume and face count agree with a convex hull computed here
// independently (every supporting plane of the positions, by brute force).
#include <gtest/gtest.h>

#include <gemmi/symmetry.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/pol_geometry.hpp"
#include "input/cif_reader.hpp"
#include "host/run.hpp"
#include "model/text_helpers.hpp"
#include "polyhedron_fixture.hpp"
#include "support/test_support.hpp"

namespace quarzel {
namespace {

using V3 = std::array<double, 3>;

constexpr double kBondTol = 1e-6;    // Å: a bond and its other side, equivalent bonds
constexpr double kVolumeTol = 1e-6;  // Å³: a polyhedron and its hull
// Positions within this fraction of the polyhedron's size of a plane lie in it.
constexpr double kPlaneRel = 1e-9;
// A dihedral angle this close to the merging limit is left undecided (the program measures it
// on single-precision normals).
constexpr double kAngleMargin = 0.01;

V3 Sub(const V3& a, const V3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double Dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
V3 Cross(const V3& a, const V3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Len(const V3& a) { return std::sqrt(Dot(a, a)); }

// A supporting plane of the point set: the points in it and its outward unit normal.
struct Plane {
    std::vector<int> on;
    V3 n;
};

double Size(const std::vector<V3>& p) {
    V3 c{0, 0, 0};
    for (const V3& q : p) c = {c[0] + q[0], c[1] + q[1], c[2] + q[2]};
    c = {c[0] / p.size(), c[1] / p.size(), c[2] / p.size()};
    double s = 0;
    for (const V3& q : p) s = std::max(s, Len(Sub(q, c)));
    return s;
}

// Every plane through three of the points with no point on its outer side. For points in one
// plane: that plane once, its normal arbitrary.
std::vector<Plane> SupportingPlanes(const std::vector<V3>& p) {
    const double tol = kPlaneRel * Size(p);
    std::vector<Plane> planes;
    std::set<std::vector<int>> seen;
    const int n = static_cast<int>(p.size());
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            for (int k = j + 1; k < n; ++k) {
                V3 nrm = Cross(Sub(p[j], p[i]), Sub(p[k], p[i]));
                const double l = Len(nrm);
                if (l <= tol * std::max(Len(Sub(p[j], p[i])), Len(Sub(p[k], p[i])))) continue;  // on a line
                nrm = {nrm[0] / l, nrm[1] / l, nrm[2] / l};
                Plane pl{{}, nrm};
                int above = 0, below = 0;
                for (int h = 0; h < n; ++h) {
                    const double d = Dot(nrm, Sub(p[h], p[i]));
                    if (std::fabs(d) <= tol) pl.on.push_back(h);
                    else if (d > 0) ++above;
                    else ++below;
                }
                if (above > 0 && below > 0) continue;
                if (above > 0) pl.n = {-nrm[0], -nrm[1], -nrm[2]};
                if (seen.insert(pl.on).second) planes.push_back(pl);
            }
    return planes;
}

// Area of the convex outline of points in a plane with unit normal n.
double OutlineArea(const std::vector<V3>& p, const std::vector<int>& on, const V3& n) {
    V3 u{0, 0, 0};
    for (int h : on)
        if (Len(Sub(p[static_cast<std::size_t>(h)], p[static_cast<std::size_t>(on[0])])) > Len(u))
            u = Sub(p[static_cast<std::size_t>(h)], p[static_cast<std::size_t>(on[0])]);
    u = {u[0] / Len(u), u[1] / Len(u), u[2] / Len(u)};
    const V3 w = Cross(n, u);
    std::vector<std::array<double, 2>> q;
    for (int h : on) q.push_back({Dot(p[static_cast<std::size_t>(h)], u), Dot(p[static_cast<std::size_t>(h)], w)});
    return test::ConvexOutlineArea(std::move(q));
}

// Volume of the hull: pyramids on its planes from the mean point.
double Volume(const std::vector<V3>& p, const std::vector<Plane>& planes) {
    if (planes.size() < 4) return 0;  // flat
    V3 c{0, 0, 0};
    for (const V3& q : p) c = {c[0] + q[0] / p.size(), c[1] + q[1] / p.size(), c[2] + q[2] / p.size()};
    double v = 0;
    for (const Plane& pl : planes)
        v += OutlineArea(p, pl.on, pl.n) * std::fabs(Dot(pl.n, Sub(c, p[static_cast<std::size_t>(pl.on[0])]))) / 3;
    return v;
}

// The faces of the report as sets of 0-based ligand numbers, each with its triangles (the
// volume pieces beside it).
struct ReportedFace {
    std::vector<int> corners;
    std::vector<std::vector<int>> triangles;
};

std::vector<int> Numbers(const std::string& text, const TAtoms* labels) {
    std::istringstream in(text);
    std::vector<int> f;
    int v = 0;
    while (in >> v) f.push_back((labels ? std::stoi(labels->SplitTable[v]) : v) - 1);
    std::sort(f.begin(), f.end());
    return f;
}

std::vector<ReportedFace> ReportedFaces(const TAtoms& r) {
    std::vector<ReportedFace> faces;
    for (int k = 1; k <= r.DispFacesNo && k <= kMaxLigands; ++k) {
        std::vector<int> f = Numbers(r.Faces[k], nullptr);
        if (f.empty()) {
            if (!faces.empty()) faces.back().triangles.push_back(Numbers(r.CPFaces[k], &r));
            continue;
        }
        faces.push_back({f, {Numbers(r.CPFaces[k], &r)}});
    }
    return faces;
}

bool Subset(const std::vector<int>& a, const std::vector<int>& b) {
    return std::includes(b.begin(), b.end(), a.begin(), a.end());
}

// The polyhedron against the hull of its positions (its ligands; with the central atom when the
// ligands lie in one plane, whose pyramid then is the volume).
void CheckPolyhedron(const Model& m, const TAtoms& r, const std::string& where) {
    if (r.Coor < 3) return;
    std::vector<V3> lig;
    for (int k = 1; k <= r.Coor; ++k) lig.push_back({r.BondCoorCX[k], r.BondCoorCY[k], r.BondCoorCZ[k]});
    // Split positions are averaged before the face search: only polyhedra without them compare.
    for (std::size_t i = 0; i < lig.size(); ++i)
        for (std::size_t j = i + 1; j < lig.size(); ++j)
            if (Len(Sub(lig[i], lig[j])) < m.MaxSDist) return;
    const std::vector<Plane> planes = SupportingPlanes(lig);
    const bool flat = planes.size() <= 1;
    if (flat) {
        std::vector<V3> withCentre = lig;
        withCentre.push_back({r.CX, r.CY, r.CZ});
        EXPECT_NEAR(r.PolVolume, Volume(withCentre, SupportingPlanes(withCentre)), kVolumeTol) << where;
        EXPECT_EQ(r.FacesNo, static_cast<int>(planes.size())) << where;
        return;
    }
    EXPECT_NEAR(r.PolVolume, Volume(lig, planes), kVolumeTol) << where;
    // Every reported face lies in one supporting plane, or is two triangles of adjacent planes
    // merged by the dihedral rule; each plane is covered once.
    int merged = 0;
    std::vector<int> covered(planes.size(), 0);
    for (const ReportedFace& rf : ReportedFaces(r)) {
        const std::vector<int>& f = rf.corners;
        const auto in = std::find_if(planes.begin(), planes.end(), [&](const Plane& pl) { return Subset(f, pl.on); });
        if (in != planes.end()) {
            ++covered[static_cast<std::size_t>(in - planes.begin())];
            continue;
        }
        // Two triangles in two hull planes, merged by the dihedral rule.
        ASSERT_EQ(f.size(), 4u) << where << ": a face in no plane of the hull";
        ASSERT_EQ(rf.triangles.size(), 2u) << where;
        std::size_t part[2] = {planes.size(), planes.size()};
        for (std::size_t e = 0; e < 2; ++e)
            for (std::size_t t = 0; t < planes.size(); ++t)
                if (Subset(rf.triangles[e], planes[t].on)) part[e] = t;
        ASSERT_TRUE(part[0] < planes.size() && part[1] < planes.size() && part[0] != part[1])
            << where << ": a quadrilateral not made of two hull triangles";
        const double cosine = std::clamp(Dot(planes[part[0]].n, planes[part[1]].n), -1.0, 1.0);
        const double angle = 180 - std::acos(cosine) * 180 / std::numbers::pi;
        if (std::fabs(angle - m.MinDih) > kAngleMargin) {
            EXPECT_GE(angle, m.MinDih) << where;
        }
        ++covered[part[0]];
        ++covered[part[1]];
        ++merged;
    }
    for (std::size_t t = 0; t < planes.size(); ++t) {
        std::string on;
        for (int h : planes[t].on) on += " " + std::to_string(h + 1);
        std::string faces;
        for (int k = 1; k <= r.DispFacesNo; ++k) faces += " [" + r.Faces[k] + "]";
        EXPECT_EQ(covered[t], 1) << where << ": plane" << on << " faces" << faces;
    }
    EXPECT_EQ(r.FacesNo, static_cast<int>(planes.size()) - merged) << where;
}

// Every bond of a centre is listed, at the same length, by the site at its other end.
void CheckBothSides(const Model& m, int ca, const TAtoms& r, const std::string& where, double tol) {
    const int other = ca == 1 ? 2 : 1;
    for (int k = 1; k <= r.Coor; ++k) {
        const std::string site = Star(r.BondingAtoms[k]);
        double closest = 1e9;
        for (int a = 1; a <= m.Length(other); ++a) {
            const TAtoms& o = m.Side(other)[static_cast<std::size_t>(a)];
            if (o.Atomlabel != site) continue;
            for (int mm = 1; mm <= o.Coor; ++mm)
                if (Star(o.BondingAtoms[mm]) == r.Atomlabel) closest = std::min(closest, std::fabs(o.Dist[mm] - r.Dist[k]));
        }
        EXPECT_LT(closest, tol) << where << ": bond " << k << " to " << site << " at " << r.Dist[k] << " is one-sided";
    }
}

// Every operator that leaves the centre in place maps its ligands onto ligands at equal distance.
void CheckSiteSymmetry(const std::vector<gemmi::Op>& ops, const TAtoms& r, const std::string& where) {
    const V3 c{r.X, r.Y, r.Z};
    for (const gemmi::Op& op : ops) {
        auto apply = [&](const V3& x) {
            V3 y{};
            for (int i = 0; i < 3; ++i)
                y[static_cast<std::size_t>(i)] = (op.rot[i][0] * x[0] + op.rot[i][1] * x[1] + op.rot[i][2] * x[2] +
                                                  op.tran[i]) / gemmi::Op::DEN;
            return y;
        };
        const V3 gc = apply(c);
        V3 shift{};
        bool fixed = true;
        for (std::size_t i = 0; i < 3; ++i) {
            shift[i] = std::round(gc[i] - c[i]);
            fixed = fixed && std::fabs(gc[i] - c[i] - shift[i]) < 1e-9;
        }
        if (!fixed) continue;
        for (int k = 1; k <= r.Coor; ++k) {
            const V3 g = Sub(apply({r.BondCoorX[k], r.BondCoorY[k], r.BondCoorZ[k]}), shift);
            int match = 0;
            double off = 1;
            for (int q = 1; q <= r.Coor; ++q) {
                const double e = std::max({std::fabs(g[0] - r.BondCoorX[q]), std::fabs(g[1] - r.BondCoorY[q]),
                                           std::fabs(g[2] - r.BondCoorZ[q])});
                if (e < off) off = e, match = q;
            }
            // Coordinates rounded in the file (0.33333 for 1/3) put images 1e-5 apart: only exact
            // images are compared.
            if (off > 1e-9) continue;
            EXPECT_NEAR(r.Dist[match], r.Dist[k], kBondTol) << where << ": ligands " << k << " and " << match
                                                            << " under " << op.triplet();
        }
    }
}

// bondTol: how far the two sides of a bond may differ (Å); kBondTol unless the file rounds a
// special position.
void Sweep(const std::string& path, const std::string& name, double bondTol = kBondTol) {
    for (bool cations : {true, false}) {
        for (bool exclude : {false, true}) {
            auto m = std::make_unique<Model>();
            SetDefaultSettings(*m);
            RecordingSink sink;
            if (!ReadCifFile(*m, path, sink)) return;  // files without charges are refused on reading
            m->ShowCations = cations;
            m->ExZeroW = exclude;
            const std::string run = name + (cations ? " cation view" : " anion view") + (exclude ? " without zero weights" : "");
            if (!Calculate(*m, sink)) continue;  // a structure the distance search refuses
            ASSERT_TRUE(RunPolyhedronGeometry(*m, sink)) << run;
            std::vector<gemmi::Op> ops;
            for (const std::string& t : m->SymOpArray) ops.push_back(gemmi::parse_triplet(t));
            for (int ca : {1, 2}) {
                for (int i = 1; i <= m->Length(ca); ++i) {
                    const TAtoms& r = m->Side(ca)[static_cast<std::size_t>(i)];
                    const std::string where = run + ", " + r.Atomlabel;
                    CheckBothSides(*m, ca, r, where, bondTol);
                    CheckSiteSymmetry(ops, r, where);
                    if (ca == (cations ? 1 : 2)) CheckPolyhedron(*m, r, where);
                }
            }
        }
    }
}

TEST(ExactResults, BundledExamples) {
    for (const char* name : {"alpha_quartz", "brucite", "calcite", "corundum", "fluorite", "forsterite", "halite",
                             "olivine_fe_mg", "perovskite_srtio3", "rutile", "spinel", "topaz"})
        Sweep(test::ExamplePath(std::string(name) + ".cif"), name);
}

TEST(ExactResults, PublicFixtures) {
    const std::string shared = test::SharedDir();
    if (shared.empty()) GTEST_SKIP() << "no shared folder";
    for (const char* name : {"CaTiO3", "LiTaO3", "NH4Br", "NaCl", "NaCl_mixed", "ZnS_wurtzite", "alpha_K2Bi8Se13"})
        Sweep(shared + "/fixtures/public/" + name + ".cif", name);
}

}  // namespace
}  // namespace quarzel
