// Effective coordination: bond weights, ECoN, weighted average distances, distance statistics.
#include "coordination/econ.hpp"

#include <cmath>
#include <vector>

#include "coordination/polyhedra.hpp"

namespace quarzel {

namespace {

// Exponents of the weight formula w = exp(1 - (l/l_av)^n) (Hoppe 1979 uses n = 6; bonds to
// hydrogen are weighted with the softer n = 1.6).
constexpr double kExponent = 6.0;
constexpr double kHydrogenExponent = 1.6;
// The iteration ends when the weight sum of a cycle changed by less than this.
constexpr double kWeightSumChange = 0.0001;

constexpr const char* kHydrogen = "(H)";

// Weights of sub-polyhedron s of centre r; cationCentre tells which side r belongs to.
void WeighSubPolyhedron(TAtoms& r, int s, bool cationCentre, bool singleStep) {
    const int f = r.HSPFirstIndex[s], l = f + r.HSPCoor[s] - 1;
    if (r.HSPCoor[s] < 1) {
        r.HSPECoN[s] = 0;
        r.HSPWAverageDist[s] = 0;
        r.HSPMinDist[s] = 0;
        return;
    }
    const int count = l - f + 1;
    std::vector<double> n(static_cast<std::size_t>(count)), d(static_cast<std::size_t>(count));
    for (int k = f; k <= l; ++k) {
        // A bond to hydrogen: the centre is H, or (anion centre) the ligand cation is H. The
        // ligand's own species key is used, so a bond without a link is weighted right too.
        const bool h = cationCentre ? r.AtomSymbol == kHydrogen : r.BondSymbol[k] == kHydrogen;
        n[static_cast<std::size_t>(k - f)] = h ? kHydrogenExponent : kExponent;
        d[static_cast<std::size_t>(k - f)] = r.Dist[k];
    }
    std::vector<double> w(static_cast<std::size_t>(count)), w1;

    // One pass of weights relative to reference distance ref; returns the weight sum and sets
    // the weighted average distance.
    auto cycle = [&](double ref, double& avg) {
        double sum = 0, dsum = 0;
        for (std::size_t i = 0; i < w.size(); ++i) {
            w[i] = std::exp(1 - std::pow(d[i] / ref, n[i]));
            sum += w[i];
            dsum += d[i] * w[i];
        }
        avg = dsum / sum;
        return sum;
    };

    const double lmin = r.Dist[f];  // the shortest bond: the run is sorted by distance
    r.HSPMinDist[s] = lmin;
    double avgPrev = 0;
    double sumPrev = cycle(lmin, avgPrev);
    double sum = 0, avg = 0, sum1 = 0, avg1 = 0;
    for (int c = 1; c <= kMaxWeightCycles; ++c) {
        sum = cycle(avgPrev, avg);
        if (c == 1) {
            sum1 = sum;
            avg1 = avg;
            w1 = w;
        }
        if (std::fabs(sum - sumPrev) < kWeightSumChange) break;
        sumPrev = sum;
        avgPrev = avg;
    }
    const std::vector<double>& kept = singleStep ? w1 : w;
    r.HSPECoN[s] = singleStep ? sum1 : sum;
    r.HSPWAverageDist[s] = singleStep ? avg1 : avg;
    for (int k = f; k <= l; ++k) r.BW[k] = kept[static_cast<std::size_t>(k - f)];
}

// ECoN, ECoor and EDEV of one centre from its sub-polyhedron sums and weights.
void CentreEDEV(TAtoms& r) {
    r.ECoor = 0;
    for (int k = 1; k <= r.Coor; ++k)
        if (r.BW[k] > kZeroWeight) ++r.ECoor;
    r.ECoN = 0;
    for (int s = 1; s <= r.HSPCount; ++s) r.ECoN += r.HSPECoN[s];
    r.EDEV = r.ECoor > 0 ? (r.ECoor - r.ECoN) / r.ECoor : 0;
}

void CentreAverages(TAtoms& r) {
    double sum = 0, sel = 0;
    int nsel = 0;
    for (int k = 1; k <= r.Coor; ++k) {
        sum += r.Dist[k];
        if (r.BW[k] > kZeroWeight) {
            sel += r.Dist[k];
            ++nsel;
        }
    }
    r.AvDist = r.Coor > 0 ? sum / r.Coor : 0;
    r.AvDistSel = nsel > 0 ? sel / nsel : 0;
    r.Variance = 0;
    for (int k = 1; k <= r.Coor; ++k) r.Variance += (r.Dist[k] - r.AvDist) * (r.Dist[k] - r.AvDist);
    r.BondSD = r.Coor >= 2 ? std::sqrt(r.Variance / (r.Coor - 1)) : 0;
}

// Mean relative deviation from the mean distance of the non-negligible bonds (Baur 1974).
void CentreDistortion(TAtoms& r) {
    double sum = 0;
    if (r.AvDistSel > 0)
        for (int k = 1; k <= r.Coor; ++k) sum += std::fabs(r.Dist[k] - r.AvDistSel) / r.AvDistSel;
    r.PolDistortion = r.Coor > 0 ? sum / r.Coor : 0;
}

template <class F>
void EachCentre(Model& m, F f) {
    for (int i = 1; i <= m.AClength; ++i) f(m.AC[static_cast<std::size_t>(i)], true);
    for (int i = 1; i <= m.AAlength; ++i) f(m.AA[static_cast<std::size_t>(i)], false);
}

}  // namespace

void IteratedWi(Model& m, bool IT) {
    EachCentre(m, [IT](TAtoms& r, bool cationCentre) {
        for (int s = 1; s <= r.HSPCount; ++s) WeighSubPolyhedron(r, s, cationCentre, IT);
        CentreEDEV(r);
    });
}

void GetEDEV(Model& m) {
    EachCentre(m, [](TAtoms& r, bool) { CentreEDEV(r); });
}

void AverageDistance(Model& m) {
    EachCentre(m, [](TAtoms& r, bool) { CentreAverages(r); });
}

void DistortionIndex(Model& m) {
    EachCentre(m, [](TAtoms& r, bool) { CentreDistortion(r); });
}

void IteratedECoN(Model& m) {
    IteratedWi(m, m.NonIt);
    if (m.ExZeroW) {
        FixZeroWPolyhedra(m);
        GetEDEV(m);
    }
    AverageDistance(m);
    DistortionIndex(m);
    // The bond valence sums (CalculateBVS) follow in the pipeline, right after this stage.
}

}  // namespace quarzel
