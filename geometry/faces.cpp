// Faces and volume of the coordination polyhedra: convex-hull face search, quadrilateral merging, triangulation.
#include "geometry/faces.hpp"

#include <algorithm>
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
            for (int j = 1; j <= kMaxLigands; ++j) {
                r.Faces[j].clear();
                r.CPFaces[j].clear();
                r.AdjacentFaces[j].clear();
                r.DAngles[j].clear();
                r.PartVolumes[j] = 0;
            }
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
    std::vector<Tri> tris;
    tris.reserve(facesList.size());
    for (const auto& f : facesList) tris.push_back(MakeTri(f));

    // 4. Adjacent flat (or overlapping) triangles merge into quadrilaterals.
    std::vector<QuadRecord> fourV;
    auto used = [&](const std::string& t) {
        return std::any_of(fourV.begin(), fourV.end(), [&](const QuadRecord& q) { return q.Has(t); });
    };
    for (std::size_t h = 0; h < tris.size(); ++h) {
        for (std::size_t j = h + 1; j < tris.size(); ++j) {
            const Tri &t1 = tris[h], &t2 = tris[j];
            if (used(t1.text) || used(t2.text)) continue;
            const std::string edge = Intersect(t1.v[0], t1.v[1], t1.v[2], t2.v[0], t2.v[1], t2.v[2]);
            if (edge.empty()) continue;
            const int sc1 = std::stoi(GetCol(' ', edge, 0)), sc2 = std::stoi(GetCol(' ', edge, 1));
            int p = 0, r = 0;
            for (int c = 0; c < 3; ++c) {
                if (t1.v[c] != sc1 && t1.v[c] != sc2) p = t1.v[c];
                if (t2.v[c] != sc1 && t2.v[c] != sc2) r = t2.v[c];
            }
            const double dih = DihedralAngle(m.TM, Frac(w, p), Frac(w, r), Frac(w, sc1), Frac(w, sc2));
            if (!(dih < kOverlapAngle || dih >= m.MinDih)) continue;
            QuadRecord q;
            q.key = FaceString({p, r, sc1, sc2});
            for (int c = 0; c < 4; ++c) q.keyCols[c] = GetCol(' ', q.key, c);
            if (std::any_of(fourV.begin(), fourV.end(), [&](const QuadRecord& f) { return f.key == q.key; }))
                continue;  // the first record of a quadrilateral is kept
            q.coplanar = true;
            if (dih >= 0 && dih <= kFlatAngle)
                q.coplanar = std::fabs(Coplanar(w, std::stoi(q.keyCols[0]), std::stoi(q.keyCols[1]),
                                                std::stoi(q.keyCols[2]), std::stoi(q.keyCols[3]))) <
                             kCoplanarTriple;
            if (!q.coplanar) {
                // Flat but not coplanar: the merged pair itself is the triangulation.
                q.tri1 = t1.text;
                q.tri2 = t2.text;
            } else {
                const std::string d = GetDiagonal(w, p, r, sc1, sc2);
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
    SortTextList(closed, true);

    // 6. Triangulation: a quadrilateral contributes the two triangles of its record.
    std::vector<std::string> finalFaces;
    for (const auto& f : closed) {
        const int blanks = CountBlanks(f);
        if (blanks == 2) {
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
        if (n > 3) lines.push_back(" ");
    }
    rec.DispFacesNo = static_cast<int>(lines.size());
    for (int i = 1; i <= rec.DispFacesNo && i <= kMaxLigands; ++i)
        rec.Faces[i] = lines[static_cast<std::size_t>(i - 1)];
}

}  // namespace quarzel
