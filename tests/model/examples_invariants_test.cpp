// Invariants of a whole calculation on every bundled example, in both directions.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "charge/charge_distribution.hpp"
#include "coordination/distance_search.hpp"
#include "examples_support.hpp"

namespace quarzel {
namespace {

using test::BVTable;

// Same bond seen from both sides: the two distances are copies of one number.
constexpr double kSameBondTol = 1e-4;
using test::kCdevTol;
using test::kRoundingTol;
// Charge-distribution formula amounts against the structure formula, relative.
constexpr double kFormulaRelTol = 0.05;

struct ExampleCase {
    const char* file;
    bool heteroCations;  // some cation polyhedron holds two ligand species (within the 4 Å default)
    bool heteroAnions;   // some anion polyhedron holds two ligand species
    // Every computed charge equals the formal one within rounding (cation-, anion-centred). True
    // for binary compounds (one site per side receives everything) and for structures whose
    // polyhedra are regular or equivalent by symmetry; false for the distorted olivines and topaz.
    bool formalCharges[2];
    // Cell content: Z times the chemical formula (Z and formula as published), cations first.
    const char* structureFormula;
};

const ExampleCase kCases[] = {
    {"alpha_quartz.cif", false, false, {true, true}, "Si3.000 O6.000 "},
    {"brucite.cif", false, true, {true, true}, "Mg1.000 H2.000 O2.000 "},
    {"calcite.cif", false, true, {true, true}, "Ca6.000 C6.000 O18.000 "},
    {"corundum.cif", false, false, {true, true}, "Al12.000 O18.000 "},
    {"fluorite.cif", false, false, {true, true}, "Ca4.000 F8.000 "},
    {"forsterite.cif", false, true, {false, false}, "Mg8.000 Si4.000 O16.000 "},
    {"halite.cif", false, false, {true, true}, "Na4.000 Cl4.000 "},
    {"olivine_fe_mg.cif", false, true, {false, false}, "Fe4.000 Mg4.000 Si4.000 O16.000 "},
    {"perovskite_srtio3.cif", false, true, {true, true}, "Sr1.000 Ti1.000 O3.000 "},
    {"rutile.cif", false, false, {true, true}, "Ti2.000 O4.000 "},
    {"spinel.cif", false, true, {true, true}, "Mg8.000 Al16.000 O32.000 "},
    {"topaz.cif", true, true, {false, false}, "Al8.000 Si4.000 O16.000 F8.000 "},
};

// Test names and failure messages show the file, not the bytes of the case.
void PrintTo(const ExampleCase& c, std::ostream* os) {
    *os << c.file;
}

std::string Stem(const char* file) {
    std::string s = file;
    return s.substr(0, s.find('.'));
}

// Element symbols and amounts of a formula text such as "Si3.000 O6.000 ".
std::vector<std::pair<std::string, double>> ParseFormula(const std::string& f) {
    std::vector<std::pair<std::string, double>> out;
    std::size_t pos = 0;
    while (pos < f.size()) {
        const std::size_t end = f.find(' ', pos);
        const std::string item = f.substr(pos, end == std::string::npos ? end : end - pos);
        pos = end == std::string::npos ? f.size() : end + 1;
        if (item.empty()) continue;
        std::size_t n = 0;
        while (n < item.size() && std::isalpha(static_cast<unsigned char>(item[n]))) ++n;
        out.emplace_back(item.substr(0, n), xStrToFloat(item.substr(n)));
    }
    return out;
}

// Settings under which the invariants must hold as well.
enum class Variant { Default, ExcludeZeroWeights, SingleStepWeights, Chardi2015, EndOnDeviation };

void Apply(Variant v, Model& m) {
    m.ExZeroW = v == Variant::ExcludeZeroWeights;
    m.NonIt = v == Variant::SingleStepWeights;
    m.ChardiIT = v == Variant::Chardi2015;
    m.EndItOption = v == Variant::EndOnDeviation ? 0 : 1;
}

const char* Name(Variant v) {
    switch (v) {
        case Variant::ExcludeZeroWeights:
            return "ExZeroW";
        case Variant::SingleStepWeights:
            return "NonIt";
        case Variant::Chardi2015:
            return "Chardi2015";
        case Variant::EndOnDeviation:
            return "EndItOption0";
        default:
            return "Default";
    }
}

// Checks every bond of the centres of one side against the opposite polyhedron. Under the
// default global thresholds every bond is found from both sides, so every bond is linked.
void ExpectLinksPointBack(const Model& m, int side) {
    const auto& own = m.Side(side);
    const auto& other = m.Other(side);
    const int otherLength = m.Length(side == 1 ? 2 : 1);
    for (int i = 1; i <= m.Length(side); ++i) {
        const TAtoms& c = own[i];
        for (int k = 1; k <= c.Coor; ++k) {
            SCOPED_TRACE(c.Atomlabel + " bond " + std::to_string(k) + " to " + c.BondingAtoms[k]);
            const int a = c.BondIndex[k][1], n = c.BondIndex[k][2];
            ASSERT_GE(a, 1);
            ASSERT_LE(a, otherLength);
            ASSERT_GE(n, 1);
            ASSERT_LE(n, other[a].Coor);
            const TAtoms& l = other[a];
            EXPECT_EQ(l.Atomlabel, Star(c.BondingAtoms[k]));
            EXPECT_EQ(Star(l.BondingAtoms[n]), c.Atomlabel);
            EXPECT_NEAR(l.Dist[n], c.Dist[k], kSameBondTol);
            // The link back leads to this centre and to this bond or to an equivalent one (same
            // ligand atom, same length): equivalent bonds are interchangeable.
            EXPECT_EQ(l.BondIndex[n][1], i);
            const int back = l.BondIndex[n][2];
            ASSERT_GE(back, 1);
            ASSERT_LE(back, c.Coor);
            EXPECT_EQ(Star(c.BondingAtoms[back]), Star(c.BondingAtoms[k]));
            EXPECT_NEAR(c.Dist[back], c.Dist[k], kSameBondTol);
        }
    }
}

void ExpectLinksPointBack(const Model& m) {
    ExpectLinksPointBack(m, 1);
    ExpectLinksPointBack(m, 2);
}

void ExpectChargesBalance(const Model& m) {
    // Every example is charge-balanced as a formula.
    EXPECT_NEAR(m.EV, 0.0, 1e-9);
    const bool iterated = m.iterations > 0;
    const double cdevTol = iterated ? test::kCdevTolHetero : kCdevTol;
    EXPECT_NEAR(m.CDEV, 0.0, cdevTol);
    // The ligands return all of their formal charge to the distributing centres: the returned
    // total is the formal charge of the receiving side.
    const double returned = m.ShowCations ? m.CDPosCharge : m.CDNegCharge;
    const double formalOfLigands = m.ShowCations ? m.StrNegCharge : m.StrPosCharge;
    EXPECT_NEAR(std::abs(returned), std::abs(formalOfLigands),
                std::abs(formalOfLigands) * cdevTol / 100);
}

void ExpectIterationOnlyForHeteroligands(const Model& m, const ExampleCase& c) {
    EXPECT_EQ(m.HC, c.heteroCations);
    EXPECT_EQ(m.HA, c.heteroAnions);
    const bool hetero = m.ShowCations ? c.heteroCations : c.heteroAnions;
    if (hetero) {
        EXPECT_GE(m.iterations, 1);
        EXPECT_LT(m.iterations, kMaxChargeCycles) << "the end condition never held";
    } else {
        EXPECT_EQ(m.iterations, 0);
    }
}

void ExpectChargesAndFormulas(const Model& m, const ExampleCase& c) {
    const bool formal = c.formalCharges[m.ShowCations ? 0 : 1];
    for (int side = 1; side <= 2; ++side)
        for (int i = 1; i <= m.Length(side); ++i) {
            const TAtoms& t = m.Side(side)[i];
            const double q = test::ComputedCharge(m, t, side == 1);
            SCOPED_TRACE(t.Atomlabel);
            EXPECT_GT(q * t.effcharge, 0.0) << "computed charge of the wrong sign";
            if (formal) {
                EXPECT_NEAR(q, t.effcharge, kRoundingTol);
            }
        }
    // The generated atoms carry the charges of their asymmetric-unit atom.
    for (int side = 1; side <= 2; ++side)
        for (int j = m.Length(side) + 1; j <= m.TotLength(side); ++j) {
            const TAtoms& g = m.Side(side)[j];
            const TAtoms* src = test::FindSite(m, Star(g.Atomlabel));
            ASSERT_NE(src, nullptr) << g.Atomlabel;
            EXPECT_EQ(g.QA, src->QA) << g.Atomlabel;
            EXPECT_EQ(g.QX, src->QX) << g.Atomlabel;
            EXPECT_EQ(g.effcharge, src->effcharge) << g.Atomlabel;
        }

    EXPECT_EQ(m.StructureFormula, c.structureFormula);
    // The same elements in the same order; amounts equal to the structure's within the rounding
    // of the charges when these are the formal ones, close to them otherwise.
    const auto sf = ParseFormula(m.StructureFormula);
    const auto cf = ParseFormula(m.ChargeFormula);
    ASSERT_EQ(cf.size(), sf.size()) << m.ChargeFormula << " / " << m.StructureFormula;
    for (std::size_t e = 0; e < sf.size(); ++e) {
        EXPECT_EQ(cf[e].first, sf[e].first);
        const double tol =
            formal ? 0.001 + sf[e].second * kRoundingTol : sf[e].second * kFormulaRelTol;
        EXPECT_NEAR(cf[e].second, sf[e].second, tol)
            << m.ChargeFormula << " / " << m.StructureFormula;
    }
    // Every species pair has parameters in the built-in table.
    EXPECT_FALSE(m.NoBVS);
    const auto bf = ParseFormula(m.BVSFormula);
    ASSERT_EQ(bf.size(), sf.size()) << m.BVSFormula;
    for (std::size_t e = 0; e < sf.size(); ++e) EXPECT_EQ(bf[e].first, sf[e].first);
}

// Default settings, one check per test.
class ExamplesInvariants : public ::testing::TestWithParam<std::tuple<ExampleCase, bool>> {
protected:
    void SetUp() override {
        const auto& [c, cations] = GetParam();
        model_ = test::ReadExample(c.file);
        ASSERT_NE(model_, nullptr);
        ASSERT_TRUE(test::RunCalculation(*model_, cations));
    }
    const ExampleCase& Case() const { return std::get<0>(GetParam()); }
    const Model& M() const { return *model_; }

    std::unique_ptr<Model> model_;
};

TEST_P(ExamplesInvariants, BondLinksPointBackToEachOther) {
    ExpectLinksPointBack(M());
}

TEST_P(ExamplesInvariants, ChargesBalance) {
    ExpectChargesBalance(M());
}

TEST_P(ExamplesInvariants, OnlyHeteroligandPolyhedraIterate) {
    ExpectIterationOnlyForHeteroligands(M(), Case());
}

TEST_P(ExamplesInvariants, ChargesAndFormulas) {
    ExpectChargesAndFormulas(M(), Case());
}

INSTANTIATE_TEST_SUITE_P(Examples, ExamplesInvariants,
                         ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<ExamplesInvariants::ParamType>& info) {
                             return Stem(std::get<0>(info.param).file) +
                                    (std::get<1>(info.param) ? "_CationCentred" : "_AnionCentred");
                         });

// The same invariants with zero-weight bonds removed, with single-step weights, with the
// CHARDI2015 distribution and with the iteration ended on the largest deviation.
class ExamplesInvariantsUnderSettings
    : public ::testing::TestWithParam<std::tuple<ExampleCase, bool, Variant>> {};

TEST_P(ExamplesInvariantsUnderSettings, AllHold) {
    const auto& [c, cations, variant] = GetParam();
    auto m = test::ReadExample(c.file);
    ASSERT_NE(m, nullptr);
    Apply(variant, *m);
    ASSERT_TRUE(test::RunCalculation(*m, cations));
    ExpectLinksPointBack(*m);
    ExpectChargesBalance(*m);
    ExpectIterationOnlyForHeteroligands(*m, c);
    ExpectChargesAndFormulas(*m, c);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ExamplesInvariantsUnderSettings,
    ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Bool(),
                       ::testing::Values(Variant::ExcludeZeroWeights, Variant::SingleStepWeights,
                                         Variant::Chardi2015, Variant::EndOnDeviation)),
    [](const ::testing::TestParamInfo<ExamplesInvariantsUnderSettings::ParamType>& info) {
        return Stem(std::get<0>(info.param).file) +
               (std::get<1>(info.param) ? "_CationCentred_" : "_AnionCentred_") +
               Name(std::get<2>(info.param));
    });

// Polyhedra, weights and bond valences do not depend on the direction of the charge
// distribution: a cation-centred and an anion-centred run agree on them.
class ExamplesBothDirections : public ::testing::TestWithParam<ExampleCase> {};

TEST_P(ExamplesBothDirections, GiveTheSameCoordinationAndBondValences) {
    auto m = test::ReadExample(GetParam().file);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(test::RunCalculation(*m, true));
    const Model first = *m;
    ASSERT_TRUE(test::RunCalculation(*m, false));
    for (int side = 1; side <= 2; ++side)
        for (int i = 1; i <= m->Length(side); ++i) {
            const TAtoms& a = first.Side(side)[i];
            const TAtoms& b = m->Side(side)[i];
            SCOPED_TRACE(a.Atomlabel);
            EXPECT_EQ(a.Coor, b.Coor);
            EXPECT_EQ(a.ECoN, b.ECoN);
            EXPECT_EQ(a.BVS, b.BVS);
            for (int k = 1; k <= a.Coor; ++k) {
                EXPECT_EQ(a.BW[k], b.BW[k]);
                EXPECT_EQ(a.BondingAtoms[k], b.BondingAtoms[k]);
            }
        }
    EXPECT_EQ(first.StructureFormula, m->StructureFormula);
    EXPECT_EQ(first.BVSFormula, m->BVSFormula);
    EXPECT_EQ(first.GII, m->GII);
}

// A run starts from the loaded records only: an anion-centred run after a cation-centred one
// gives what a first anion-centred run gives, and switching back repeats the first results.
TEST_P(ExamplesBothDirections, SwitchingDirectionsKeepsNothingFromThePreviousRun) {
    auto fresh = test::ReadExample(GetParam().file);
    ASSERT_NE(fresh, nullptr);
    ASSERT_TRUE(test::RunCalculation(*fresh, false));
    auto m = test::ReadExample(GetParam().file);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(test::RunCalculation(*m, true));
    const Model first = *m;
    ASSERT_TRUE(test::RunCalculation(*m, false));
    auto expectSameCharges = [](const Model& a, const Model& b) {
        EXPECT_EQ(a.iterations, b.iterations);
        EXPECT_EQ(a.ChargeFormula, b.ChargeFormula);
        EXPECT_EQ(a.CDEV, b.CDEV);
        EXPECT_EQ(a.GII, b.GII);
        for (int side = 1; side <= 2; ++side)
            for (int i = 1; i <= a.Length(side); ++i) {
                SCOPED_TRACE(a.Side(side)[i].Atomlabel);
                const bool distributing = (side == 1) == a.ShowCations;
                const auto& x = a.Side(side)[i];
                const auto& y = b.Side(side)[i];
                EXPECT_EQ(distributing ? x.QX : x.QA, distributing ? y.QX : y.QA);
                // (The other side's MAPDLig stays from the run in its direction.)
                if (distributing) {
                    EXPECT_EQ(x.MAPDLig, y.MAPDLig);
                }
            }
    };
    expectSameCharges(*fresh, *m);
    ASSERT_TRUE(test::RunCalculation(*m, true));
    expectSameCharges(first, *m);
}

INSTANTIATE_TEST_SUITE_P(Examples, ExamplesBothDirections, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ExampleCase>& info) {
                             return Stem(info.param.file);
                         });

// The bond-type table offered by the settings dialog holds, for every cation-anion pair, the
// longest bond found under the global limits. Calculating with that table (bond-type thresholds)
// must find the same polyhedra, the longest bond of each type included.
TEST_P(ExamplesBothDirections, BondTypeThresholdsFromTheTableKeepEveryBond) {
    auto m = test::ReadExample(GetParam().file);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(test::RunCalculation(*m, true));
    const Model global = *m;
    GetMaxBondLengths(*m);
    ASSERT_GE(m->BondTypesNr, 1);
    m->ThresOption = kThresBondType;
    ASSERT_TRUE(test::RunCalculation(*m, true));
    for (int side = 1; side <= 2; ++side)
        for (int i = 1; i <= m->Length(side); ++i) {
            const TAtoms& a = global.Side(side)[i];
            const TAtoms& b = m->Side(side)[i];
            SCOPED_TRACE(a.Atomlabel);
            ASSERT_EQ(b.Coor, a.Coor);
            EXPECT_EQ(b.ECoN, a.ECoN);
            EXPECT_EQ(b.BVS, a.BVS);
        }
    EXPECT_EQ(m->ChargeFormula, global.ChargeFormula);
}

// The bond valence sum of every cation lies near its formal charge. Hydrogen is left out: one
// R0 describes O-H bonds poorly (I. D. Brown, The Chemical Bond in Inorganic Chemistry, 2002),
// and brucite's long H...O contacts lie beyond the 2 Å hydrogen threshold.
void ExpectCationBVSNearFormalCharge(const Model& m, double relTol) {
    for (int i = 1; i <= m.AClength; ++i) {
        const TAtoms& t = m.AC[i];
        if (t.AtomSymbol == "(H)") continue;
        EXPECT_TRUE(t.HasBVS) << t.Atomlabel;
        EXPECT_NEAR(t.BVS, t.effcharge, relTol * t.effcharge)
            << m.Title << " " << t.Atomlabel << " (" << m.BVParmSource << ")";
    }
}

// "Within 15 %": bond valence sums of well-refined structures usually lie within 5-10 % of the
// formal charge (Brown 2002); the rest leaves room for the weak contacts of the 4 Å ligand shell.
constexpr double kBVSRelTol = 0.15;

class ExamplesBVS : public ::testing::TestWithParam<ExampleCase> {};

// The built-in table derives R0 from the element parameters of Brese & O'Keeffe (1991, eq. 2);
// those R0 are 0.05-0.08 Å longer than fitted ones (Si-O 1.700 against 1.624, Mg-O 1.743 against
// 1.693), so sums run high: Si in quartz 5.16, Mg in spinel 2.60 (30 %, the largest excess).
// A 35 % bound still catches a lost occupancy factor or a bond counted twice.
constexpr double kBuiltInBVSRelTol = 0.35;

TEST_P(ExamplesBVS, CationBVSNearFormalChargeWithBuiltInTable) {
    auto m = test::ReadExample(GetParam().file);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(test::RunCalculation(*m, true));
    ExpectCationBVSNearFormalCharge(*m, kBuiltInBVSRelTol);
}

TEST_P(ExamplesBVS, CationBVSWithin15PercentWithSharedTable) {
    if (test::SharedDir().empty()) GTEST_SKIP() << "../shared is absent";
    auto m = test::ReadExample(GetParam().file);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(test::RunCalculation(*m, true, BVTable::Shared));
    ExpectCationBVSNearFormalCharge(*m, kBVSRelTol);
}

INSTANTIATE_TEST_SUITE_P(Examples, ExamplesBVS, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ExampleCase>& info) {
                             return Stem(info.param.file);
                         });

}  // namespace
}  // namespace quarzel
