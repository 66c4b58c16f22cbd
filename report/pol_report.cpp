// Polyhedron geometry reports: detailed (kinds 5, 7) and summary (kinds 6, 8), cation- and anion-centred.
#include "report/pol_report.hpp"

#include <algorithm>
#include <cmath>

#include "geometry/primitives.hpp"
#include "model/text_helpers.hpp"
#include "report/results.hpp"

namespace quarzel {

namespace {

// Placeholder of a value that does not exist (no centroid for fewer than three ligands).
const std::string D = "  -  ";

// Short aliases keep the long column expressions below readable. R(int, w) converts with
// std::to_string before right-aligning.
std::string L(const std::string& s, int w) { return AlignLeft(s, w); }
std::string R(const std::string& s, int w) { return AlignRight(s, w); }
std::string R(int v, int w) { return AlignRight(std::to_string(v), w); }

// ca is passed straight to Model::Side as the side index (1 cation, 2 anion). at() throws on an
// index outside the stored records.
const TAtoms& Rec(const Model& m, int ca, int i) { return m.Side(ca).at(static_cast<std::size_t>(i)); }

// Longest Atomlabel of the asymmetric-unit records of one side.
int LongestLabel(const Model& m, int ca) {
    // Starting at 0 means a side with no records gives width 0, which callers then raise to their
    // minimum column widths.
    int n = 0;
    for (int i = 1; i <= m.Length(ca); ++i) n = std::max(n, TextWidth(Rec(m, ca, i).Atomlabel));
    return n;
}

// Ligand j of a centre is printed through Star. BondingAtoms is 1-based like every per-ligand
// array here.
std::string Lambda(const TAtoms& r, int j) { return Star(r.BondingAtoms[j]); }

// Column titles of the detailed synopsis. Their order and spacing must stay in step with
// SynopsisFields(r, true): CN, AV, AVsd, then the six centroid columns, then the shared tail.
const char* const kSynopsisColumns =
    "CN   AV    AVsd     Xo      Yo      Zo      I       J       K       Δ    SRad    SVol    SAVsd  LEcc   "
    "VEcc   LSph   VSph     PVol    IPVol   PDist  ΔR(Ba) ΔR(Br)  EDEV   Ideal polyhedron type";

// One synopsis row after the label; withCentroid adds the Xo..Zo and I..K columns (detailed reports).
std::string SynopsisFields(const TAtoms& r, bool withCentroid) {
    // With fewer than three ligands the centroid-based cells print the placeholder D. CN, AV,
    // AVsd, PVol, ΔR(Ba), ΔR(Br), EDEV and the polyhedron name are printed for every centre.
    const bool has = r.Coor >= 3;
    std::string s = R(r.Coor, 2) + R(F3(r.AvDist), 7) + R(F3(r.BondSD), 7);
    if (withCentroid) {
        // Xo, Yo, Zo and then CenVector[1..3], each eight characters wide with four decimals.
        for (double v : {r.Xo, r.Yo, r.Zo}) s += R(has ? F4(v) : D, 8);
        for (int k = 1; k <= 3; ++k) s += R(has ? F4(r.CenVector[k]) : D, 8);
    }
    s += R(has ? F3(r.CentroidCA) : D, 7) + R(has ? F3(r.SRadius) : D, 7) + R(has ? F3(r.SVolume) : D, 9) +
         R(has ? F3(r.CenBondSD) : D, 7) + R(has ? F3(r.LECC) : D, 7) + R(has ? F3(r.SECC) : D, 7) +
         R(has ? F3(r.SPHL) : D, 7) + R(has ? F3(r.SPHV) : D, 7) + R(F3(r.PolVolume), 9) +
         R(has ? F3(r.IdealPolVolume) : D, 9) + R(has ? F3(r.IdealPolDistortion) : D, 7) +
         R(F3(r.PolDistortion), 7) + R(F3(r.deltaR), 7) + R(F3(r.EDEV), 8) + "  " + r.IdealPolyhedron;
    return s;
}

// Section I: coordinates, distances, centroid, sphere, faces and volumes of every centre.
void SectionI(const Model& m, int ca, ReportLines& sl) {
    const bool cat = ca == 1;
    // Both sides are measured, so cation and anion reports of one model share a label width. Only
    // values below 7 are raised: a longest label of 5 gives 8, while 7 stays 7 and 12 stays 12.
    int ML = std::max(LongestLabel(m, 1), LongestLabel(m, 2));
    if (ML < 7) ML = 8;
    // MF is the widest face text over the first VolFaces faces of every centre. It sets the width
    // of the Faces column in the partial-volume list.
    int MF = 0;
    for (int i = 1; i <= m.Length(ca); ++i) {
        const TAtoms& r = Rec(m, ca, i);
        for (int k = 1; k <= r.VolFaces; ++k) MF = std::max(MF, TextWidth(r.Faces[k]));
    }
    // The section rule spans the label width plus 85 columns, e.g. 93 hyphens for ML = 8.
    const std::string rule = "  " + Hyphens(ML + 85);
    sl.push_back("  I.  COORDINATIONS, BOND LENGTHS, CENTROIDS, VOLUMES, DISTORTIONS");
    sl.push_back(rule);
    for (int i = 1; i <= m.Length(ca); ++i) {
        const TAtoms& r = Rec(m, ca, i);
        const bool has = r.Coor >= 3;
        sl.push_back("  ");
        sl.push_back(L("  ", ML + 11) + "X       Y       Z          Distances to:        Symmetry operator");
        sl.push_back(L("  ", ML + 11) + "                      central atom  centroid");
        sl.push_back("  ");
        sl.push_back("  " + L(r.Atomlabel, ML + 5) + R(F4(r.X), 8) + R(F4(r.Y), 8) + R(F4(r.Z), 8) + Spaces(7) +
                     Spaces(21) + r.SymTrans + " + (" + r.SymOp + ")");
        sl.push_back("  ");
        // One line per ligand, j = 1..Coor. The centroid distance column shows D when the centre
        // has fewer than three ligands.
        for (int j = 1; j <= r.Coor; ++j)
            sl.push_back("  " + R(j, 2) + ". " + L(Lambda(r, j), ML + 2) + R(F4(r.BondCoorX[j]), 7) +
                         R(F4(r.BondCoorY[j]), 8) + R(F4(r.BondCoorZ[j]), 8) + R(F4(r.Dist[j]), 11) +
                         R(has ? F4(r.BondCenDist[j]) : D, 12) + R(r.BondSymTrans[j], 12) + " + (" +
                         r.BondSymOp[j] + ")");
        sl.push_back("  ");

        // The anion-centred report sets the centroid label wider and its first value narrower.
        const std::string centroid = cat ? L("  Centroid", ML + 5) : L("  Centroid", ML + 7);
        // Together with the wider centroid label, this keeps Xo at the same column in both
        // reports: cation ML+5+10, anion ML+7+8.
        const int firstW = cat ? 10 : 8;
        const std::string volume =
            cat ? L("  Volume of coordination polyhedron", ML + 33) : L("  Volume of polyhedron", ML + 33);
        // Full block only when a centroid exists. The else branch prints the same rows with D or
        // fixed "-" texts and omits the face list.
        if (has) {
            sl.push_back(centroid + R(F4(r.Xo), firstW) + R(F4(r.Yo), 8) + R(F4(r.Zo), 8));
            // The cation report has one extra blank line after the centroid row; the anion report
            // does not.
            if (cat) sl.push_back("  ");
            sl.push_back(L("  Average distance", ML + 36) + R(F4(r.AvDist), 6) + R(F4(r.SRadius), 12));
            // Label and value widths differ per side so that each report keeps its own column
            // layout, e.g. ML+36 then 6 for cations versus ML+30 then 12 for anions.
            if (cat)
                sl.push_back(L("  Standard deviation of distances", ML + 36) + R(F4(r.BondSD), 6) +
                             R(F4(r.CenBondSD), 12));
            else
                sl.push_back(L("  Standard deviation of distances", ML + 30) + R(F4(r.BondSD), 12) +
                             R(F4(r.CenBondSD), 12));
            sl.push_back("  ");
            const std::string vec = cat ? "  Central atom - centroid vector" : "  Central atom to centroid vector";
            const std::string dist = cat ? "  Central atom - centroid distance" : "  Central atom to centroid distance";
            sl.push_back(L(vec, ML + 35) + R(F4(r.CenVector[1]), 7) + R(F4(r.CenVector[2]), 8) +
                         R(F4(r.CenVector[3]), 8));
            sl.push_back(L(dist, ML + 36) + R(F4(r.CentroidCA), 6));
            sl.push_back(L("  Radius of least-squares fitted sphere", ML + 36) + R(F4(r.SRadius), 6));
            sl.push_back(L("  Volume of least-squares fitted sphere", ML + 34) + R(F4(r.SVolume), 8));
            sl.push_back(L("  Linear and volume-based eccentricity", ML + 36) + R(F4(r.LECC), 6) + R(F4(r.SECC), 12));
            if (cat)
                sl.push_back(L("  Linear and volume-based sphericity", ML + 33) + R(F4(r.SPHL), 9) + R(F4(r.SPHV), 12));
            else
                sl.push_back(L("  Linear and volume-based sphericity", ML + 36) + R(F4(r.SPHL), 6) + R(F4(r.SPHV), 12));
            sl.push_back(L("  Number of polyhedron faces", ML + 34) + R(r.FacesNo, 6));
            sl.push_back(L("  Faces", MF + 4) + "Partial volumes");
            // Faces and PartVolumes are read in parallel for k = 1..VolFaces. Each volume follows
            // its face text, padded to MF + 5.
            for (int k = 1; k <= r.VolFaces; ++k) sl.push_back("  " + L(r.Faces[k], MF + 5) + F4(r.PartVolumes[k]));
            sl.push_back(volume + R(F4(r.PolVolume), 9));
            sl.push_back(L("  Ideal polyhedron approximation", ML + 35) + r.IdealPolyhedron);
            sl.push_back(L("  Ideal polyhedron volume", ML + 33) + R(F4(r.IdealPolVolume), 9));
            sl.push_back(L("  Polyhedron volume distortion", ML + 34) + R(F4(r.IdealPolDistortion), 8));
        } else {
            sl.push_back(centroid + R(D, firstW) + R(D, 8) + R(D, 8));
            if (cat) sl.push_back("  ");
            sl.push_back(L("  Average distance", ML + 36) + R(F4(r.AvDist), 6) + R(D, 12));
            sl.push_back(L("  Standard deviation of distances", ML + 36) + R(F4(r.BondSD), 6) + R(D, 12));
            sl.push_back("  ");
            sl.push_back("  Central atom - centroid vector               -");
            sl.push_back("  Central atom - centroid distance             -");
            sl.push_back("  Radius of least-squares fitted sphere        -");
            sl.push_back("  Volume of least-squares fitted sphere        -");
            sl.push_back("  Linear and volume-based eccentricity         -");
            sl.push_back("  Linear and volume-based sphericity           -");
            sl.push_back(L("  Number of polyhedron faces", ML + 34) + R(r.FacesNo, 6));
            sl.push_back(volume + R(F4(r.PolVolume), 9));
            sl.push_back(L("  Ideal polyhedron approximation", ML + 35) + r.IdealPolyhedron);
            sl.push_back("  Ideal polyhedron volume                      -");
            sl.push_back("  Polyhedron volume distortion                        -");
        }
        // The Baur and Brown indices and EDEV are printed for every centre, whatever its ligand
        // count.
        sl.push_back(L("  Baur distortion index", ML + 36) + R(F4(r.PolDistortion), 6));
        sl.push_back(L("  Brown distortion index", ML + 36) + R(F4(r.deltaR), 6));
        sl.push_back(L("  Deviation of ECon from CNR", ML + 36) + R(F4(r.EDEV), 6));
        sl.push_back(rule);
    }
    sl.push_back("  ");
    sl.push_back("  ");
}

// Column widths of the triangular tables of sections II and IV.
struct TableWidths {
    // LW is the row-label column width, FW the width of each cell column. Both are at least 8.
    int LW = 8, FW = 8;
    std::string rule;
};

TableWidths TriangularWidths(const Model& m, int ca) {
    TableWidths t;
    const int ML2 = std::max(LongestLabel(m, 1), LongestLabel(m, 2));
    t.LW = ML2 < 8 ? 8 : ML2 + 2;
    int LG = 0, widest = 0;
    for (int i = 1; i <= m.Length(ca); ++i) {
        const TAtoms& r = Rec(m, ca, i);
        // Only ligands 2..Coor become column headings, so only they set FW. Ligand 1 appears only
        // as a row label.
        for (int j = 2; j <= r.Coor; ++j) LG = std::max(LG, TextWidth(r.BondingAtoms[j]));
    }
    t.FW = LG < 8 ? 8 : LG + 2;
    // The widest row has Coor − 1 cells. For example, Coor 6 with FW 8 gives 40 columns, so the
    // rule is LW + 40 hyphens.
    for (int i = 1; i <= m.Length(ca); ++i) widest = std::max(widest, (Rec(m, ca, i).Coor - 1) * t.FW);
    t.rule = "  " + Hyphens(t.LW + widest);
    return t;
}

// A triangular table (bond angles or interligand distances) of one centre, without its closing lines.
template <class Cell>
void TriangularBlock(const TAtoms& r, const TableWidths& t, ReportLines& sl, Cell cell) {
    // Upper triangle only. The heading lists ligands 2..Coor. Row j is indented by (j − 1)·FW and
    // holds cells k = j+1..Coor, so each cell sits under its column. With Coor 4, row 1 has cells
    // 2, 3, 4; row 2 has 3, 4; row 3 has 4.
    std::string head = "  " + L(r.Atomlabel, t.LW);
    for (int j = 2; j <= r.Coor; ++j) head += R(Lambda(r, j), t.FW);
    sl.push_back(head);
    sl.push_back("  ");
    for (int j = 1; j <= r.Coor - 1; ++j) {
        std::string line = "  " + L(Lambda(r, j), t.LW) + Spaces((j - 1) * t.FW);
        for (int k = j + 1; k <= r.Coor; ++k) line += R(cell(j, k), t.FW);
        sl.push_back(line + "  ");
    }
}

void SectionII(const Model& m, int ca, const TableWidths& t, ReportLines& sl) {
    const bool cat = ca == 1;
    sl.push_back("  II.  BOND ANGLES");
    sl.push_back(t.rule);
    for (int i = 1; i <= m.Length(ca); ++i) {
        const TAtoms& r = Rec(m, ca, i);
        // A centre with at most one ligand has no pair to form an angle, so it is left out
        // entirely.
        if (r.Coor <= 1) continue;
        TriangularBlock(r, t, sl, [&](int j, int k) {
            // The angle at the centre between ligands j and k, from the centre's X, Y, Z and the
            // ligands' BondCoor coordinates through m.TM. It is printed with two decimals.
            return F2(BondAngle(m.TM, {r.X, r.Y, r.Z}, {r.BondCoorX[j], r.BondCoorY[j], r.BondCoorZ[j]},
                                {r.BondCoorX[k], r.BondCoorY[k], r.BondCoorZ[k]}));
        });
        sl.push_back(t.rule);
        sl.push_back("  ");
        // Anion blocks get a second blank line each; the cation report instead adds one blank line
        // after the last block.
        if (!cat) sl.push_back("  ");
    }
    if (cat) sl.push_back("  ");
}

void SectionIII(const Model& m, int ca, ReportLines& sl) {
    sl.push_back("  III.  DIHEDRAL ANGLES");
    sl.push_back("  ");
    for (int i = 1; i <= m.Length(ca); ++i) {
        const TAtoms& r = Rec(m, ca, i);
        sl.push_back("  " + Hyphens(45));
        // Key line that numbers the ligands, e.g. "  Si1       1-O1, 2-O2,". Each entry ends in a
        // comma, including the last.
        std::string key = "  " + r.Atomlabel + Spaces(6);
        for (int j = 1; j <= r.Coor; ++j) {
            key += ' ';
            key += std::to_string(j);
            key += '-';
            key += Lambda(r, j);
            key += ',';
        }
        sl.push_back(key);
        sl.push_back("  ");
        // With fewer than two faces there are no adjacent-face pairs, so "n/a" is printed.
        // Otherwise each face gives its AdjacentFaces and DAngles texts.
        if (r.VolFaces < 2) {
            sl.push_back(Spaces(12) + "n/a");
        } else {
            for (int k = 1; k <= r.VolFaces; ++k) {
                sl.push_back(Spaces(10) + r.AdjacentFaces[k]);
                sl.push_back("  " + r.DAngles[k]);
                sl.push_back("  ");
            }
        }
    }
    sl.push_back("  " + Hyphens(45));
    sl.push_back("  ");
    sl.push_back("  ");
}

void SectionIV(const Model& m, int ca, const TableWidths& t, ReportLines& sl) {
    const bool cat = ca == 1;
    sl.push_back("  IV.  INTERLIGAND DISTANCES");
    sl.push_back(t.rule);
    for (int i = 1; i <= m.Length(ca); ++i) {
        const TAtoms& r = Rec(m, ca, i);
        // Only the cation report skips centres with at most one ligand. An anion centre with Coor
        // 1 still prints its label line and a blank, with no cells.
        if (cat && r.Coor <= 1) continue;
        TriangularBlock(r, t, sl, [&](int j, int k) {
            // Interligand distances use the BondCoorC coordinates and DistanceXYZ directly,
            // without m.TM, printed with four decimals.
            return F4(DistanceXYZ({r.BondCoorCX[j], r.BondCoorCY[j], r.BondCoorCZ[j]},
                                  {r.BondCoorCX[k], r.BondCoorCY[k], r.BondCoorCZ[k]}));
        });
        sl.push_back(t.rule);
        sl.push_back("  ");
        if (!cat) sl.push_back("  ");
    }
    // The cation report ends the section with a single-space line.
    if (cat) sl.push_back(" ");
}

void SectionV(const Model& m, int ca, ReportLines& sl) {
    sl.push_back("  V.  DISTANCES TO THE NEAREST CENTRAL ATOMS");
    // The cation layout sizes the rule from both sides' labels and numbers each neighbour. The
    // anion layout uses only side-2 labels and opens every block with the rule.
    if (ca == 1) {
        const int ML2 = std::max(LongestLabel(m, 1), LongestLabel(m, 2));
        const std::string rule = "  " + Hyphens(ML2 + 80);
        sl.push_back(rule);
        for (int i = 1; i <= m.Length(ca); ++i) {
            const TAtoms& r = Rec(m, ca, i);
            sl.push_back("  ");
            sl.push_back(L("  ", ML2 + 11) + "X       Y       Z       Distance       Symmetry operator");
            sl.push_back("  ");
            sl.push_back("  " + L(r.Atomlabel, ML2 + 5) + R(F4(r.X), 8) + R(F4(r.Y), 8) + R(F4(r.Z), 8) +
                         Spaces(7) + Spaces(12) + r.SymTrans + " + (" + r.SymOp + ")");
            sl.push_back("  ");
            // One line per entry, j = 1..SecSphereCoor, from the parallel SecSphere arrays.
            for (int j = 1; j <= r.SecSphereCoor; ++j)
                sl.push_back("  " + R(j, 2) + ". " + L(Star(r.SecSphereAtoms[j]), ML2 + 2) +
                             R(F4(r.SecSphereX[j]), 7) + R(F4(r.SecSphereY[j]), 8) + R(F4(r.SecSphereZ[j]), 8) +
                             R(F4(r.SecSphereDist[j]), 11) + R(r.SecSphereSymTrans[j], 15) + " + (" +
                             r.SecSphereSymOp[j] + ")");
            sl.push_back(rule);
        }
    } else {
        // Anion-centred: each block opens with its rule; no running numbers.
        const int MA = LongestLabel(m, 2);
        const std::string rule = "  " + Hyphens(MA + 80);
        for (int i = 1; i <= m.Length(ca); ++i) {
            const TAtoms& r = Rec(m, ca, i);
            sl.push_back(rule);
            sl.push_back("  ");
            sl.push_back(L("  ", MA + 12) + "X       Y       Z      Distance        Symmetry operator");
            sl.push_back("  ");
            sl.push_back("  " + L(r.Atomlabel, MA + 6) + R(F4(r.X), 7) + R(F4(r.Y), 8) + R(F4(r.Z), 8) +
                         Spaces(7) + Spaces(12) + r.SymTrans + " + (" + r.SymOp + ")");
            sl.push_back("  ");
            for (int j = 1; j <= r.SecSphereCoor; ++j)
                sl.push_back("  " + L(Star(r.SecSphereAtoms[j]), MA + 6) + R(F4(r.SecSphereX[j]), 7) +
                             R(F4(r.SecSphereY[j]), 8) + R(F4(r.SecSphereZ[j]), 8) +
                             R(F4(r.SecSphereDist[j]), 11) + R(r.SecSphereSymTrans[j], 15) + " + (" +
                             r.SecSphereSymOp[j] + ")");
        }
        // Closing rule after the last anion block. With no anion records, only this rule follows
        // the heading.
        sl.push_back(rule);
    }
    sl.push_back("  ");
    sl.push_back("  ");
}

void SectionVI(const Model& m, int ca, ReportLines& sl) {
    const TextLengths len = MeasureTexts(m, ca);
    // Label column from the measured label length of the reported side, at least 8. For example, a
    // longest label of 10 gives 12.
    const int plab = std::max(8, (ca == 1 ? len.labelAC : len.labelAA) + 2);
    // The detailed synopsis is 48 columns wider than the summary's plab + 145: six extra centroid
    // columns of 8 characters each.
    const std::string dashed = Hyphens(plab + 193);
    sl.push_back("  VI.  SYNOPSIS ");
    BondsSynopsisHeader(sl, dashed, true);
    sl.push_back("  " + L(ca == 1 ? "Cation" : "Anion", plab) + kSynopsisColumns);
    sl.push_back(" ");
    for (int i = 1; i <= m.Length(ca); ++i) {
        const TAtoms& r = Rec(m, ca, i);
        sl.push_back("  " + L(r.Atomlabel, plab) + SynopsisFields(r, true));
    }
    sl.push_back("  " + dashed);
}

// Sections follow in a fixed order. The triangular widths are computed once, after section I, and
// reused by sections II and IV so their rules match.
ReportLines Detailed(const Model& m, int ca) {
    ReportLines sl;
    Header(m, sl, true);
    SectionI(m, ca, sl);
    const TableWidths t = TriangularWidths(m, ca);
    SectionII(m, ca, t, sl);
    SectionIII(m, ca, sl);
    SectionIV(m, ca, t, sl);
    SectionV(m, ca, sl);
    SectionVI(m, ca, sl);
    // The footer receives the model's timeelapsed3 value.
    Footer(sl, m.timeelapsed3);
    return sl;
}

ReportLines Summary(const Model& m, int ca) {
    ReportLines sl;
    const TextLengths len = MeasureTexts(m, ca);
    const int plab = std::max(8, (ca == 1 ? len.labelAC : len.labelAA) + 2);
    // Width of the summary table, without the six centroid columns of the detailed synopsis.
    const std::string dashed = Hyphens(plab + 145);
    Header(m, sl, true);
    sl.push_back("  COORDINATION GEOMETRY");
    BondsSynopsisHeader(sl, dashed, false);
    // Summary headings. They must match SynopsisFields(r, false): CN, AV, AVsd, then the shared
    // tail starting at Δ.
    sl.push_back(L(ca == 1 ? "  Cation" : "  Anion", plab) + "  CN   AV    AVsd     Δ    SRad    SVol    SAVsd" +
                 "  LEcc   VEcc   LSph   VSph     PVol     IPVol  PDist  ΔR(Ba) ΔR(Br)  EDEV   Ideal polyhedron type");
    sl.push_back(" ");
    for (int i = 1; i <= m.Length(ca); ++i) {
        const TAtoms& r = Rec(m, ca, i);
        sl.push_back("  " + L(r.Atomlabel, plab) + SynopsisFields(r, false));
    }
    sl.push_back("  " + dashed);
    Footer(sl, m.timeelapsed3);
    return sl;
}

}  // namespace

// Non-geometry kinds give an empty list. Anion-centred kinds read side 2; every other geometry
// kind reads side 1.
std::vector<std::string> LoadPolGeomResults(const Model& m, ReportKind kind) {
    if (!IsGeometryReport(kind)) return {};
    const int ca = IsAnionCentred(kind) ? 2 : 1;
    return IsDetailedReport(kind) ? Detailed(m, ca) : Summary(m, ca);
}

}  // namespace quarzel
