// Hand-built models for the report tests: the fields the reports read, filled without the pipeline.
#include "report/report_fixture.hpp"

namespace quarzel::test {

// The same portion goes into all four distribution arrays, so every view and the BVS table read
// the same share; the expected distance is 0.01 longer, e.g. 1.95 gives 1.96, and link is the
// middle entry of BondIndex.
void SetLigand(TAtoms& r, int j, const std::string& label, int link, double charge, int mult, double dist,
               double bw, double portion) {
    r.BondingAtoms[j] = label;
    r.BondIndex[j] = {0, link, 1};
    r.BondCharge[j] = charge;
    r.BondMult[j] = mult;
    r.Dist[j] = dist;
    r.BW[j] = bw;
    r.deltaQx[j] = portion;
    r.deltaQa[j] = portion;
    r.deltaqicat[j] = portion;
    r.deltaBVS[j] = portion;
    r.ExpDist[j] = dist + 0.01;
}

Model MiniRutile() {
    Model m;
    m.Title = "rutile";
    m.OutPath = "/tmp/";
    m.a = "4.5937";
    m.b = "4.5937";
    m.c = "2.9587";
    m.alpha = "90";
    m.beta = "90";
    m.gamma = "90";
    m.spacegroup = "P 42/m n m";
    m.StructureFormula = "TiO2";
    m.ChargeFormula = "Ti4.00O2.00";
    m.BVSFormula = "Ti4.10O2.05";
    m.StrPosCharge = 8;
    m.StrNegCharge = -8;
    // EV -0.25 prints as 0.250% in the text header and as -0.250% in the CSV table.
    m.EV = -0.25;
    m.MaxR = 3;
    m.MaxH = 2;
    m.iterations = 2;
    m.DevQXCC = 0.5;
    m.DevQACC = 0.25;
    m.devBVSC = 2.5;
    m.devBVSA = 1.25;
    // The CSV table shows this index rounded to 0.12.
    m.GII = 0.123;
    m.timeelapsed1 = 0.0126;
    m.timeelapsed2 = 0.5;
    // One record on each side, stored at index 1 of AC and AA.
    m.AClength = 1;
    m.AAlength = 1;

    TAtoms& ti = m.AC[1];
    ti.Atomlabel = "Ti1";
    ti.symbol = "1.000.Ti";
    ti.Coor = 6;
    ti.effcharge = 4;
    ti.Multiplicity = 2;
    ti.ECoN = 5.9;
    ti.EDEV = 0.1;
    ti.QX = -4;
    ti.QA = -4;
    ti.MAPDLig = 0.5;
    ti.BVS = 4.1;
    ti.HasBVS = true;
    ti.RoSearch = "Ti 4";
    ti.deltaR = 0.0123;
    ti.HSPCount = 1;
    ti.HSPCoor[1] = 6;
    ti.HSPFirstIndex[1] = 1;
    ti.HSPWAverageDist[1] = 1.96;
    ti.HSPECoN[1] = 5.9;
    // Only ligand 1 has a plain label, ligands 2 to 6 carry "*"; ligands 1 to 4 lie at 1.95 with
    // weight 1.0, 5 and 6 at 1.98 with weight 0.95, and portion 0.6667 is above 0.1, so no label
    // gets brackets.
    for (int j = 1; j <= 6; ++j)
        SetLigand(ti, j, j <= 2 ? (j == 1 ? "O1" : "*O1") : "*O1", 1, -2, 3, j <= 4 ? 1.95 : 1.98,
                  j <= 4 ? 1.0 : 0.95, 0.6667);

    TAtoms& o = m.AA[1];
    o.Atomlabel = "O1";
    o.symbol = "1.000.O";
    o.Coor = 3;
    o.effcharge = -2;
    o.Multiplicity = 4;
    o.ECoN = 2.95;
    o.EDEV = 0.05;
    o.QA = 2;
    o.QX = 2;
    o.MAPDLig = 0.25;
    o.BVS = 2.05;
    o.HasBVS = true;
    o.RoSearch = "O  -2";
    o.deltaR = 0.001;
    o.HSPCount = 1;
    o.HSPCoor[1] = 3;
    o.HSPFirstIndex[1] = 1;
    o.HSPWAverageDist[1] = 1.96;
    o.HSPECoN[1] = 2.95;
    // Three Ti1 ligands, the third at 1.98, each with bond charge 4 and multiplicity 2.
    for (int j = 1; j <= 3; ++j) SetLigand(o, j, j == 1 ? "Ti1" : "*Ti1", 1, 4, 2, j == 3 ? 1.98 : 1.95, 1.0, 0.6667);
    return m;
}

}  // namespace quarzel::test
