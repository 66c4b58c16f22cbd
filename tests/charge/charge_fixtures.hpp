// Hand-built models for the charge and bond-valence tests: sites, bonds and sub-polyhedra set directly.
#pragma once

#include <string>

#include "model/atoms.hpp"
#include "model/text_helpers.hpp"

namespace quarzel::test {

// Adds an asymmetric-unit site to side ca (1 cation, 2 anion) and returns its index.
inline int AddSite(Model& m, int ca, const std::string& label, const std::string& element,
                   double charge, int mult, const std::string& roString = "",
                   double occupancy = 1.0) {
    int& n = ca == 1 ? m.AClength : m.AAlength;
    ++n;
    (ca == 1 ? m.TotACLength : m.TotAALength) = n;
    TAtoms& a = m.Side(ca)[n];
    a.Atomlabel = label;
    a.AtomSymbol = "(" + element + ")";
    a.effcharge = charge * occupancy;
    a.occupancy = occupancy;
    a.Multiplicity = mult;
    a.RoString = roString;
    a.symbol = FF("0.000", occupancy) + "." + element;
    a.SymOp = "x,y,z";
    if (charge > 0)
        m.StrPosCharge += a.effcharge * mult;
    else
        m.StrNegCharge += a.effcharge * mult;
    return n;
}

// Adds one bond between cation c and anion a, seen from both sides, with weight w on each side
// and the links set; ligandLabelC / ligandLabelA are the labels as the other side sees them
// (e.g. "*O1" for a generated image).
inline void AddBond(Model& m, int c, int a, double dist, double wc = 1.0, double wa = 1.0,
                    const std::string& anionSeenAs = "", const std::string& cationSeenAs = "") {
    TAtoms& C = m.AC[c];
    TAtoms& A = m.AA[a];
    const int kc = ++C.Coor;
    const int ka = ++A.Coor;
    C.Dist[kc] = dist;
    C.BW[kc] = wc;
    C.BondingAtoms[kc] = anionSeenAs.empty() ? A.Atomlabel : anionSeenAs;
    C.BondSymbol[kc] = A.AtomSymbol;
    C.BondMult[kc] = A.Multiplicity;
    C.BondCharge[kc] = A.effcharge;
    C.BondBVS[kc] = A.RoString;
    C.BondIndex[kc] = {0, a, ka};
    A.Dist[ka] = dist;
    A.BW[ka] = wa;
    A.BondingAtoms[ka] = cationSeenAs.empty() ? C.Atomlabel : cationSeenAs;
    A.BondSymbol[ka] = C.AtomSymbol;
    A.BondMult[ka] = C.Multiplicity;
    A.BondCharge[ka] = C.effcharge;
    A.BondBVS[ka] = C.RoString;
    A.BondIndex[ka] = {0, c, kc};
}

// Groups the ligands of every centre into sub-polyhedra by BondSymbol (ligands must already be
// added species by species) and sets ECoN to the sum of the weights.
inline void FinishPolyhedra(Model& m) {
    for (int ca = 1; ca <= 2; ++ca) {
        for (int i = 1; i <= m.Length(ca); ++i) {
            TAtoms& t = m.Side(ca)[i];
            t.HSPCount = 0;
            t.ECoN = 0;
            for (int k = 1; k <= t.Coor; ++k) {
                t.ECoN += t.BW[k];
                if (k == 1 || t.BondSymbol[k] != t.BondSymbol[k - 1]) {
                    ++t.HSPCount;
                    t.HSPsymb[t.HSPCount] = t.BondSymbol[k];
                    t.HSPFirstIndex[t.HSPCount] = k;
                    t.HSPCoor[t.HSPCount] = 0;
                }
                ++t.HSPCoor[t.HSPCount];
            }
        }
    }
}

// Rock salt (NaCl): Na and Cl on 4-fold sites, each in a regular octahedron of the other.
inline Model RockSalt() {
    Model m;
    AddSite(m, 1, "Na1", "Na", 1, 4, "Na 1 1");
    AddSite(m, 2, "Cl1", "Cl", -1, 4, "Cl -1 1");
    for (int k = 1; k <= 6; ++k) AddBond(m, 1, 1, 2.82, 1, 1, k % 2 ? "Cl1" : "*Cl1", "*Na1");
    FinishPolyhedra(m);
    return m;
}

// Rutile-type TiO2: Ti (2-fold site) in a regular octahedron, O (4-fold) with three Ti.
inline Model Rutile() {
    Model m;
    AddSite(m, 1, "Ti1", "Ti", 4, 2, "Ti 4 1");
    AddSite(m, 2, "O1", "O", -2, 4, "O -2 1");
    // Ti sees six O bonds, O sees three Ti bonds; the links of bonds 4..6 of Ti point to O's 1..3
    // (equivalent bonds), as the bond linking leaves them for symmetry-equivalent ligands.
    for (int k = 1; k <= 3; ++k) AddBond(m, 1, 1, 1.96);
    for (int k = 4; k <= 6; ++k) {
        TAtoms& T = m.AC[1];
        T.Coor = k;
        T.Dist[k] = 1.96;
        T.BW[k] = 1;
        T.BondingAtoms[k] = "*O1";
        T.BondSymbol[k] = "(O)";
        T.BondMult[k] = 4;
        T.BondCharge[k] = -2;
        T.BondBVS[k] = "O -2 1";
        T.BondIndex[k] = {0, 1, k - 3};
    }
    FinishPolyhedra(m);
    return m;
}

// A heteroligand cation: M3+ (2-fold) with three O2- and three F- (both 2-fold), every bond of
// weight 1. The first distribution gives each sub-polyhedron half the charge; one cycle moves it
// to 2 (O) and 1 (F).
inline Model MixedAnionOctahedron() {
    Model m;
    AddSite(m, 1, "M1", "Al", 3, 2, "Al 3 1");
    AddSite(m, 2, "F1", "F", -1, 2, "F -1 1");
    AddSite(m, 2, "O1", "O", -2, 2, "O -2 1");
    for (int k = 1; k <= 3; ++k) AddBond(m, 1, 1, 1.80);
    for (int k = 1; k <= 3; ++k) AddBond(m, 1, 2, 1.90);
    FinishPolyhedra(m);
    return m;
}

}  // namespace quarzel::test
