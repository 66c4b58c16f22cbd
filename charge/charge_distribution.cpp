// Charge distribution: formal charges spread over the bonds by weight, returned, and iterated.
#include "charge/charge_distribution.hpp"

#include <cmath>
#include <set>
#include <string>
#include <unordered_map>

#include "coordination/polyhedra.hpp"
#include "model/numerics.hpp"
#include "model/rounding.hpp"
#include "model/text_helpers.hpp"

namespace quarzel {
namespace {

int OtherSide(int s) { return s == 1 ? 2 : 1; }

// Last bond index of sub-polyhedron mm of centre a.
int HspLast(const TAtoms& a, int mm) { return a.HSPFirstIndex[mm] + a.HSPCoor[mm] - 1; }

// True when (a, n) names an existing bond of the asymmetric-unit records of side s. A bond
// without a partner in the opposite polyhedron has a == 0 (or a stale value) and is skipped.
bool LinkValid(const Model& m, int s, int a, int n) {
    if (a < 1 || a > m.Length(s)) return false;
    return n >= 1 && n <= m.Side(s)[a].Coor;
}

}  // namespace

void Calculateqij(Model& m, int s) {
    auto& side = m.Side(s);
    for (int i = 1; i <= m.Length(s); ++i) {
        TAtoms& c = side[i];
        const double qi = c.effcharge;
        const double mi = c.Multiplicity;
        for (int k = 1; k <= c.Coor; ++k)
            c.deltaqicat[k] = SafeDiv(mi * qi * c.BW[k], c.ECoN * c.BondMult[k]);
        for (int mm = 1; mm <= c.HSPCount; ++mm) {
            double sum = 0;
            for (int k = c.HSPFirstIndex[mm]; k <= HspLast(c, mm); ++k) sum += c.deltaqicat[k];
            c.HSPSumqij[mm] = sum;
        }
    }
}

void CollectQACharges(Model& m, int s) {
    auto& side = m.Side(s);
    const int n = m.Length(s);
    // R_k: the charge every ligand (by label) receives from all centres of side s. Summed through
    // a map in the same bond order as a pairwise comparison would, so the sums are identical.
    std::unordered_map<std::string, double> received;
    for (int i = 1; i <= n; ++i) {
        const TAtoms& c = side[i];
        for (int k = 1; k <= c.Coor; ++k) received[Star(c.BondingAtoms[k])] += c.deltaqicat[k];
    }
    for (int i = 1; i <= n; ++i) {
        TAtoms& c = side[i];
        for (int k = 1; k <= c.Coor; ++k) c.deltaQrs[k] = received[Star(c.BondingAtoms[k])];
    }
    // The same charges read on the receiving atoms' side.
    const int o = OtherSide(s);
    auto& other = m.Side(o);
    for (int r = 1; r <= m.Length(o); ++r) {
        TAtoms& c = other[r];
        double qa = 0;
        for (int k = 1; k <= c.Coor; ++k) {
            const int a = c.BondIndex[k][1];
            const int b = c.BondIndex[k][2];
            if (!LinkValid(m, s, a, b)) {
                c.deltaQa[k] = 0;
                continue;
            }
            c.deltaQa[k] = SafeDiv(c.Multiplicity, c.BondMult[k]) * side[a].deltaqicat[b];
            qa += c.deltaQa[k];
        }
        c.QA = qa;
    }
}

void CalculateQx(Model& m, int s) {
    auto& side = m.Side(s);
    for (int i = 1; i <= m.Length(s); ++i) {
        TAtoms& c = side[i];
        for (int k = 1; k <= c.Coor; ++k) {
            const double r = c.deltaQrs[k];
            c.deltaQx[k] = r == 0.0 ? 0.0
                                    : SafeDiv(c.BondMult[k] * c.deltaqicat[k] * c.BondCharge[k],
                                              r * c.Multiplicity);
        }
        double qx = 0;
        for (int mm = 1; mm <= c.HSPCount; ++mm) {
            double sum = 0;
            for (int k = c.HSPFirstIndex[mm]; k <= HspLast(c, mm); ++k) sum += c.deltaQx[k];
            c.HSPSumQx[mm] = sum;
            qx += sum;
        }
        c.QX = qx;
    }
}

void CalculateQj(Model& m, int s) {
    auto& side = m.Side(s);
    for (int i = 1; i <= m.Length(s); ++i) {
        TAtoms& c = side[i];
        for (int k = 1; k <= c.Coor; ++k)
            c.deltaQj[k] =
                SafeDiv(c.Multiplicity * c.effcharge * c.deltaQx[k], c.QX * c.BondMult[k]);
        for (int mm = 1; mm <= c.HSPCount; ++mm) {
            double sum = 0;
            for (int k = c.HSPFirstIndex[mm]; k <= HspLast(c, mm); ++k) sum += c.deltaQj[k];
            c.HSPSumQj[mm] = sum;
        }
        if (c.HSPCount == 1) {
            c.Diff.fill(0.0);
        } else {
            for (int mm = 1; mm <= c.HSPCount; ++mm)
                c.Diff[mm] = std::fabs(c.HSPSumqij[mm] - c.HSPSumQj[mm]);
        }
    }
}

void CollectQij(Model& m, int s) {
    auto& side = m.Side(s);
    const int o = OtherSide(s);
    const auto& other = m.Side(o);
    for (int i = 1; i <= m.Length(s); ++i) {
        TAtoms& c = side[i];
        for (int k = 1; k <= c.Coor; ++k) {
            const int a = c.BondIndex[k][1];
            const int b = c.BondIndex[k][2];
            c.deltaQj[k] = LinkValid(m, o, a, b) ? other[a].deltaQx[b] : 0.0;
        }
    }
}

void CalculateQjCH(Model& m, int s) {
    auto& side = m.Side(s);
    for (int i = 1; i <= m.Length(s); ++i) {
        TAtoms& c = side[i];
        for (int mm = 1; mm <= c.HSPCount; ++mm) {
            double sum = 0;
            for (int k = c.HSPFirstIndex[mm]; k <= HspLast(c, mm); ++k)
                sum += SafeDiv(c.Multiplicity * c.deltaQj[k], c.BondMult[k]);
            c.HSPSumQj[mm] = sum;
            c.Diff[mm] = std::fabs(c.HSPSumqij[mm] - c.HSPSumQj[mm]);
        }
    }
}

void RecalculateDeltaqij(Model& m, int s) {
    auto& side = m.Side(s);
    for (int i = 1; i <= m.Length(s); ++i) {
        TAtoms& c = side[i];
        for (int mm = 1; mm <= c.HSPCount; ++mm) {
            // An empty or chargeless sub-polyhedron has nothing to rescale.
            if (c.HSPSumqij[mm] == 0.0) continue;
            const double f = c.HSPSumQj[mm] / c.HSPSumqij[mm];
            double sum = 0;
            for (int k = c.HSPFirstIndex[mm]; k <= HspLast(c, mm); ++k) {
                c.deltaqicat[k] *= f;
                sum += c.deltaqicat[k];
            }
            c.HSPSumqij[mm] = sum;
        }
    }
}

void CalcDeltaMax(Model& m, int s) {
    const auto& side = m.Side(s);
    double mx = 0;
    for (int i = 1; i <= m.Length(s); ++i) {
        const TAtoms& c = side[i];
        for (int mm = 1; mm <= c.HSPCount; ++mm)
            if (c.Diff[mm] > mx) mx = c.Diff[mm];
    }
    m.DiffMax = RoundTo3Decimals(mx);
}

void CalcMAPD(Model& m, int ca) {
    // Mean of |(|q| - |v|)/q| over the records 1..n, in percent; sites without charge are left out
    // of the sum (they would divide by zero), not out of the count.
    auto mapd = [](const Records& recs, int n, auto value) {
        if (n <= 0) return 0.0;
        double sum = 0;
        for (int i = 1; i <= n; ++i) {
            const double q = std::fabs(recs[i].effcharge);
            if (q == 0.0) continue;
            sum += std::fabs((q - value(recs[i])) / q);
        }
        return 100.0 * sum / n;
    };
    auto mean = [](const Records& recs, int n, auto value) {
        if (n <= 0) return 0.0;
        double sum = 0;
        for (int i = 1; i <= n; ++i) sum += value(recs[i]);
        return sum / n;
    };
    const int nc = m.AClength, na = m.AAlength;
    auto absQX = [](const TAtoms& a) { return std::fabs(a.QX); };
    auto absQA = [](const TAtoms& a) { return std::fabs(a.QA); };
    if (ca == 1) {
        m.DevQXCC = mapd(m.AC, nc, absQX);
        m.DevQACC = mapd(m.AA, na, absQA);
    } else {
        m.DevQXAC = mapd(m.AC, nc, absQA);
        m.DevQAAC = mapd(m.AA, na, absQX);
    }
    auto bvs = [](const TAtoms& a) { return a.BVS; };
    m.devBVSC = mapd(m.AC, nc, bvs);
    m.devBVSA = mapd(m.AA, na, bvs);
    auto baur = [](const TAtoms& a) { return a.PolDistortion; };
    auto brown = [](const TAtoms& a) { return a.deltaR; };
    m.DevBaurC = mean(m.AC, nc, baur);
    m.DevBaurA = mean(m.AA, na, baur);
    m.DevBrownC = mean(m.AC, nc, brown);
    m.DevBrownA = mean(m.AA, na, brown);
}

namespace {

// The cycles of the heteroligand iteration; ends on the condition chosen by eio or at the cap.
// One cycle after the centres' bond charges are set: the receivers collect them, the charges
// returned to the centres follow, and the comparison charges of the chosen method are formed.
// CHARDI2015 runs the same distribution from the other side too; its first cycle sets that
// side's bond charges from scratch.
void CollectAndCompare(Model& m, int ca, bool c2015, bool firstCycle) {
    CollectQACharges(m, ca);
    CalculateQx(m, ca);
    if (!c2015) {
        CalculateQj(m, ca);
        return;
    }
    const int o = OtherSide(ca);
    if (firstCycle) Calculateqij(m, o);
    CollectQij(m, o);
    CalculateQjCH(m, o);
    RecalculateDeltaqij(m, o);
    CollectQACharges(m, o);
    CalculateQx(m, o);
    CollectQij(m, ca);
    CalculateQjCH(m, ca);
}

void Iterate(Model& m, int ca, int eio, bool c2015) {
    auto devC = [&] { return ca == 1 ? m.DevQXCC : m.DevQXAC; };
    auto devA = [&] { return ca == 1 ? m.DevQACC : m.DevQAAC; };
    m.iterations = 0;
    CalcMAPD(m, ca);
    double oldC = devC(), oldA = devA();
    bool done = false;
    while (!done) {
        ++m.iterations;
        RecalculateDeltaqij(m, ca);
        CollectAndCompare(m, ca, c2015, false);
        CalcMAPD(m, ca);
        const double improvC = oldC - devC();
        const double improvA = oldA - devA();
        CalcDeltaMax(m, ca);
        switch (eio) {
            case 0: done = m.DiffMax <= m.Threshold; break;
            case 1: done = improvC < m.MAPDImprovement && improvA < m.MAPDImprovement; break;
            default: done = m.iterations == 1; break;  // 2: one cycle
        }
        oldC = devC();
        oldA = devA();
        if (m.iterations >= kMaxChargeCycles) done = true;
    }
}

}  // namespace

void GreatIteration(Model& m, int ca, int eio, bool c2015) {
    m.iterations = 0;
    TestHetero(m);
    Calculateqij(m, ca);
    CollectAndCompare(m, ca, c2015, true);
    CalcMAPD(m, ca);
    if (ca == 1 ? m.HC : m.HA) Iterate(m, ca, eio, c2015);
}

void LigandsMAPD(Model& m, int ca) {
    auto& side = m.Side(ca);
    for (int i = 1; i <= m.Length(ca); ++i) {
        TAtoms& c = side[i];
        std::set<std::string> seen;
        double sum = 0;
        for (int k = 1; k <= c.Coor; ++k) {
            if (!seen.insert(Star(c.BondingAtoms[k])).second) continue;
            const double qj = c.BondCharge[k];
            if (qj != 0.0) sum += std::fabs((qj + c.deltaQrs[k]) / qj);
        }
        c.MAPDLig = seen.empty() ? 0.0 : 100.0 * sum / static_cast<double>(seen.size());
    }
}

void ChargeBalance(Model& m, int ca) {
    double neg = 0, pos = 0;
    for (int a = 1; a <= m.AAlength; ++a)
        neg += (ca == 1 ? m.AA[a].QA : m.AA[a].QX) * m.AA[a].Multiplicity;
    for (int c = 1; c <= m.AClength; ++c)
        pos += (ca == 1 ? m.AC[c].QX : m.AC[c].QA) * m.AC[c].Multiplicity;
    m.CDNegCharge = neg;
    m.CDPosCharge = pos;
    m.CDEV = SafeDiv((std::fabs(pos) - std::fabs(neg)) * 100.0, std::fabs(pos));
    m.EV = SafeDiv((std::fabs(m.StrPosCharge) - std::fabs(m.StrNegCharge)) * 100.0,
                   std::fabs(m.StrPosCharge));
}

}  // namespace quarzel
