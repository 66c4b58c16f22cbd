// Faces and volume of the coordination polyhedra: convex-hull face search, quadrilateral merging, triangulation.
#include "geometry/faces.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "geometry/face_text.hpp"
#include "geometry/hull.hpp"
#include "model/text_helpers.hpp"

namespace quarzel {

namespace {

// Tolerances relative to the polyhedron's size (the largest distance of a position from the mean
// position): positions within kFlatRel·size of a line or a plane span no more than that, and the
// central atom within it of a flat polyhedron's plane leaves a volume of exactly zero. Symmetry
// images carry full precision, so special positions agree to rounding, far below this.
constexpr double kFlatRel = 1e-9;
// A turn (twice the in-plane triangle area, in units of size²) at most this small is a straight
// continuation of a face outline.
constexpr double kStraightTurnRel = 1e-9;

const char* const kTooManyFaces =
    "The number of polyhedral faces exceeds limit. Reduce coordination radius threshold.";

// One triangle of the hull: its text and its three numbers.
struct Tri {
    std::string text;
    int v[3];
};

// The triangle of three vertex numbers, its numbers in text order as its face string has them.
Tri MakeTri(int a, int b, int c) {
    Tri t{FaceString({a, b, c}), {a, b, c}};
    std::sort(std::begin(t.v), std::end(t.v), [](int x, int y) { return std::to_string(x) < std::to_string(y); });
    return t;
}

// A face of the polyhedron: its face string and its triangles (the volume stage's pieces).
struct Face {
    std::string text;
    std::vector<Tri> triangles;
};

Vec3 Pos(const GeomWork& w, int i) {
    const TLigand& l = w.LA.at(static_cast<std::size_t>(i));
    return {l.CX, l.CY, l.CZ};
}


// The positions of one face plane (on, ascending) as a polygon: the corners of their convex
// outline in the plane (positions inside it or on its edges are no vertices of the face), counter-
// clockwise from the corner lowest along the first position's direction, fanned out from that
// corner into triangles. nrm: the plane's normal (any length, either sense).
std::vector<int> Outline(const GeomWork& w, const std::vector<int>& on, Vec3 nrm) {
    Vec3 c{0, 0, 0};
    for (int h : on) {
        const Vec3 p = Pos(w, h);
        c = {c[0] + p[0], c[1] + p[1], c[2] + p[2]};
    }
    const double n = static_cast<double>(on.size());
    c = {c[0] / n, c[1] / n, c[2] / n};
    const double tol = kFlatRel * std::max(w.size, 1e-300);
    // The sense of the normal from the first three positions when they span the plane, so that
    // the outline runs as it always has; the plane's own normal otherwise.
    if (on.size() >= 3) {
        const Vec3 t = Cross(Sub(Pos(w, on[1]), Pos(w, on[0])), Sub(Pos(w, on[2]), Pos(w, on[0])));
        if (Norm(t) > tol * w.size && Dot(t, nrm) < 0) nrm = {-nrm[0], -nrm[1], -nrm[2]};
    }
    const double nl = Norm(nrm);
    nrm = {nrm[0] / nl, nrm[1] / nl, nrm[2] / nl};
    // In-plane axes: e1 towards the first position away from the centre (a position at the
    // face's centre gives no direction), e2 = normal × e1.
    Vec3 e1{0, 0, 0};
    for (int h : on) {
        const Vec3 d = Sub(Pos(w, h), c);
        if (Norm(d) > tol) {
            e1 = d;
            break;
        }
    }
    const double el = Norm(e1);
    if (!(el > 0)) return {};
    e1 = {e1[0] / el, e1[1] / el, e1[2] / el};
    const Vec3 e2 = Cross(nrm, e1);
    struct P2 {
        double u, v;
        int h;
    };
    std::vector<P2> pts;
    for (int h : on) {
        const Vec3 d = Sub(Pos(w, h), c);
        pts.push_back({Dot(d, e1), Dot(d, e2), h});
    }
    std::sort(pts.begin(), pts.end(), [](const P2& a, const P2& b) { return a.u < b.u || (a.u == b.u && a.v < b.v); });
    // Monotone chain (A. M. Andrew, 1979), dropping positions on the outline's edges.
    auto turn = [](const P2& o, const P2& a, const P2& b) { return (a.u - o.u) * (b.v - o.v) - (a.v - o.v) * (b.u - o.u); };
    const double eps = kStraightTurnRel * w.size * w.size;
    std::vector<P2> hull(2 * pts.size());
    std::size_t k = 0;
    for (std::size_t t = 0; t < pts.size(); ++t) {
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], pts[t]) <= eps) --k;
        hull[k++] = pts[t];
    }
    for (std::size_t t = pts.size() - 1, lower = k + 1; t-- > 0;) {
        while (k >= lower && turn(hull[k - 2], hull[k - 1], pts[t]) <= eps) --k;
        hull[k++] = pts[t];
    }
    hull.resize(k > 0 ? k - 1 : 0);
    std::vector<int> corners;
    for (const P2& q : hull) corners.push_back(q.h);
    return corners;
}

TMPoint Frac(const GeomWork& w, int i) {
    const TLigand& l = w.LA.at(static_cast<std::size_t>(i));
    return {l.X, l.Y, l.Z};
}

// Two triangles that share an edge: the shared edge (s1, s2), the apexes p of t1 and r of t2, and
// the dihedral angle between the triangles across the edge.
struct Hinge {
    int p = 0, r = 0, s1 = 0, s2 = 0;
    double dih = 0;
};

std::optional<Hinge> HingeOf(const Model& m, const GeomWork& w, const Tri& t1, const Tri& t2) {
    const auto edge = SharedEdge(t1.v, t2.v);
    if (!edge) return std::nullopt;
    Hinge g;
    g.s1 = (*edge)[0];
    g.s2 = (*edge)[1];
    for (int q = 0; q < 3; ++q) {
        if (t1.v[q] != g.s1 && t1.v[q] != g.s2) g.p = t1.v[q];
        if (t2.v[q] != g.s1 && t2.v[q] != g.s2) g.r = t2.v[q];
    }
    g.dih = DihedralAngle(m.TM, Frac(w, g.p), Frac(w, g.r), Frac(w, g.s1), Frac(w, g.s2));
    return g;
}

// The two triangles of a planar quadrilateral, split as the face search always has: of its four
// triangles (in text order) the first two sharing an edge at an angle the dihedral rule accepts
// give the apexes and the shared edge for GetDiagonal.
std::vector<Tri> QuadTriangles(const Model& m, const GeomWork& w, const std::vector<int>& corners) {
    const int a = corners[0], b = corners[1], c = corners[2], d = corners[3];
    std::vector<Tri> tris = {MakeTri(a, b, c), MakeTri(a, b, d), MakeTri(a, c, d), MakeTri(b, c, d)};
    std::stable_sort(tris.begin(), tris.end(), [](const Tri& x, const Tri& y) { return TextLess(x.text, y.text); });
    std::optional<std::array<int, 4>> split;
    for (std::size_t h = 0; h < tris.size() && !split; ++h) {
        for (std::size_t j = h + 1; j < tris.size() && !split; ++j) {
            const auto g = HingeOf(m, w, tris[h], tris[j]);
            if (!g) continue;
            // Overlapping (folded) or flat triangles: both describe the quadrilateral.
            if (g->dih < 2e-6 || g->dih >= m.MinDih) split = GetDiagonal(w, g->p, g->r, g->s1, g->s2);
        }
    }
    if (!split) split = GetDiagonal(w, tris[0].v[2], tris[1].v[2], tris[0].v[0], tris[0].v[1]);
    const auto [d1, d2, d3, d4] = *split;
    return {MakeTri(d1, d3, d4), MakeTri(d2, d3, d4)};
}

// The face of a plane holding the positions `on`: a triangle, a quadrilateral split as always,
// or a polygon fanned out from its first corner. Empty when the positions span no plane.
std::optional<Face> PlaneFace(const Model& m, const GeomWork& w, const std::vector<int>& on, const Vec3& nrm) {
    const std::vector<int> corners = Outline(w, on, nrm);
    if (corners.size() < 3) return std::nullopt;
    Face f{FaceString(corners), {}};
    if (corners.size() == 3) {
        f.triangles.push_back(MakeTri(corners[0], corners[1], corners[2]));
    } else if (corners.size() == 4) {
        f.triangles = QuadTriangles(m, w, corners);
    } else {
        for (std::size_t t = 1; t + 1 < corners.size(); ++t)
            f.triangles.push_back(MakeTri(corners[0], corners[t], corners[t + 1]));
    }
    return f;
}

// The faces of the polyhedron on the working positions 1..w.ligands: the facets of their convex
// hull, coplanar facets being one face; then pairs of adjacent triangles at a dihedral angle of
// at least MinDih merge into quadrilaterals (in text order of the triangles, each triangle at
// most once), keeping the hull's two triangles. Sets w.size, w.flat, w.planeNormal and
// w.centreInside. Positions in one plane make one face; positions on a line make none.
std::vector<Face> HullFaces(const Model& m, GeomWork& w) {
    std::vector<Vec3> pts;
    Vec3 mean{0, 0, 0};
    for (int i = 1; i <= w.ligands; ++i) {
        pts.push_back(Pos(w, i));
        mean = {mean[0] + pts.back()[0], mean[1] + pts.back()[1], mean[2] + pts.back()[2]};
    }
    const double n = static_cast<double>(pts.size());
    mean = {mean[0] / n, mean[1] / n, mean[2] / n};
    w.size = 0;
    for (const Vec3& p : pts) w.size = std::max(w.size, Norm(Sub(p, mean)));
    const double tol = kFlatRel * w.size;
    w.flat = false;
    w.centreInside = true;
    Vec3 normal{};
    const Span span = SpanOf(pts, tol, normal);
    w.planeNormal = normal;
    std::vector<Face> faces;
    if (span == Span::kPoint || span == Span::kLine) {
        w.flat = true;
        return faces;
    }
    std::vector<int> all;
    for (int i = 1; i <= w.ligands; ++i) all.push_back(i);
    if (span == Span::kPlane) {
        w.flat = true;
        if (auto f = PlaneFace(m, w, all, normal)) faces.push_back(std::move(*f));
        return faces;
    }
    const auto facets = ConvexHull(pts);
    if (!facets) {  // flat within qhull's precision
        w.flat = true;
        if (auto f = PlaneFace(m, w, all, normal)) faces.push_back(std::move(*f));
        return faces;
    }
    // Facets in one plane (within tol; qhull merges only within its rounding, and which facets it
    // merges depends on the order of the points) are one face.
    std::vector<HullFacet> planes;
    for (const HullFacet& hf : *facets) {
        auto same = std::find_if(planes.begin(), planes.end(), [&](const HullFacet& p) {
            if (Dot(p.normal, hf.normal) <= 0) return false;
            for (int v : hf.vertices)
                if (std::fabs(Dot(p.normal, pts[static_cast<std::size_t>(v)]) + p.offset) > tol) return false;
            return true;
        });
        if (same == planes.end()) {
            planes.push_back(hf);
            continue;
        }
        for (int v : hf.vertices)
            if (std::find(same->vertices.begin(), same->vertices.end(), v) == same->vertices.end())
                same->vertices.push_back(v);
        std::sort(same->vertices.begin(), same->vertices.end());
    }
    const Vec3 centre{w.CA.CX, w.CA.CY, w.CA.CZ};
    std::vector<Tri> tris;
    for (const HullFacet& hf : planes) {
        if (Dot(hf.normal, centre) + hf.offset > tol) w.centreInside = false;
        if (hf.vertices.size() == 3) {
            tris.push_back(MakeTri(hf.vertices[0] + 1, hf.vertices[1] + 1, hf.vertices[2] + 1));
            continue;
        }
        // Every position in the facet's plane, as the outline of the face is found from them.
        std::vector<int> on;
        for (int i = 1; i <= w.ligands; ++i)
            if (std::fabs(Dot(hf.normal, Pos(w, i)) + hf.offset) <= tol) on.push_back(i);
        for (int v : hf.vertices)
            if (std::find(on.begin(), on.end(), v + 1) == on.end()) on.push_back(v + 1);
        std::sort(on.begin(), on.end());
        if (auto f = PlaneFace(m, w, on, hf.normal)) faces.push_back(std::move(*f));
    }
    std::sort(tris.begin(), tris.end(), [](const Tri& a, const Tri& b) { return TextLess(a.text, b.text); });
    std::vector<bool> used(tris.size(), false);
    for (std::size_t h = 0; h < tris.size(); ++h) {
        for (std::size_t j = h + 1; j < tris.size() && !used[h]; ++j) {
            if (used[j]) continue;
            const Tri &t1 = tris[h], &t2 = tris[j];
            const auto g = HingeOf(m, w, t1, t2);
            if (!g || !(g->dih >= m.MinDih)) continue;
            used[h] = used[j] = true;
            faces.push_back({FaceString({g->p, g->r, g->s1, g->s2}), {t1, t2}});
        }
    }
    for (std::size_t h = 0; h < tris.size(); ++h)
        if (!used[h]) faces.push_back({tris[h].text, {tris[h]}});
    std::sort(faces.begin(), faces.end(), [](const Face& a, const Face& b) { return TextLess(a.text, b.text); });
    return faces;
}

// A position whose direction from a line's start makes a sine below this with the line lies on
// it: coordinates given to four decimals leave exactly collinear ligands about 1e-4 off.
constexpr double kOnLineSine = 1e-3;

// A position number in parentheses, so that (1) never matches inside (11).
std::string Wrapped(int i) {
    std::string s(1, '(');
    s += std::to_string(i);
    s += ')';
    return s;
}



}  // namespace

void InitializeFaces(Model& m) {
    for (int ca = 1; ca <= 2; ++ca) {
        auto& side = m.Side(ca);
        for (int i = 1; i <= m.Length(ca); ++i) {
            TAtoms& r = side[i];
            r.FacesNo = 0;
            r.VolFaces = 0;
            r.IPFaces = 0;
            r.Faces.clear();
            r.CPFaces.clear();
            r.AdjacentFaces.clear();
            r.DAngles.clear();
            r.PartVolumes.clear();
        }
    }
}

std::array<int, 4> GetDiagonal(const GeomWork& w, int i, int j, int k, int l) {
    const TMPoint P[4] = {Frac(w, i), Frac(w, j), Frac(w, k), Frac(w, l)};
    const int n[4] = {i, j, k, l};
    // True when the positions a1 and a2 lie strictly on opposite sides of the line d1–d2.
    auto opposite = [&](int d1, int d2, int a1, int a2) {
        auto vec = [](const TMPoint& a) { return Vec3{a.X, a.Y, a.Z}; };
        const Vec3 o = vec(P[d1]);
        const Vec3 d = Sub(vec(P[d2]), o), u = Sub(vec(P[a1]), o), v = Sub(vec(P[a2]), o);
        const Vec3 c1 = Cross(d, u), c2 = Cross(d, v);
        // An apex on the line (up to the rounding of the input coordinates) is on neither side.
        const double dd = Dot(d, d), uu = Dot(u, u), vv = Dot(v, v);
        if (Dot(c1, c1) <= kOnLineSine * kOnLineSine * dd * uu || Dot(c2, c2) <= kOnLineSine * kOnLineSine * dd * vv)
            return false;
        return Dot(c1, c2) < 0;
    };
    // {a1, a2, d1, d2}: the triangles {a1, d1, d2} and {a2, d1, d2}, split along d1–d2.
    auto split = [&](int a1, int a2, int d1, int d2) { return std::array<int, 4>{n[a1], n[a2], n[d1], n[d2]}; };
    if (opposite(0, 1, 2, 3)) return split(2, 3, 0, 1);  // along i–j, the usual case
    if (opposite(0, 2, 1, 3)) return split(1, 3, 0, 2);  // along i–k
    // The split along i–l is only right when j and k lie on opposite sides of it. When three of
    // the positions are on one line (a ligand on an edge of the face) it can cover part of the
    // face twice; the other diagonals are then tried, the shared edge k–l first.
    if (opposite(0, 3, 1, 2)) return split(1, 2, 0, 3);
    if (opposite(2, 3, 0, 1)) return split(0, 1, 2, 3);
    if (opposite(1, 2, 0, 3)) return split(0, 3, 1, 2);
    if (opposite(1, 3, 0, 2)) return split(0, 2, 1, 3);
    return split(1, 2, 0, 3);  // four positions on one line: every split is flat
}

bool GetFaces(Model& m, GeomWork& w, int ca, int index, bool cs, MessageSink& sink) {
    TAtoms& rec = m.Side(ca == 1 ? 1 : 2)[index];

    // 1. Pairs of split positions (closer than MaxSDist) become one averaged position.
    const double splitDist = cs ? m.MaxSDist : 0;
    std::vector<TLigand> positions;
    std::string splitString;
    for (int i = 1; i <= w.ligands; ++i) {
        for (int j = i + 1; j <= w.ligands; ++j) {
            const TLigand &a = w.LA[i], &b = w.LA[j];
            const double d = DistanceXYZ(a.Cart(), b.Cart());
            if (splitDist > d) {
                positions.push_back(TLigand{std::to_string(i) + "-" + std::to_string(j), (a.X + b.X) / 2,
                                            (a.Y + b.Y) / 2, (a.Z + b.Z) / 2, (a.CX + b.CX) / 2,
                                            (a.CY + b.CY) / 2, (a.CZ + b.CZ) / 2});
                splitString += Wrapped(i);
                splitString += '-';
                splitString += Wrapped(j);
            }
        }
    }
    // 2. Single positions; the working order is the text order of the labels (1, 10, 11, ..., 2,
    // ...). The positions keep their full precision: the face search decides coplanarity far
    // below any rounding of a printed table.
    for (int i = 1; i <= w.ligands; ++i) {
        if (splitString.find(Wrapped(i)) != std::string::npos) continue;
        TLigand a = w.LA[i];
        a.FaceLabel = std::to_string(i);
        positions.push_back(a);
    }
    std::stable_sort(positions.begin(), positions.end(),
                     [](const TLigand& a, const TLigand& b) { return TextLess(a.FaceLabel, b.FaceLabel); });
    if (static_cast<int>(positions.size()) > kWorkSlots) {
        // Only possible when many positions pair up in the merged run.
        sink.Message(kTooManyFaces);
        return true;
    }
    w.ligands = static_cast<int>(positions.size());
    for (int i = 1; i <= w.ligands; ++i) {
        TLigand& l = w.LA[i];
        l = positions[static_cast<std::size_t>(i - 1)];
        if (!cs) {
            rec.SplitTable[i] = l.FaceLabel;
            rec.SBondCoorX[i] = l.X;
            rec.SBondCoorY[i] = l.Y;
            rec.SBondCoorZ[i] = l.Z;
        }
    }

    // 3. Faces from the convex hull of the positions, and their triangles in face order.
    const std::vector<Face> faces = HullFaces(m, w);
    std::vector<std::string> closed;
    std::vector<std::string> finalFaces;
    std::vector<std::array<int, 3>> triangles;  // the same triangles as vertex numbers
    for (const Face& f : faces) {
        closed.push_back(f.text);
        for (const Tri& t : f.triangles) {
            finalFaces.push_back(t.text);
            triangles.push_back({t.v[0], t.v[1], t.v[2]});
        }
    }

    // 7. The face tables hold 50 triangles.
    if (static_cast<int>(finalFaces.size()) > kMaxLigands) {
        sink.Message(kTooManyFaces);
        return true;
    }

    // 8. Results.
    if (cs) {
        rec.IPFaces = static_cast<int>(closed.size());
    } else {
        rec.FacesNo = static_cast<int>(closed.size());
        rec.VolFaces = static_cast<int>(finalFaces.size());
        for (int i = 1; i <= rec.FacesNo; ++i) rec.Faces[i] = closed[static_cast<std::size_t>(i - 1)];
        for (int i = 1; i <= rec.VolFaces; ++i)
            rec.CPFaces[i] = finalFaces[static_cast<std::size_t>(i - 1)];
        w.triangles = std::move(triangles);
    }
    return false;
}

bool GetVolume(Model& m, int cacentering, MessageSink& sink) {
    const int ca = cacentering == 1 ? 1 : 2;
    auto& side = m.Side(ca);
    GeomWork w;
    bool tooMany = false;
    for (int c = 1; c <= m.Length(ca); ++c) {
        TAtoms& rec = side[c];
        if (rec.Coor < 3) {
            rec.PolVolume = 0;
            rec.IPFaces = 0;
            continue;
        }
        w.ClearLA();
        w.ligands = rec.Coor;
        w.CA = TLigand{"", rec.X, rec.Y, rec.Z, rec.CX, rec.CY, rec.CZ};
        for (int j = 1; j <= rec.Coor; ++j) {
            const TMPoint p = ToCartesian(m.TM, rec.BondCoorX[j], rec.BondCoorY[j], rec.BondCoorZ[j]);
            w.LA[j] = TLigand{"", rec.BondCoorX[j], rec.BondCoorY[j], rec.BondCoorZ[j], p.X, p.Y, p.Z};
        }
        w.LA[0] = w.CA;

        if (GetFaces(m, w, ca, c, false, sink)) {
            sink.Message("The number of polyhedral faces for " + rec.Atomlabel +
                         " exceeds limit. Reduce coordination radius threshold.");
            return true;
        }
        // w.LA is now in working order, the order of the vertex numbers of CPFaces. The pieces
        // are pyramids from the central atom over the triangles; a centre outside the hull
        // would count space outside it, so the mean position is their apex then. Positions in
        // one plane give pyramids from the centre, of zero volume when it lies in that plane.
        double apex[3] = {w.CA.CX, w.CA.CY, w.CA.CZ};
        if (!w.centreInside) {
            apex[0] = apex[1] = apex[2] = 0;
            for (int i = 1; i <= w.ligands; ++i) {
                apex[0] += w.LA[i].CX / w.ligands;
                apex[1] += w.LA[i].CY / w.ligands;
                apex[2] += w.LA[i].CZ / w.ligands;
            }
        }
        for (int i = 1; i <= w.ligands; ++i)
            w.TH[static_cast<std::size_t>(i)] = {w.LA[i].CX - apex[0], w.LA[i].CY - apex[1],
                                                 w.LA[i].CZ - apex[2]};
        const bool centreInPlane =
            w.flat && w.ligands >= 1 &&
            std::fabs(w.planeNormal[0] * w.TH[1][0] + w.planeNormal[1] * w.TH[1][1] +
                      w.planeNormal[2] * w.TH[1][2]) <= kFlatRel * w.size;
        double vol = 0;
        for (int h = 1; h <= rec.VolFaces; ++h) {
            // The vertex numbers of CPFaces[h], as the face search made them.
            const std::array<int, 3>& f = w.triangles.at(static_cast<std::size_t>(h - 1));
            const double v = centreInPlane ? 0.0 : std::fabs(VolumeDeterminant(w, f[0], f[1], f[2])) / 6;
            rec.PartVolumes[h] = v;
            vol += v;
        }
        rec.PolVolume = vol;

        // The merged run only counts faces; its overflow flag is the one left for the caller.
        tooMany = GetFaces(m, w, ca, c, true, sink);
        rec.SCoor = w.ligands;
    }
    return tooMany;
}

void FixFaces(Model& m, int ca, int index) {
    TAtoms& rec = m.Side(ca == 1 ? 1 : 2)[index];
    std::vector<std::string> lines;
    for (int i = 1; i <= rec.FacesNo; ++i) {
        const std::vector<int> f = FaceVertices(rec.Faces[i]);
        const int n = static_cast<int>(f.size());
        std::string line;
        for (int v : f) line += rec.SplitTable[v] + " ";
        lines.push_back(ElimEndBlanks(line));
        // A face of n vertices stands beside its n − 2 triangles: one line for a quadrilateral.
        for (int extra = 3; extra < n; ++extra) lines.push_back(" ");
    }
    rec.DispFacesNo = static_cast<int>(lines.size());
    for (int i = 1; i <= rec.DispFacesNo && i <= kMaxLigands; ++i)
        rec.Faces[i] = lines[static_cast<std::size_t>(i - 1)];
}

}  // namespace quarzel
