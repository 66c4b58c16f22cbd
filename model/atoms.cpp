// Resetting the records and settings of the structure model.
#include "model/atoms.hpp"

namespace quarzel {

void SetDefaultSettings(Model& m) {
    m.ShowCations = true;
    m.ThresOption = 0;
    m.NearestLimit = false;
    m.ExZeroW = false;
    m.NonIt = false;
    m.ChardiIT = false;
    m.EndItOption = 1;
    m.Threshold = 0.005;
    m.MAPDImprovement = 1.0;
    m.MinDih = 170;
    m.MaxSDist = 0.8;
    m.BondTypesNr = 0;
    m.GotMaxLengths = false;
}

static void ClearLigands(TAtoms& r) {
    for (int j = 1; j <= r.Coor && j <= kMaxLigands; ++j) {
        r.BW[j] = 0;
        r.BondCharge[j] = 0;
        r.BondMult[j] = 0;
        r.BondIndex[j][1] = 0;
        r.BondIndex[j][2] = 0;
        r.BondCoorX[j] = 0;
        r.BondCoorY[j] = 0;
        r.BondCoorZ[j] = 0;
        r.deltaqicat[j] = 0;
        r.BondingAtoms[j].clear();
        r.BondSymOp[j].clear();
        r.BondSymTrans[j].clear();
    }
    r.Coor = 0;
    r.AvDist = 0;
    r.WAverageDist = 0;
}

void InitializeRecords(Model& m) {
    for (int i = 1; i <= m.TotACLength && i <= kMaxRecords; ++i) ClearLigands(m.AC[i]);
    for (int i = 1; i <= m.TotAALength && i <= kMaxRecords; ++i) ClearLigands(m.AA[i]);
}

static void ClearSite(TAtoms& r) {
    r.Atomlabel.clear();
    r.symbol.clear();
    r.AtomSymbol.clear();
    r.SymOp.clear();
    r.SymTrans.clear();
    r.occupancy = r.effcharge = r.X = r.Y = r.Z = 0;
    r.AvDist = r.ECoN = r.QA = r.QC = r.BVS = r.PolDistortion = 0;
    r.Coor = 0;
    r.Multiplicity = 0;
    r.Generated = false;
    for (int k = 1; k <= kMaxLigands; ++k) {
        r.BondingAtoms[k].clear();
        r.BondSymOp[k].clear();
        r.BondSymTrans[k].clear();
        r.BondBVS[k].clear();
        r.BondCharge[k] = 0;
        r.BondIndex[k][1] = 0;
        r.BondIndex[k][2] = 0;
        r.BondMult[k] = 0;
        r.Dist[k] = 0;
        r.deltaqicat[k] = 0;
        r.deltaBVS[k] = 0;
        r.BW[k] = 0;
        r.BondCoorX[k] = 0;
        r.BondCoorY[k] = 0;
        r.BondCoorZ[k] = 0;
        r.effB[k] = 0;
        r.effRo[k] = 0;
    }
}

void AtomRecordClear(Model& m) {
    for (int i = 1; i <= m.AClength && i <= kMaxRecords; ++i) ClearSite(m.AC[i]);
    for (int i = 1; i <= m.AAlength && i <= kMaxRecords; ++i) ClearSite(m.AA[i]);
}

}  // namespace quarzel
