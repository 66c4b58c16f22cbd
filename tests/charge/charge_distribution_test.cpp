// Tests of the charge distribution: homoligand and heteroligand structures, end conditions, links.
#include <gtest/gtest.h>

#include <cmath>

#include "charge/charge_distribution.hpp"
#include "charge_fixtures.hpp"

namespace quarzel {
namespace {

using test::AddBond;
using test::AddSite;
using test::FinishPolyhedra;

// Charges are sums of a few exact fractions; this compares them.
constexpr double kChargeTol = 1e-9;

TEST(ChargeDistribution, RockSalt_HomoligandNeedsNoCycleAndGivesFormalCharges) {
    Model m = test::RockSalt();
    GreatIteration(m, 1, 1, false);
    EXPECT_FALSE(m.HC);
    EXPECT_FALSE(m.HA);
    EXPECT_EQ(m.iterations, 0);
    // Hand calculation: qij = 4*1*1/(6*4) = 1/6 per bond; Cl1 receives 6/6 = 1; returned 1/6 each.
    EXPECT_NEAR(m.AC[1].deltaqicat[1], 1.0 / 6, kChargeTol);
    EXPECT_NEAR(m.AC[1].deltaQrs[1], 1.0, kChargeTol);
    EXPECT_NEAR(m.AC[1].QX, -1.0, kChargeTol);
    EXPECT_NEAR(m.AA[1].QA, 1.0, kChargeTol);
    EXPECT_NEAR(m.DevQXCC, 0.0, kChargeTol);
    EXPECT_NEAR(m.DevQACC, 0.0, kChargeTol);
}

TEST(ChargeDistribution, RockSalt_AnionCentredGivesFormalCharges) {
    Model m = test::RockSalt();
    GreatIteration(m, 2, 1, false);
    EXPECT_EQ(m.iterations, 0);
    EXPECT_NEAR(m.AA[1].QX, 1.0, kChargeTol);   // sign of the ligands' (cations') charges
    EXPECT_NEAR(m.AC[1].QA, -1.0, kChargeTol);  // sign of the distributing anions
    EXPECT_NEAR(m.DevQXAC, 0.0, kChargeTol);
    EXPECT_NEAR(m.DevQAAC, 0.0, kChargeTol);
}

TEST(ChargeDistribution, Rutile_MultiplicitiesBalanceAndChargeBalanceIsZero) {
    Model m = test::Rutile();
    GreatIteration(m, 1, 1, false);
    // qij = 2*4/(6*4) = 1/3; O1 receives 6/3 = 2; x = 4*(1/3)*(-2)/(2*2) = -2/3 per bond.
    EXPECT_NEAR(m.AC[1].QX, -4.0, kChargeTol);
    EXPECT_NEAR(m.AA[1].QA, 2.0, kChargeTol);
    ChargeBalance(m, 1);
    EXPECT_NEAR(m.CDPosCharge, -8.0, kChargeTol);  // QX*m = -4*2
    EXPECT_NEAR(m.CDNegCharge, 8.0, kChargeTol);   // QA*m = 2*4
    EXPECT_NEAR(m.CDEV, 0.0, kChargeTol);
    EXPECT_NEAR(m.EV, 0.0, kChargeTol);
}

TEST(ChargeDistribution, DistortedOctahedron_ChargeFollowsWeights) {
    Model m;
    AddSite(m, 1, "Cu1", "Cu", 2, 1, "Cu 2 1");
    AddSite(m, 2, "O1", "O", -2, 1, "O -2 1");
    const double w[6] = {1.0, 1.0, 1.0, 1.0, 0.4, 0.4};
    for (double wk : w) AddBond(m, 1, 1, 2.0, wk);
    FinishPolyhedra(m);
    GreatIteration(m, 1, 1, false);
    const TAtoms& cu = m.AC[1];
    EXPECT_NEAR(cu.deltaqicat[1] / cu.deltaqicat[5], 1.0 / 0.4, kChargeTol);
    // Sum of qij = q*m*sum(w/mj)/ECoN = 2 when all mj = 1.
    double sum = 0;
    for (int k = 1; k <= cu.Coor; ++k) sum += cu.deltaqicat[k];
    EXPECT_NEAR(sum, 2.0, kChargeTol);
}

// End conditions of the heteroligand iteration on MixedAnionOctahedron: the first cycle brings the
// received charges to the formal ones (DevQACC 37.5 -> 0), the second changes nothing.
struct EndCase {
    const char* name;
    int eio;
    double threshold;
    double mapdImprovement;
    int expectedCycles;
};

class HeteroEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(HeteroEnd, MixedAnionOctahedron_EndsByCondition) {
    const EndCase& c = GetParam();
    Model m = test::MixedAnionOctahedron();
    m.Threshold = c.threshold;
    m.MAPDImprovement = c.mapdImprovement;
    GreatIteration(m, 1, c.eio, false);
    EXPECT_TRUE(m.HC);
    EXPECT_EQ(m.iterations, c.expectedCycles);
    // Hand calculation: after a cycle O1 receives 2 and F1 receives 1, the cation gets back 3.
    EXPECT_NEAR(m.AA[1].QA, 1.0, kChargeTol);
    EXPECT_NEAR(m.AA[2].QA, 2.0, kChargeTol);
    EXPECT_NEAR(m.AC[1].QX, -3.0, kChargeTol);
    EXPECT_NEAR(m.AC[1].HSPSumqij[1], 1.0, kChargeTol);  // (F)
    EXPECT_NEAR(m.AC[1].HSPSumqij[2], 2.0, kChargeTol);  // (O)
}

INSTANTIATE_TEST_SUITE_P(
    ChargeDistribution, HeteroEnd,
    ::testing::Values(
        // DiffMax after cycle 1 is 0 <= 0.005.
        EndCase{"LargestDeviation", 0, 0.005, 1.0, 1},
        // Cycle 1 improves the anion MAPD by 37.5 points (continue), cycle 2 by 0 (end).
        EndCase{"MapdImprovement", 1, 0.005, 1.0, 2},
        EndCase{"OneCycle", 2, 0.005, 1.0, 1},
        // A limit no cycle can reach: the cap ends the iteration.
        EndCase{"CapStopsUnreachableThreshold", 0, -1.0, 1.0, kMaxChargeCycles}),
    [](const ::testing::TestParamInfo<EndCase>& i) { return std::string(i.param.name); });

TEST(ChargeDistribution, MixedAnionOctahedron_FirstDistributionSplitsEvenly) {
    Model m = test::MixedAnionOctahedron();
    m.HC = false;
    Calculateqij(m, 1);
    CollectQACharges(m, 1);
    CalculateQx(m, 1);
    CalculateQj(m, 1);
    // qij = 2*3/(6*2) = 0.5 per bond: 1.5 per sub-polyhedron; returned O: -2/3, F: -1/3 per bond;
    // comparison charges y: 1/3 (F), 2/3 (O); Diff = |1.5 - 1| = |1.5 - 2| = 0.5.
    const TAtoms& c = m.AC[1];
    EXPECT_NEAR(c.HSPSumqij[1], 1.5, kChargeTol);
    EXPECT_NEAR(c.deltaQx[1], -1.0 / 3, kChargeTol);
    EXPECT_NEAR(c.deltaQx[4], -2.0 / 3, kChargeTol);
    EXPECT_NEAR(c.HSPSumQj[1], 1.0, kChargeTol);
    EXPECT_NEAR(c.Diff[1], 0.5, kChargeTol);
    EXPECT_NEAR(c.Diff[2], 0.5, kChargeTol);
    CalcMAPD(m, 1);
    EXPECT_NEAR(m.DevQACC, 37.5, 1e-9);  // (|1-1.5|/1 + |2-1.5|/2)/2 * 100
}

TEST(ChargeDistribution, Chardi2015_RunsOneCycleAndKeepsBalance) {
    Model m = test::MixedAnionOctahedron();
    GreatIteration(m, 1, 2, true);
    EXPECT_EQ(m.iterations, 1);
    // Every charge the cation sends arrives at an anion: the distributed totals balance.
    double received = 0;
    for (int a = 1; a <= m.AAlength; ++a) received += m.AA[a].QA * m.AA[a].Multiplicity;
    EXPECT_NEAR(received, 3.0 * 2, kChargeTol);
}

TEST(ChargeDistribution, Chardi2015_SingleSubPolyhedronKeepsItsDifference) {
    // Own method: one sub-polyhedron means Diff 0; CHARDI2015 computes it.
    Model m = test::Rutile();
    m.AC[1].Diff[1] = 7;
    GreatIteration(m, 1, 1, false);
    EXPECT_EQ(m.AC[1].Diff[1], 0.0);
    Model c = test::Rutile();
    GreatIteration(c, 1, 1, true);
    // Regular rutile returns exactly what was sent: |4 - 4| computed, not forced.
    EXPECT_NEAR(c.AC[1].Diff[1], std::fabs(c.AC[1].HSPSumqij[1] - c.AC[1].HSPSumQj[1]), 1e-12);
}

TEST(ChargeDistribution, AbsentLinkIsSkippedWhenCollecting) {
    Model m = test::RockSalt();
    m.AA[1].BondIndex[6] = {0, 0, 0};   // no partner
    m.AA[1].BondIndex[5] = {0, 1, 42};  // stale position beyond the partner's ligands
    GreatIteration(m, 1, 1, false);
    EXPECT_NEAR(m.AA[1].QA, 4.0 / 6, kChargeTol);
    EXPECT_EQ(m.AA[1].deltaQa[6], 0.0);
    // CHARDI2015 reads the links from both sides; it must not fail either.
    Model c = test::MixedAnionOctahedron();
    c.AC[1].BondIndex[2] = {0, 0, 0};
    EXPECT_NO_THROW(GreatIteration(c, 1, 0, true));
}

struct RoundCase {
    double diff;
    double rounded;
    bool endsAtThreshold;
};

TEST(ChargeDistribution, CalcDeltaMax_RoundsToThreeDecimalsBeforeTheThresholdTest) {
    const RoundCase cases[] = {{0.005, 0.005, true}, {0.0051, 0.005, true}, {0.0056, 0.006, false}};
    for (const RoundCase& rc : cases) {
        Model m = test::MixedAnionOctahedron();
        m.AC[1].Diff[1] = 0.001;
        m.AC[1].Diff[2] = rc.diff;
        CalcDeltaMax(m, 1);
        EXPECT_DOUBLE_EQ(m.DiffMax, rc.rounded) << rc.diff;
        EXPECT_EQ(m.DiffMax <= 0.005, rc.endsAtThreshold) << rc.diff;
    }
}

TEST(ChargeDistribution, LigandsMAPD_CountsEachLigandAtomOnce) {
    Model m;
    AddSite(m, 1, "Mg1", "Mg", 2, 1, "Mg 2 1");
    AddSite(m, 2, "O1", "O", -2, 1, "O -2 1");
    AddSite(m, 2, "O2", "O", -2, 1, "O -2 1");
    AddBond(m, 1, 1, 2.0, 1, 1, "O1");
    AddBond(m, 1, 1, 2.0, 1, 1, "*O1");  // a second image of O1
    AddBond(m, 1, 2, 2.0, 1, 1, "O2");
    FinishPolyhedra(m);
    GreatIteration(m, 1, 1, false);
    LigandsMAPD(m, 1);
    // qij = 2/3 per bond; O1 receives 4/3, O2 2/3. Distinct ligands: O1 and O2.
    // MAPDLig = 100/2 * (|(-2 + 4/3)/-2| + |(-2 + 2/3)/-2|) = 50 * (1/3 + 2/3) = 50.
    EXPECT_NEAR(m.AC[1].MAPDLig, 50.0, 1e-9);
}

TEST(ChargeDistribution, CalcMAPD_BondValenceAndDistortionMeans) {
    Model m = test::Rutile();
    m.AC[1].BVS = 3.8;  // 5 % below 4
    m.AA[1].BVS = 2.0;
    m.AC[1].PolDistortion = 0.02;
    m.AA[1].deltaR = 0.01;
    CalcMAPD(m, 1);
    EXPECT_NEAR(m.devBVSC, 5.0, 1e-9);
    EXPECT_NEAR(m.devBVSA, 0.0, 1e-9);
    EXPECT_NEAR(m.DevBaurC, 0.02, 1e-12);
    EXPECT_NEAR(m.DevBrownA, 0.01, 1e-12);
}

}  // namespace
}  // namespace quarzel
