// Tests of the effective coordination: bond weights, ECoN, weighted average and distance statistics.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "coord_models.hpp"
#include "coordination/distance_search.hpp"
#include "coordination/econ.hpp"
#include "coordination/polyhedra.hpp"

namespace quarzel {
namespace {

using test::MakeModel;

// Expected values below come from a separate script of the same formulas (Hoppe 1979:
// w = exp(1 - (l/l_av)^n), l_av = Σ l·w / Σ w, started from the shortest bond).
constexpr double kTight = 1e-9;

struct Lig {
    std::string species;
    double dist;
};

// One centre with the given ligands (already grouped and sorted), side ca (1 cation, 2 anion).
Model OneCentre(int ca, const std::string& centreSpecies, const std::vector<Lig>& ligs) {
    Model m = MakeModel(10, 10, 10, {}, {});
    (ca == 1 ? m.AClength : m.AAlength) = 1;
    TAtoms& r = m.Side(ca)[1];
    r.Atomlabel = "X1";
    r.AtomSymbol = centreSpecies;
    r.Coor = static_cast<int>(ligs.size());
    for (int k = 1; k <= r.Coor; ++k) {
        r.BondSymbol[k] = ligs[static_cast<std::size_t>(k - 1)].species;
        r.Dist[k] = ligs[static_cast<std::size_t>(k - 1)].dist;
        r.BondingAtoms[k] = "L" + std::to_string(k);
    }
    // Sub-polyhedra: runs of equal species.
    r.HSPCount = 0;
    for (int k = 1; k <= r.Coor; ++k) {
        if (k == 1 || r.BondSymbol[k] != r.BondSymbol[k - 1]) {
            ++r.HSPCount;
            r.HSPsymb[r.HSPCount] = r.BondSymbol[k];
            r.HSPFirstIndex[r.HSPCount] = k;
            r.HSPCoor[r.HSPCount] = 0;
        }
        ++r.HSPCoor[r.HSPCount];
    }
    return m;
}

TEST(IteratedECoN, RegularOctahedron_EcoNSixAndEqualWeights) {
    Model m = MakeModel(4, 4, 4, {{"Ti1", "(Ti)", 0.5, 0.5, 0.5, 4}},
                        {{"O1", "(O)", 0, 0.5, 0.5, -2}, {"O2", "(O)", 0.5, 0, 0.5, -2},
                         {"O3", "(O)", 0.5, 0.5, 0, -2}},
                        2.5);
    RecordingSink sink;
    ASSERT_TRUE(GetDistances(m, sink));
    FixPolyhedra(m);
    IteratedECoN(m);
    const TAtoms& ti = m.AC[1];
    ASSERT_EQ(ti.Coor, 6);
    for (int k = 1; k <= 6; ++k) EXPECT_NEAR(ti.BW[k], 1.0, kTight);
    EXPECT_NEAR(ti.ECoN, 6.0, kTight);
    EXPECT_EQ(ti.ECoor, 6);
    EXPECT_NEAR(ti.EDEV, 0.0, kTight);
    EXPECT_NEAR(ti.HSPWAverageDist[1], 2.0, kTight);
    EXPECT_NEAR(ti.HSPMinDist[1], 2.0, kTight);
    EXPECT_NEAR(ti.AvDist, 2.0, kTight);
    EXPECT_NEAR(ti.BondSD, 0.0, kTight);
    EXPECT_NEAR(ti.PolDistortion, 0.0, kTight);
    // Each oxygen: two bonds of 2 Å, linear.
    EXPECT_NEAR(m.AA[1].ECoN, 2.0, kTight);
}

TEST(IteratedECoN, FourPlusTwoOctahedron_SingleStepAndIterated) {
    const std::vector<Lig> ligs{{"(O)", 2.0}, {"(O)", 2.0}, {"(O)", 2.0},
                                {"(O)", 2.0}, {"(O)", 2.4}, {"(O)", 2.4}};
    Model single = OneCentre(1, "(Cu)", ligs);
    single.NonIt = true;
    IteratedECoN(single);
    EXPECT_NEAR(single.AC[1].ECoN, 4.648051807073853, kTight);
    EXPECT_NEAR(single.AC[1].HSPWAverageDist[1], 2.029437766205221, kTight);
    EXPECT_NEAR(single.AC[1].BW[5], 0.17103532800799898, kTight);

    Model it = OneCentre(1, "(Cu)", ligs);
    IteratedECoN(it);
    const TAtoms& r = it.AC[1];
    EXPECT_NEAR(r.ECoN, 4.712522648234331, kTight);
    EXPECT_NEAR(r.BW[6], 0.17727578865473048, kTight);
    EXPECT_EQ(r.ECoor, 6);
    EXPECT_NEAR(r.EDEV, (6 - r.ECoN) / 6, kTight);
    // Self-consistency: weights from the stored average give back that average and sum.
    const double D = r.HSPWAverageDist[1];
    double sw = 0, sdw = 0;
    for (int k = 1; k <= 6; ++k) {
        const double w = std::exp(1 - std::pow(r.Dist[k] / D, 6.0));
        sw += w;
        sdw += r.Dist[k] * w;
    }
    EXPECT_NEAR(sw, r.ECoN, 1e-4);
    EXPECT_NEAR(sdw / sw, D, 1e-4);
    // Plain statistics: mean 2.1333, squares 4·(0.1333)² + 2·(0.2667)².
    EXPECT_NEAR(r.AvDist, 12.8 / 6, kTight);
    EXPECT_NEAR(r.Variance, 4 * std::pow(0.4 / 3, 2) + 2 * std::pow(0.8 / 3, 2), kTight);
    EXPECT_NEAR(r.BondSD, std::sqrt(r.Variance / 5), kTight);
    EXPECT_NEAR(r.PolDistortion, (4 * (0.4 / 3) + 2 * (0.8 / 3)) / (12.8 / 6) / 6, kTight);
}

TEST(IteratedECoN, HydrogenCentreUsesTheSofterExponent) {
    Model m = OneCentre(1, "(H)", {{"(O)", 0.97}, {"(O)", 1.80}});
    IteratedECoN(m);
    EXPECT_NEAR(m.AC[1].ECoN, 1.6188227055053805, kTight);
    EXPECT_NEAR(m.AC[1].BW[2], 0.3502000654439371, kTight);
}

TEST(IteratedECoN, AnionWeighsEachBondToHydrogenWithTheSofterExponent) {
    // The same two H ligands seen from an oxygen centre; the link to the ligand is absent,
    // the ligand's species decides.
    Model m = OneCentre(2, "(O)", {{"(H)", 0.97}, {"(H)", 1.80}});
    IteratedECoN(m);
    EXPECT_NEAR(m.AA[1].ECoN, 1.6188227055053805, kTight);
    // With a non-hydrogen ligand at the same distances the long bond is practically lost.
    Model n = OneCentre(2, "(O)", {{"(Li)", 0.97}, {"(Li)", 1.80}});
    IteratedECoN(n);
    EXPECT_NEAR(n.AA[1].ECoN, 1.0, 1e-12);
    EXPECT_EQ(n.AA[1].ECoor, 1);
}

TEST(IteratedECoN, HeteroligandSubPolyhedraAreWeighedApart) {
    // 4 F at 1.9 Å and 2 O at 2.3 Å: each run is regular by itself, so every weight is 1.
    Model m = OneCentre(1, "(Ti)", {{"(F)", 1.9}, {"(F)", 1.9}, {"(F)", 1.9}, {"(F)", 1.9},
                                    {"(O)", 2.3}, {"(O)", 2.3}});
    IteratedECoN(m);
    const TAtoms& r = m.AC[1];
    EXPECT_NEAR(r.HSPECoN[1], 4.0, kTight);
    EXPECT_NEAR(r.HSPECoN[2], 2.0, kTight);
    EXPECT_NEAR(r.HSPMinDist[2], 2.3, kTight);
    EXPECT_NEAR(r.ECoN, 6.0, kTight);
    EXPECT_NEAR(r.BW[5], 1.0, kTight);
}

TEST(IteratedECoN, SlowSubPolyhedronStopsAtTheCycleCapWithTheLastCycle) {
    // 3 bonds of 1.0 Å and 19 of 1.34032 Å pass a bottleneck of the iteration: the weight sum
    // still changes by about 1.8e-4 per cycle at cycle 1000 and settles only after 1465 cycles
    // (at 10.0205). Separate script: the sum after cycle 1000 is 5.346294687429853.
    static_assert(kMaxWeightCycles == 1000);
    std::vector<Lig> ligs(3, {"(O)", 1.0});
    ligs.insert(ligs.end(), 19, {"(O)", 1.34032});
    Model m = OneCentre(1, "(K)", ligs);
    IteratedECoN(m);
    EXPECT_NEAR(m.AC[1].ECoN, 5.346294687429853, 1e-6);
    EXPECT_NEAR(m.AC[1].HSPWAverageDist[1], 1.0718679124676684, 1e-6);
    EXPECT_NEAR(m.AC[1].BW[22], 0.059421943221019784, 1e-6);
}

TEST(IteratedECoN, SingleLigand) {
    Model m = OneCentre(1, "(H)", {{"(O)", 1.0}});
    IteratedECoN(m);
    EXPECT_NEAR(m.AC[1].BW[1], 1.0, kTight);
    EXPECT_NEAR(m.AC[1].ECoN, 1.0, kTight);
    EXPECT_EQ(m.AC[1].BondSD, 0.0);
}

TEST(IteratedECoN, NegligibleBondCountsInTheMeanButNotInTheSelection) {
    // The 3.0 Å bond weighs about exp(1 - 1.5^6) = 3.1e-5.
    const std::vector<Lig> ligs{{"(O)", 2.0}, {"(O)", 2.0}, {"(O)", 2.0}, {"(O)", 2.0}, {"(O)", 3.0}};
    Model m = OneCentre(1, "(Zn)", ligs);
    IteratedECoN(m);
    const TAtoms& r = m.AC[1];
    ASSERT_EQ(r.Coor, 5);
    EXPECT_LT(r.BW[5], kZeroWeight);
    EXPECT_EQ(r.ECoor, 4);
    EXPECT_NEAR(r.AvDist, 2.2, kTight);
    EXPECT_NEAR(r.AvDistSel, 2.0, kTight);
    EXPECT_NEAR(r.PolDistortion, (1.0 / 2.0) / 5, kTight);  // only the 3 Å bond deviates
}

TEST(IteratedECoN, ZeroWeightExclusionShortensTheLists) {
    const std::vector<Lig> ligs{{"(O)", 2.0}, {"(O)", 2.0}, {"(O)", 2.0}, {"(O)", 2.0}, {"(O)", 3.0}};
    Model m = OneCentre(1, "(Zn)", ligs);
    m.ExZeroW = true;
    IteratedECoN(m);
    const TAtoms& r = m.AC[1];
    EXPECT_EQ(r.Coor, 4);
    EXPECT_EQ(r.HSPCoor[1], 4);
    EXPECT_EQ(r.ECoor, 4);
    EXPECT_NEAR(r.AvDist, 2.0, kTight);
    EXPECT_NEAR(r.PolDistortion, 0.0, kTight);
    // The sub-polyhedron sum is kept from before the removal.
    EXPECT_NEAR(r.ECoN, r.HSPECoN[1], kTight);
    EXPECT_GT(r.ECoN, 4.0);
}

}  // namespace
}  // namespace quarzel
