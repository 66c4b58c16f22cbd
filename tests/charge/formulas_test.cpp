// Tests of the composition formulas: structure, charge-distribution and bond-valence formulas.
#include <gtest/gtest.h>

#include "charge/charge_distribution.hpp"
#include "charge/formulas.hpp"
#include "charge_fixtures.hpp"

namespace quarzel {
namespace {

using test::AddSite;

// Each count is multiplicity times occupancy, written to three decimals and followed by a space,
// so the expected text ends in a space: Si 3 × 1 = 3.000 and O 6 × 1 = 6.000.
TEST(Formulas, Quartz_SiOnThreeFoldAndOOnSixFoldSite) {
    Model m;
    AddSite(m, 1, "Si1", "Si", 4, 3);
    AddSite(m, 2, "O1", "O", -2, 6);
    CalcFormula(m);
    EXPECT_EQ(m.StructureFormula, "Si3.000 O6.000 ");
}

TEST(Formulas, MixedFeMgSite_EachSpeciesByItsOccupancy) {
    Model m;
    const int c = AddSite(m, 1, "Fe1-Mg1", "Fe", 2, 4, "", 1.0);
    // This replaces the symbol AddSite wrote and makes the 4-fold site half Fe and half Mg, giving
    // 0.5 × 4 = 2 of each. With the 2-fold Fe2 site the Fe total becomes 2 + 2 = 4.000.
    m.AC[c].symbol = "0.500.Fe:0.500.Mg";
    AddSite(m, 1, "Fe2", "Fe", 2, 2);
    AddSite(m, 2, "O1", "O", -2, 8);
    AddSite(m, 2, "Os1", "Os", -2, 1);  // O and Os are different elements
    CalcFormula(m);
    EXPECT_EQ(m.StructureFormula, "Fe4.000 Mg2.000 O8.000 Os1.000 ");
}

TEST(Formulas, ChargeFormula_EqualsStructureFormulaForFormalCharges) {
    // Both fixtures end at their formal charges, so the charge formula repeats the structure
    // formula. Al, F and O sit on 2-fold sites and give 2.000 each; Na and Cl sit on 4-fold sites
    // and give 4.000.
    Model m = test::MixedAnionOctahedron();
    CalcFormula(m);
    GreatIteration(m, 1, 1, false);  // the cycle ends with formal charges (hand calculation)
    CalcChargeFormula(m, 1);
    EXPECT_EQ(m.ChargeFormula, m.StructureFormula);
    EXPECT_EQ(m.StructureFormula, "Al2.000 F2.000 O2.000 ");
    Model r = test::RockSalt();
    CalcFormula(r);
    GreatIteration(r, 2, 1, false);
    CalcChargeFormula(r, 2);
    EXPECT_EQ(r.ChargeFormula, "Na4.000 Cl4.000 ");
}

TEST(Formulas, RunningTotalRoundedAfterEveryAddition) {
    // Two Fe sites each worth 1.0004: 1.000, then 1.000 + 1.0004 = 2.000 (not 2.001).
    Model m;
    AddSite(m, 1, "Fe1", "Fe", 2, 1);
    AddSite(m, 1, "Fe2", "Fe", 2, 1);
    AddSite(m, 2, "O1", "O", -2, 2);
    for (int i = 1; i <= 2; ++i) m.AC[i].QX = -2 * 1.0004;
    m.AA[1].QA = 2;
    CalcChargeFormula(m, 1);
    EXPECT_EQ(m.ChargeFormula, "Fe2.000 O2.000 ");
}

TEST(Formulas, BVSFormula_ScaledBySumsAndKeptWhenACationLacksParameters) {
    Model m;
    AddSite(m, 1, "Si1", "Si", 4, 3);
    AddSite(m, 2, "O1", "O", -2, 6);
    m.AC[1].HasBVS = true;
    m.AC[1].BVS = 3.8;   // factor 0.95
    m.AA[1].BVS = 2.1;   // factor 1.05
    m.AA[1].HasBVS = false;  // anions are not consulted
    // Each count is scaled by the sum over the formal charge: Si 3 × 3.8 / 4 = 2.850 and O 6 × 2.1
    // / 2 = 6.300.
    CalcBVSFormula(m);
    EXPECT_FALSE(m.NoBVS);
    EXPECT_EQ(m.BVSFormula, "Si2.850 O6.300 ");
    // Once the cation has no parameters, NoBVS is set and the formula from the first call stays as
    // it was, even though the cation's sum is now 1.
    m.AC[1].HasBVS = false;
    m.AC[1].BVS = 1;
    CalcBVSFormula(m);
    EXPECT_TRUE(m.NoBVS);
    EXPECT_EQ(m.BVSFormula, "Si2.850 O6.300 ");
}

}  // namespace
}  // namespace quarzel
