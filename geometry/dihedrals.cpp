// Dihedral angles between adjacent triangles of the triangulated coordination polyhedra.
#include "geometry/dihedrals.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "geometry/face_text.hpp"
#include "geometry/primitives.hpp"
#include "model/text_helpers.hpp"

namespace quarzel {

namespace {
std::string PadLeft(const std::string& s, std::size_t w) {
    return s.size() < w ? std::string(w - s.size(), ' ') + s : s;
}
std::string PadRight(const std::string& s, std::size_t w) {
    return s.size() < w ? s + std::string(w - s.size(), ' ') : s;
}
// The three working positions of a triangle of CPFaces; false for a text that is no triangle of
// positions 1..coor (such a face has no angles).
bool Numbers(const std::string& face, int coor, int (&v)[3]) {
    const std::vector<int> f = FaceVertices(face);
    if (f.size() != 3) return false;
    for (int c = 0; c < 3; ++c) {
        v[c] = f[static_cast<std::size_t>(c)];
        if (v[c] < 1 || v[c] > coor) return false;
    }
    return true;
}
}  // namespace

void GetDihedrals(Model& m, int ca) {
    const int side = ca == 1 ? 1 : 2;
    auto& recs = m.Side(side);
    for (int i = 1; i <= m.Length(side); ++i) {
        TAtoms& r = recs[i];
        if (r.VolFaces < 2) {
            r.AdjacentFaces[1].clear();
            r.DAngles[1] = "n/a";
            continue;
        }
        // Vertex numbers of CPFaces are working positions. The face search stored each one's
        // coordinates (those of the ligand SplitTable names) in SBondCoor, so that angles belong
        // to the triangles printed beside them for any ligand count; a position it did not
        // number is the ligand of the same number.
        TMPoint pos[kMaxLigands + 1];
        const int coor = std::min(r.Coor, kMaxLigands);
        for (int p = 1; p <= coor; ++p) {
            pos[p] = r.SplitTable[p].empty() ? TMPoint{r.BondCoorX[p], r.BondCoorY[p], r.BondCoorZ[p]}
                                             : TMPoint{r.SBondCoorX[p], r.SBondCoorY[p], r.SBondCoorZ[p]};
        }
        for (int j = 1; j <= r.VolFaces; ++j) {
            int a[3];
            std::string adj;
            std::string angs = r.CPFaces[j];
            if (!Numbers(r.CPFaces[j], coor, a)) {
                r.AdjacentFaces[j] = adj;
                r.DAngles[j] += angs;
                continue;
            }
            for (int k = 1; k <= r.VolFaces; ++k) {
                if (r.CPFaces[k] == r.CPFaces[j]) continue;
                int b[3];
                if (!Numbers(r.CPFaces[k], coor, b)) continue;
                const auto edge = SharedEdge(a, b);
                if (!edge) continue;
                const int sc1 = (*edge)[0], sc2 = (*edge)[1];
                int p = 0, q = 0;
                for (int c = 0; c < 3; ++c) {
                    if (a[c] != sc1 && a[c] != sc2) p = a[c];
                    if (b[c] != sc1 && b[c] != sc2) q = b[c];
                }
                adj += PadLeft(r.CPFaces[k], 12);
                const double angle = DihedralAngle(m.TM, pos[p], pos[q], pos[sc1], pos[sc2]);
                angs = PadRight(angs, 8) + PadLeft(FF("0.00", angle), 12);
            }
            r.AdjacentFaces[j] = adj;
            r.DAngles[j] += angs;
        }
    }
}

}  // namespace quarzel
