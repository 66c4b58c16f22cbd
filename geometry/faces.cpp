// Faces and volume of the coordination polyhedra: convex-hull face search, quadrilateral merging, triangulation.
#include "geometry/faces.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "geometry/face_text.hpp"
#include "model/text_helpers.hpp"

namespace quarzel {

namespace {

// Two triangles sharing an edge at a dihedral angle below this (degrees) overlap (coplanar
// points folded onto each other) and are merged like flat ones.
constexpr double kOverlapAngle = 2e-6;
// Above this dihedral angle (degrees) two triangles count as coplanar whatever the triple product.
constexpr double kFlatAngle = 179.99998;
// Four positions whose fractional triple product is below this are coplanar.
constexpr double kCoplanarTriple = 1e-5;

const char* const kTooManyFaces =
    "The number of polyhedral faces exceeds limit. Reduce coordination radius threshold.";

// One candidate triangle of the face search: its text and its three numbers.
struct Tri {
    std::string text;
    int v[3];
};

Tri MakeTri(const std::string& text) {
    Tri t{text, {0, 0, 0}};
    for (int c = 0; c < 3; ++c) t.v[c] = std::stoi(GetCol(' ', text, c));
    return t;
}

// A quadrilateral made of two adjacent triangles: its key (the four vertex numbers in text
// order), its two triangles, and whether the four vertices are coplanar ("c") or only flat ("n",
// the merged triangles kept as they are).
struct QuadRecord {
    std::string key;
    std::string keyCols[4];
    std::string tri1, tri2;
    bool coplanar = true;
    // Whole texts are compared: a plain text search would find 1 5 6 inside 11 5 6 and, for ten
    // or more ligands, drop a real face from the polyhedron.
    bool Has(const std::string& t) const { return tri1 == t || tri2 == t; }
};

// A face with five or more vertices in one plane: its face string and its fan of triangles.
struct Polygon {
    std::string text;
    std::vector<std::string> triangles;
};

// Faces with at least this many positions in their plane are polygons.
constexpr int kPolygonVertices = 5;
// Twice the area (Å²) below which three positions count as on one line: they span no plane.
constexpr double kMinDoubleArea = 1e-3;
// A turn (twice the in-plane triangle area, Å², scaled by the normal's size) at most this small
// is a straight continuation of a face outline.
constexpr double kStraightTurn = 1e-8;

TMPoint Cart(const GeomWork& w, int i) {
    const TLigand& l = w.LA.at(static_cast<std::size_t>(i));
    return {l.CX, l.CY, l.CZ};
}

std::array<double, 3> Cross(const TMPoint& a, const TMPoint& b, const TMPoint& c) {
    const double u[3] = {b.X - a.X, b.Y - a.Y, b.Z - a.Z}, v[3] = {c.X - a.X, c.Y - a.Y, c.Z - a.Z};
    return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

// The working positions in the plane of the triangle i, j, k by the side test of the face search
// (the triangle's own included); empty when the three lie on one line.
std::vector<int> PlanePositions(const GeomWork& w, int i, int j, int k) {
    const auto n = Cross(Cart(w, i), Cart(w, j), Cart(w, k));
    if (std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) < kMinDoubleArea) return {};
    const TLigand &I = w.LA[i], &J = w.LA[j], &K = w.LA[k];
    std::vector<int> on;
    for (int h = 1; h <= w.ligands; ++h) {
        const TLigand& H = w.LA[h];
        if (h == i || h == j || h == k ||
            WhichSide(I.X, I.Y, I.Z, J.X, J.Y, J.Z, K.X, K.Y, K.Z, H.X, H.Y, H.Z) == 0)
            on.push_back(h);
    }
    return on;
}

// The polygon of the positions in one face plane: the corners of their convex outline in the
// plane (positions inside it or on its edges are no vertices of the face), fanned out from the
// first corner into triangles.
Polygon MakePolygon(const GeomWork& w, const std::vector<int>& on) {
    TMPoint c{0, 0, 0};
    for (int h : on) {
        const TMPoint p = Cart(w, h);
        c = {c.X + p.X, c.Y + p.Y, c.Z + p.Z};
    }
    const double n = static_cast<double>(on.size());
    c = {c.X / n, c.Y / n, c.Z / n};
    // In-plane axes: e1 along the first position, e2 = normal × e1.
    const auto nrm = Cross(Cart(w, on[0]), Cart(w, on[1]), Cart(w, on[2]));
    const TMPoint p0 = Cart(w, on[0]);
    double e1[3] = {p0.X - c.X, p0.Y - c.Y, p0.Z - c.Z};
    if (e1[0] == 0 && e1[1] == 0 && e1[2] == 0) {
        const TMPoint p1 = Cart(w, on[1]);
        e1[0] = p1.X - c.X;
        e1[1] = p1.Y - c.Y;
        e1[2] = p1.Z - c.Z;
    }
    const double e2[3] = {nrm[1] * e1[2] - nrm[2] * e1[1], nrm[2] * e1[0] - nrm[0] * e1[2],
                          nrm[0] * e1[1] - nrm[1] * e1[0]};
    struct P2 {
        double u, v;
        int h;
    };
    std::vector<P2> pts;
    for (int h : on) {
        const TMPoint p = Cart(w, h);
        const double d[3] = {p.X - c.X, p.Y - c.Y, p.Z - c.Z};
        pts.push_back({d[0] * e1[0] + d[1] * e1[1] + d[2] * e1[2], d[0] * e2[0] + d[1] * e2[1] + d[2] * e2[2], h});
    }
    std::sort(pts.begin(), pts.end(), [](const P2& a, const P2& b) { return a.u < b.u || (a.u == b.u && a.v < b.v); });
    // Monotone chain (A. M. Andrew, 1979), dropping positions on the outline's edges.
    auto turn = [](const P2& o, const P2& a, const P2& b) { return (a.u - o.u) * (b.v - o.v) - (a.v - o.v) * (b.u - o.u); };
    const double eps = kStraightTurn * std::max(1.0, std::fabs(nrm[0]) + std::fabs(nrm[1]) + std::fabs(nrm[2]));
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
    Polygon g{FaceString(corners), {}};
    for (std::size_t t = 1; t + 1 < corners.size(); ++t)
        g.triangles.push_back(FaceString({corners[0], corners[t], corners[t + 1]}));
    return g;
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

TMPoint Frac(const GeomWork& w, int i) {
    const TLigand& l = w.LA.at(static_cast<std::size_t>(i));
    return {l.X, l.Y, l.Z};
}

// Working position line: label, then CX CY CZ X Y Z with the eight decimals of the working table.
std::string PositionLine(const std::string& label, double cx, double cy, double cz, double x,
                         double y, double z) {
    const std::string pat = "0.00000000";
    return label + " " + FF(pat, cx) + " " + FF(pat, cy) + " " + FF(pat, cz) + " " + FF(pat, x) +
           " " + FF(pat, y) + " " + FF(pat, z);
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

std::string GetDiagonal(const GeomWork& w, int i, int j, int k, int l) {
    const TMPoint P[4] = {Frac(w, i), Frac(w, j), Frac(w, k), Frac(w, l)};
    const int n[4] = {i, j, k, l};
    // True when the positions a1 and a2 lie strictly on opposite sides of the line d1–d2.
    auto opposite = [&](int d1, int d2, int a1, int a2) {
        const TMPoint &o = P[d1], &e = P[d2], &p = P[a1], &q = P[a2];
        const double d[3] = {e.X - o.X, e.Y - o.Y, e.Z - o.Z};
        const double u[3] = {p.X - o.X, p.Y - o.Y, p.Z - o.Z};
        const double v[3] = {q.X - o.X, q.Y - o.Y, q.Z - o.Z};
        const double c1[3] = {d[1] * u[2] - d[2] * u[1], d[2] * u[0] - d[0] * u[2], d[0] * u[1] - d[1] * u[0]};
        const double c2[3] = {d[1] * v[2] - d[2] * v[1], d[2] * v[0] - d[0] * v[2], d[0] * v[1] - d[1] * v[0]};
        // An apex on the line (up to the rounding of the input coordinates) is on neither side.
        const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        const double uu = u[0] * u[0] + u[1] * u[1] + u[2] * u[2], vv = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
        const double s1 = c1[0] * c1[0] + c1[1] * c1[1] + c1[2] * c1[2];
        const double s2 = c2[0] * c2[0] + c2[1] * c2[1] + c2[2] * c2[2];
        if (s1 <= kOnLineSine * kOnLineSine * dd * uu || s2 <= kOnLineSine * kOnLineSine * dd * vv) return false;
        return c1[0] * c2[0] + c1[1] * c2[1] + c1[2] * c2[2] < 0;
    };
    // "a1 a2 d1 d2": the triangles {a1, d1, d2} and {a2, d1, d2}, split along d1–d2.
    auto split = [&](int a1, int a2, int d1, int d2) {
        return std::to_string(n[a1]) + " " + std::to_string(n[a2]) + " " + std::to_string(n[d1]) + " " +
               std::to_string(n[d2]);
    };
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
    std::vector<std::string> lines;
    std::string splitString;
    for (int i = 1; i <= w.ligands; ++i) {
        for (int j = i + 1; j <= w.ligands; ++j) {
            const TLigand &a = w.LA[i], &b = w.LA[j];
            const double d = DistanceXYZ(a.CX, a.CY, a.CZ, b.CX, b.CY, b.CZ);
            if (splitDist > d) {
                lines.push_back(PositionLine(std::to_string(i) + "-" + std::to_string(j),
                                             (a.CX + b.CX) / 2, (a.CY + b.CY) / 2, (a.CZ + b.CZ) / 2,
                                             (a.X + b.X) / 2, (a.Y + b.Y) / 2, (a.Z + b.Z) / 2));
                splitString += Wrapped(i);
                splitString += '-';
                splitString += Wrapped(j);
            }
        }
    }
    // 2. Single positions; the working order is the text order of the labels (1, 10, 11, ..., 2, ...).
    for (int i = 1; i <= w.ligands; ++i) {
        if (splitString.find(Wrapped(i)) != std::string::npos) continue;
        const TLigand& a = w.LA[i];
        lines.push_back(PositionLine(std::to_string(i), a.CX, a.CY, a.CZ, a.X, a.Y, a.Z));
    }
    SortTextList(lines, false);
    if (static_cast<int>(lines.size()) > kWorkSlots) {
        // Only possible when many positions pair up in the merged run.
        sink.Message(kTooManyFaces);
        return true;
    }
    w.ligands = static_cast<int>(lines.size());
    for (int i = 1; i <= w.ligands; ++i) {
        const std::string& line = lines[static_cast<std::size_t>(i - 1)];
        TLigand& l = w.LA[i];
        l.FaceLabel = GetCol(' ', line, 0);
        l.CX = xStrToFloat(GetCol(' ', line, 1));
        l.CY = xStrToFloat(GetCol(' ', line, 2));
        l.CZ = xStrToFloat(GetCol(' ', line, 3));
        l.X = xStrToFloat(GetCol(' ', line, 4));
        l.Y = xStrToFloat(GetCol(' ', line, 5));
        l.Z = xStrToFloat(GetCol(' ', line, 6));
        if (!cs) {
            rec.SplitTable[i] = l.FaceLabel;
            rec.SBondCoorX[i] = l.X;
            rec.SBondCoorY[i] = l.Y;
            rec.SBondCoorZ[i] = l.Z;
        }
    }

    // 3. Candidate triangles: planes with every other position (and the centre) on one side.
    std::vector<std::string> facesList;
    for (int i = 1; i <= w.ligands; ++i)
        for (int j = i + 1; j <= w.ligands; ++j)
            for (int k = j + 1; k <= w.ligands; ++k)
                if (TrueFace(w, i, j, k)) facesList.push_back(FaceString({i, j, k}));
    SortTextList(facesList, true);
    // Five or more positions in one face plane make one polygonal face. Merging triangles in
    // pairs cannot describe it: several overlapping quadrilaterals would count parts of it twice.
    std::vector<Polygon> polygons;
    std::vector<std::vector<int>> planes;
    std::vector<Tri> tris;
    tris.reserve(facesList.size());
    for (const auto& f : facesList) {
        Tri t = MakeTri(f);
        std::vector<int> on = PlanePositions(w, t.v[0], t.v[1], t.v[2]);
        if (static_cast<int>(on.size()) < kPolygonVertices) {
            tris.push_back(std::move(t));
            continue;
        }
        if (std::find(planes.begin(), planes.end(), on) != planes.end()) continue;
        planes.push_back(on);
        polygons.push_back(MakePolygon(w, on));
    }

    // 4. Adjacent flat (or overlapping) triangles merge into quadrilaterals. The pairs are taken
    // in list order, the coplanar ones first: a flat pair that reuses a triangle lying inside a
    // coplanar quadrilateral would otherwise cover part of that face a second time.
    struct Pair {
        std::size_t t1, t2;
        int p, r, sc1, sc2;
        double dih;
        bool coplanar;
        std::string key;
    };
    std::vector<Pair> pairs;
    for (std::size_t h = 0; h < tris.size(); ++h) {
        for (std::size_t j = h + 1; j < tris.size(); ++j) {
            const Tri &t1 = tris[h], &t2 = tris[j];
            const std::string edge = Intersect(t1.v[0], t1.v[1], t1.v[2], t2.v[0], t2.v[1], t2.v[2]);
            if (edge.empty()) continue;
            Pair pr{h, j, 0, 0, std::stoi(GetCol(' ', edge, 0)), std::stoi(GetCol(' ', edge, 1)), 0, true, {}};
            for (int c = 0; c < 3; ++c) {
                if (t1.v[c] != pr.sc1 && t1.v[c] != pr.sc2) pr.p = t1.v[c];
                if (t2.v[c] != pr.sc1 && t2.v[c] != pr.sc2) pr.r = t2.v[c];
            }
            pr.dih = DihedralAngle(m.TM, Frac(w, pr.p), Frac(w, pr.r), Frac(w, pr.sc1), Frac(w, pr.sc2));
            if (!(pr.dih < kOverlapAngle || pr.dih >= m.MinDih)) continue;
            pr.key = FaceString({pr.p, pr.r, pr.sc1, pr.sc2});
            // Two triangles folded onto each other overlap: only a re-split (as for coplanar
            // ones) covers their outline once, whatever the triple product says.
            if (pr.dih >= kOverlapAngle && pr.dih <= kFlatAngle) {
                const std::string& k = pr.key;
                pr.coplanar = std::fabs(Coplanar(w, std::stoi(GetCol(' ', k, 0)), std::stoi(GetCol(' ', k, 1)),
                                                 std::stoi(GetCol(' ', k, 2)), std::stoi(GetCol(' ', k, 3)))) <
                              kCoplanarTriple;
            }
            pairs.push_back(std::move(pr));
        }
    }
    std::vector<QuadRecord> fourV;
    auto used = [&](const Tri& t) {
        const std::string a = std::to_string(t.v[0]), b = std::to_string(t.v[1]), c = std::to_string(t.v[2]);
        return std::any_of(fourV.begin(), fourV.end(), [&](const QuadRecord& q) {
            return q.Has(t.text) ||
                   (q.coplanar && InFace(a, b, c, q.keyCols[0], q.keyCols[1], q.keyCols[2], q.keyCols[3]));
        });
    };
    for (bool coplanarPass : {true, false}) {
        for (const Pair& pr : pairs) {
            if (pr.coplanar != coplanarPass) continue;
            const Tri &t1 = tris[pr.t1], &t2 = tris[pr.t2];
            if (used(t1) || used(t2)) continue;
            if (std::any_of(fourV.begin(), fourV.end(), [&](const QuadRecord& f) { return f.key == pr.key; }))
                continue;  // the first record of a quadrilateral is kept
            QuadRecord q;
            q.key = pr.key;
            for (int c = 0; c < 4; ++c) q.keyCols[c] = GetCol(' ', q.key, c);
            q.coplanar = pr.coplanar;
            if (!q.coplanar) {
                // Flat but not coplanar: the merged pair itself is the triangulation.
                q.tri1 = t1.text;
                q.tri2 = t2.text;
            } else {
                const std::string d = GetDiagonal(w, pr.p, pr.r, pr.sc1, pr.sc2);
                const int d1 = std::stoi(GetCol(' ', d, 0)), d2 = std::stoi(GetCol(' ', d, 1)),
                          d3 = std::stoi(GetCol(' ', d, 2)), d4 = std::stoi(GetCol(' ', d, 3));
                q.tri1 = FaceString({d1, d3, d4});
                q.tri2 = FaceString({d2, d3, d4});
            }
            fourV.push_back(std::move(q));
        }
    }

    // 5. Faces: the triangles not covered by a quadrilateral, and the quadrilaterals.
    std::vector<std::string> closed;
    for (const Tri& t : tris) {
        const std::string a = std::to_string(t.v[0]), b = std::to_string(t.v[1]),
                          c = std::to_string(t.v[2]);
        bool covered = false;
        for (const auto& q : fourV) {
            covered = q.Has(t.text) ||
                      (q.coplanar && InFace(a, b, c, q.keyCols[0], q.keyCols[1], q.keyCols[2], q.keyCols[3]));
            if (covered) break;
        }
        if (!covered) closed.push_back(t.text);
    }
    for (const auto& q : fourV) closed.push_back(q.key);
    for (const auto& g : polygons) closed.push_back(g.text);
    SortTextList(closed, true);

    // 6. Triangulation: a quadrilateral contributes the two triangles of its record.
    std::vector<std::string> finalFaces;
    for (const auto& f : closed) {
        const int blanks = CountBlanks(f);
        const auto g = std::find_if(polygons.begin(), polygons.end(), [&](const Polygon& x) { return x.text == f; });
        if (g != polygons.end()) {
            finalFaces.insert(finalFaces.end(), g->triangles.begin(), g->triangles.end());
        } else if (blanks == 2) {
            finalFaces.push_back(f);
        } else if (blanks == 3) {
            for (const auto& q : fourV) {
                if (q.key != f) continue;
                finalFaces.push_back(q.tri1);
                finalFaces.push_back(q.tri2);
                break;
            }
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
        // w.LA is now in working order, the order of the vertex numbers of CPFaces.
        for (int i = 1; i <= w.ligands; ++i)
            w.TH[static_cast<std::size_t>(i)] = {w.LA[i].CX - w.CA.CX, w.LA[i].CY - w.CA.CY,
                                                 w.LA[i].CZ - w.CA.CZ};
        double vol = 0;
        for (int h = 1; h <= rec.VolFaces; ++h) {
            const std::string& f = rec.CPFaces[h];
            const int i = std::stoi(GetCol(' ', f, 0)), j = std::stoi(GetCol(' ', f, 1)),
                      k = std::stoi(GetCol(' ', f, 2));
            const double v = std::fabs(VolumeDeterminant(w, i, j, k)) / 6;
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
        const std::string& f = rec.Faces[i];
        const int n = CountBlanks(f) + 1;
        std::string line;
        for (int c = 0; c < n; ++c) line += rec.SplitTable[std::stoi(GetCol(' ', f, c))] + " ";
        lines.push_back(ElimEndBlanks(line));
        // A face of n vertices stands beside its n − 2 triangles: one line for a quadrilateral.
        for (int extra = 3; extra < n; ++extra) lines.push_back(" ");
    }
    rec.DispFacesNo = static_cast<int>(lines.size());
    for (int i = 1; i <= rec.DispFacesNo && i <= kMaxLigands; ++i)
        rec.Faces[i] = lines[static_cast<std::size_t>(i - 1)];
}

}  // namespace quarzel
