// Tests of the distance search: metric, thresholds, failure messages, hydrogen, bond-type table.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iomanip>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "coord_models.hpp"
#include "coordination/distance_search.hpp"
#include "coordination/polyhedra.hpp"

namespace quarzel {
namespace {

using test::MakeModel;
using test::Site;

// Sites of a 20 Å cubic cell given in Å (fractional = Å / 20).
Site At(const std::string& label, const std::string& species, double x, double y, double z) {
    return {label, species, x / 20, y / 20, z / 20};
}

TEST(CalcDistance, HexagonalCellUsesTheCellAngle) {
    Model m = MakeModel(3, 3, 5, {}, {});
    m.rgamma = 120 * std::numbers::pi / 180;
    // By hand: d² = 9 + 9 + 2·3·3·cos(120°)·(±1)
    EXPECT_NEAR(CalcDistance(m, {0, 0, 0}, {1, 1, 0}), 3.0, 1e-12);
    EXPECT_NEAR(CalcDistance(m, {0, 0, 0}, {1, -1, 0}), std::sqrt(27.0), 1e-12);
    EXPECT_NEAR(CalcDistance(m, {0, 0, 0}, {0, 0, 0.5}), 2.5, 1e-12);
}

// Ti in the body centre of a 4 Å cube, O on the face centres: six bonds of 2 Å.
Model Octahedron() {
    return MakeModel(4, 4, 4, {{"Ti1", "(Ti)", 0.5, 0.5, 0.5, 4}},
                     {{"O1", "(O)", 0, 0.5, 0.5, -2}, {"O2", "(O)", 0.5, 0, 0.5, -2},
                      {"O3", "(O)", 0.5, 0.5, 0, -2}},
                     2.5);
}

TEST(GetDistances, Octahedron_SixBondsWithTranslationsAndLigandData) {
    Model m = Octahedron();
    RecordingSink sink;
    ASSERT_TRUE(GetDistances(m, sink));
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_TRUE(m.IsCoordination);
    EXPECT_EQ(m.TotACLength, 1);
    EXPECT_EQ(m.TotAALength, 3);
    const TAtoms& ti = m.AC[1];
    ASSERT_EQ(ti.Coor, 6);
    for (int k = 1; k <= 6; ++k) EXPECT_NEAR(ti.Dist[k], 2.0, 1e-12);
    // Search order: anion O1 first, translations from -1 to 1 with z innermost.
    EXPECT_EQ(ti.BondingAtoms[1], "O1");
    EXPECT_EQ(ti.BondSymTrans[1], "(0,0,0)");
    EXPECT_EQ(ti.BondSymTrans[2], "(1,0,0)");
    EXPECT_DOUBLE_EQ(ti.BondCoorX[2], 1.0);
    EXPECT_EQ(ti.BondSymbol[1], "(O)");
    EXPECT_DOUBLE_EQ(ti.BondCharge[1], -2);
    EXPECT_EQ(ti.BondIndex[1][1], 1);  // the ligand's record before the links are fixed
    EXPECT_EQ(ti.SymTrans, "(0,0,0)");
    const TAtoms& o1 = m.AA[1];
    ASSERT_EQ(o1.Coor, 2);
    EXPECT_EQ(o1.BondSymTrans[1], "(-1,0,0)");
    EXPECT_DOUBLE_EQ(o1.BondCoorX[1], -0.5);
    EXPECT_EQ(o1.BondSymTrans[2], "(0,0,0)");
}

TEST(GetDistances, SameImageReachedTwiceIsStoredOnce) {
    Model m = MakeModel(4, 4, 4, {{"Ti1", "(Ti)", 0.5, 0.5, 0.5}},
                        {{"O1", "(O)", 0, 0.5, 0.5}, {"O2", "(O)", 0.5, 0, 0.5},
                         {"O3", "(O)", 0.5, 0.5, 0}, {"*O1", "(O)", 0, 0.5, 0.5}},
                        2.5);
    RecordingSink sink;
    ASSERT_TRUE(GetDistances(m, sink));
    EXPECT_EQ(m.AC[1].Coor, 6);
}

// One cation at 5 Å along x, an anchor anion 1.5 Å away and a tested anion at distance d.
struct ThresholdCase {
    const char* name;
    const char* cation;
    double d;
    double maxR;
    bool bonded;
};

TEST(GetDistances, GlobalThresholds) {
    const ThresholdCase cases[] = {
        {"within MaxR", "(Ti)", 3.9, 4.0, true},
        {"beyond MaxR", "(Ti)", 4.1, 4.0, false},
        {"hydrogen within MaxH", "(H)", 1.9, 4.0, true},
        {"hydrogen beyond MaxH but within MaxR", "(H)", 2.1, 4.0, false},
        {"no lower bound without the nearest limit", "(Ti)", 0.5, 4.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Model m = MakeModel(20, 20, 20, {At("C1", c.cation, 5, 10, 10)},
                            {At("O1", "(O)", 3.5, 10, 10), At("O2", "(O)", 5 + c.d, 10, 10)}, c.maxR);
        RecordingSink sink;
        const bool ok = GetDistances(m, sink);
        EXPECT_EQ(ok, c.bonded);
        if (c.bonded) {
            EXPECT_EQ(m.AC[1].Coor, 2);
            EXPECT_NEAR(m.AC[1].Dist[2], c.d, 1e-9);
        } else {
            ASSERT_EQ(sink.messages.size(), 1u);
            EXPECT_EQ(sink.messages[0], "Maximum coordination radius too low for O2.");
        }
    }
}

TEST(GetDistances, HydrogenMetAsLigandOfAnAnionSetsIsHydrogen) {
    Model m = MakeModel(20, 20, 20, {At("H1", "(H)", 5, 10, 10)}, {At("O1", "(O)", 4, 10, 10)});
    RecordingSink sink;
    ASSERT_TRUE(GetDistances(m, sink));
    EXPECT_TRUE(m.IsHydrogen);
    EXPECT_EQ(m.AC[1].Coor, 1);  // a hydrogen may have a single ligand
}

TEST(GetDistances, BondTypeThresholds_RowLimitsAndMissingRowMeansNoBond) {
    // Ti1 and Zr1 both 1.8 Å from O1; O2 1.8 Å from Ti1 only, O3 from Zr1 only. Only Ti-O has
    // a row.
    Model m = MakeModel(20, 20, 20, {At("Ti1", "(Ti)", 5, 10, 10), At("Zr1", "(Zr)", 5, 13.6, 10)},
                        {At("O1", "(O)", 5, 11.8, 10), At("O2", "(O)", 3.2, 10, 10),
                         At("O3", "(O)", 5, 15.4, 10)});
    m.ThresOption = kThresBondType;
    m.BondTypesNr = 1;
    m.MaxBondLengths[1] = {"", "(Ti)", "(O)", "3.0000"};
    RecordingSink sink;
    EXPECT_FALSE(GetDistances(m, sink));
    // O1 took Ti1 but not Zr1, although the Ti1 pair with a row came just before it.
    ASSERT_EQ(m.AA[1].Coor, 1);
    EXPECT_EQ(m.AA[1].BondingAtoms[1], "Ti1");
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0], "Maximum coordination radius too low for O3.");

    // A Zr-O row of 1.7 Å is still too short; 1.9 Å bonds it.
    m.BondTypesNr = 2;
    m.MaxBondLengths[2] = {"", "(Zr)", "(O)", "1.7"};
    sink.messages.clear();
    EXPECT_FALSE(GetDistances(m, sink));
    m.MaxBondLengths[2][3] = "1.9";
    EXPECT_TRUE(GetDistances(m, sink));
    EXPECT_EQ(m.AA[1].Coor, 2);
    EXPECT_EQ(m.AC[2].Coor, 2);
}

TEST(SetBondTypeThreshold, ReplacesTheRowOfThePairOrAppendsOne) {
    Model m = MakeModel(10, 10, 10, {}, {});
    EXPECT_TRUE(SetBondTypeThreshold(m, "(Si)", "(O)", 1.7));
    EXPECT_TRUE(SetBondTypeThreshold(m, "(Al)", "(O)", 2.1));
    EXPECT_TRUE(SetBondTypeThreshold(m, "(Si)", "(O)", 1.75));
    ASSERT_EQ(m.BondTypesNr, 2);
    EXPECT_EQ(m.MaxBondLengths[1][3], "1.75");
    EXPECT_EQ(m.MaxBondLengths[2][1], "(Al)");
    for (int i = 3; i <= kMaxBondTypes; ++i)
        EXPECT_TRUE(SetBondTypeThreshold(m, "(M" + std::to_string(i) + ")", "(O)", 2));
    EXPECT_FALSE(SetBondTypeThreshold(m, "(Zr)", "(O)", 2));
    EXPECT_EQ(m.BondTypesNr, kMaxBondTypes);
}

TEST(GetDistances, BondTypeTableFromThePolyhedraReproducesThem) {
    Model m = Octahedron();
    RecordingSink sink;
    ASSERT_TRUE(GetDistances(m, sink));
    GetMaxBondLengths(m);
    ASSERT_EQ(m.BondTypesNr, 1);
    m.ThresOption = kThresBondType;
    m.MaxR = 0;  // must not matter any more
    ASSERT_TRUE(GetDistances(m, sink));
    EXPECT_EQ(m.AC[1].Coor, 6);
    EXPECT_EQ(m.AA[1].Coor, 2);
}

TEST(GetDistances, BondTypeTableRoundedDownStillKeepsTheLongestBond) {
    // CsCl type, a = 3 Å: eight bonds of 1.5·sqrt(3) = 2.598076211353316 Å, whose 12-decimal
    // text 2.598076211353 lies below the bond length.
    Model m = MakeModel(3, 3, 3, {{"Cs1", "(Cs)", 0, 0, 0}}, {{"Cl1", "(Cl)", 0.5, 0.5, 0.5}}, 3.0);
    RecordingSink sink;
    ASSERT_TRUE(GetDistances(m, sink));
    ASSERT_EQ(m.AC[1].Coor, 8);
    GetMaxBondLengths(m);
    EXPECT_EQ(m.MaxBondLengths[1][3], "2.598076211353");
    m.ThresOption = kThresBondType;
    ASSERT_TRUE(GetDistances(m, sink));
    EXPECT_EQ(m.AC[1].Coor, 8);
    // A threshold more than half a unit of the fourth decimal below the bonds drops them all.
    m.MaxBondLengths[1][3] = "2.5980";
    EXPECT_FALSE(GetDistances(m, sink));
}

TEST(GetDistances, PerCentreThresholdAcceptsTheChosenDistanceOnly) {
    // Ti1 limited to 2 Å: O1 at 2 + 0.000005 Å is kept, O2 at 2 + 0.00002 Å is not.
    Model m = MakeModel(20, 20, 20, {At("Ti1", "(Ti)", 5, 10, 10)},
                        {At("O1", "(O)", 7.000005, 10, 10), At("O2", "(O)", 5, 12.00002, 10),
                         At("O3", "(O)", 3.5, 10, 10)});
    m.ThresOption = kThresPerCentre;
    m.AC[1].Nearest = 2.0;
    for (int a = 1; a <= 3; ++a) m.AA[a].Nearest = 10;
    RecordingSink sink;
    ASSERT_TRUE(GetDistances(m, sink));
    ASSERT_EQ(m.AC[1].Coor, 2);
    EXPECT_EQ(m.AC[1].BondingAtoms[1], "O1");
    EXPECT_EQ(m.AC[1].BondingAtoms[2], "O3");
    EXPECT_EQ(m.AA[2].Coor, 1);  // O2's own limit is wider: the bond is one-sided

    // A nearest-central-atom limit left switched on does not overwrite the chosen thresholds.
    m.NearestLimit = true;
    ASSERT_TRUE(GetDistances(m, sink));
    EXPECT_DOUBLE_EQ(m.AC[1].Nearest, 2.0);
    EXPECT_EQ(m.AC[1].Coor, 2);
}

TEST(GetDistances, NearestCentralAtomLimit) {
    // Ti1 and Ti2 3 Å apart. Ti1: O1 2.0, O5 2.5, O2 3.5, O4 3.6 Å; Ti2: O3 2.0, O4 2.0, O5 3.9 Å.
    // Nearest anions (hand-computed): O1 3.20 (O5), O2 4.03 (O1), O3 and O4 2.83, O5 3.20.
    const std::vector<Site> cations{At("Ti1", "(Ti)", 5, 10, 10), At("Ti2", "(Ti)", 8, 10, 10)};
    const std::vector<Site> anions{At("O1", "(O)", 3, 10, 10), At("O2", "(O)", 5, 13.5, 10),
                                   At("O3", "(O)", 10, 10, 10), At("O4", "(O)", 8, 10, 12),
                                   At("O5", "(O)", 5, 10, 7.5)};
    Model off = MakeModel(20, 20, 20, cations, anions);
    RecordingSink sink;
    ASSERT_TRUE(GetDistances(off, sink));
    EXPECT_EQ(off.AC[1].Coor, 4);
    EXPECT_EQ(off.AC[2].Coor, 3);

    Model on = MakeModel(20, 20, 20, cations, anions);
    on.NearestLimit = true;
    ASSERT_TRUE(GetDistances(on, sink));
    EXPECT_NEAR(on.AC[1].Nearest, 3.0, 1e-9);
    EXPECT_NEAR(on.AA[2].Nearest, std::sqrt(16.25), 1e-9);
    ASSERT_EQ(on.AC[1].Coor, 2);
    EXPECT_EQ(on.AC[1].BondingAtoms[1], "O1");
    EXPECT_EQ(on.AC[1].BondingAtoms[2], "O5");
    EXPECT_EQ(on.AC[2].Coor, 2);
    EXPECT_EQ(on.AA[2].Coor, 1);  // O2 keeps Ti1 at 3.5 Å: its own nearest anion is 4.03 Å away
}

TEST(GetDistances, NearestLimitRejectsCandidatesWithinOneAngstrom) {
    Model m = MakeModel(20, 20, 20, {At("Ti1", "(Ti)", 5, 10, 10)},
                        {At("O1", "(O)", 5.5, 10, 10), At("O2", "(O)", 3, 10, 10)});
    m.NearestLimit = true;
    RecordingSink sink;
    EXPECT_FALSE(GetDistances(m, sink));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0], "Maximum coordination radius too low for O1.");
}

struct FailureCase {
    const char* name;
    std::vector<Site> cations, anions;
    const char* message;  // "" when the search succeeds
};

TEST(GetDistances, ImpossiblePolyhedraAndTheirMessages) {
    const FailureCase cases[] = {
        {"cation without anion",
         {At("Ti1", "(Ti)", 5, 10, 10), At("Ti2", "(Ti)", 15, 15, 15)},
         {At("O1", "(O)", 3, 10, 10), At("O2", "(O)", 7, 10, 10)},
         "Maximum coordination radius too low for Ti2."},
        {"non-hydrogen cation with one ligand",
         {At("Ti1", "(Ti)", 5, 10, 10)},
         {At("O1", "(O)", 3, 10, 10)},
         "Maximum coordination radius too low for Ti1."},
        {"oxygen with one ligand is accepted",
         {At("Ti1", "(Ti)", 5, 10, 10)},
         {At("O1", "(O)", 3, 10, 10), At("O2", "(O)", 7, 10, 10)},
         ""},
        {"chlorine with one non-hydrogen ligand",
         {At("Ti1", "(Ti)", 5, 10, 10)},
         {At("Cl1", "(Cl)", 3, 10, 10), At("O2", "(O)", 7, 10, 10)},
         "Maximum coordination radius too low for Cl1."},
        {"chlorine whose only ligand is hydrogen",
         {At("H1", "(H)", 5, 10, 10)},
         {At("Cl1", "(Cl)", 3.7, 10, 10)},
         ""},
        {"anion failure hides the cation failure",
         {At("Ti1", "(Ti)", 5, 10, 10), At("Ti2", "(Ti)", 15, 15, 15)},
         {At("O1", "(O)", 3, 10, 10), At("Cl1", "(Cl)", 7, 10, 10)},
         "Maximum coordination radius too low for Cl1."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Model m = MakeModel(20, 20, 20, c.cations, c.anions);
        RecordingSink sink;
        const bool ok = GetDistances(m, sink);
        EXPECT_EQ(ok, std::string(c.message).empty());
        EXPECT_EQ(m.IsCoordination, ok);
        if (ok) {
            EXPECT_TRUE(sink.messages.empty());
        } else {
            ASSERT_EQ(sink.messages.size(), 1u);
            EXPECT_EQ(sink.messages[0], c.message);
        }
    }
}

TEST(GetDistances, MoreThanFiftyLigandsIsTooHighAndStoresFifty) {
    // 60 oxygens on three rings of 20 around Ti1, 2.0 to 3.0 Å away.
    std::vector<Site> anions;
    const double pi = std::numbers::pi;
    for (int i = 0; i < 60; ++i) {
        const double r = 2.0 + 0.5 * (i / 20), t = 2 * pi * (i % 20) / 20;
        anions.push_back(At("O" + std::to_string(i + 1), "(O)", 10 + r * std::cos(t),
                            10 + r * std::sin(t), 10 + 0.3 * (i / 20)));
    }
    Model m = MakeModel(20, 20, 20, {At("Ti1", "(Ti)", 10, 10, 10)}, anions);
    RecordingSink sink;
    EXPECT_FALSE(GetDistances(m, sink));
    EXPECT_FALSE(m.IsCoordination);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0], "Maximum coordination radius too high for Ti1.");
    EXPECT_EQ(m.AC[1].Coor, kMaxLigands);
    EXPECT_EQ(m.AC[1].BondingAtoms[50], "O50");
}

// H1 with three oxygens within MaxH; the donor O3 (0.97 Å) is found last.
Model HydrogenBond() {
    return MakeModel(20, 20, 20, {At("H1", "(H)", 10, 10, 10)},
                     {At("O1", "(O)", 10, 11.9, 10), At("O2", "(O)", 8.2, 10, 10),
                      At("O3", "(O)", 10.97, 10, 10)});
}

TEST(GetDistances, HydrogenKeepsItsTwoNearestAnions) {
    Model m = HydrogenBond();
    RecordingSink sink;
    ASSERT_TRUE(GetDistances(m, sink));
    const TAtoms& h = m.AC[1];
    ASSERT_EQ(h.Coor, 2);
    // The two nearest, in search order: O2 (1.8 Å), O3 (0.97 Å); O1 (1.9 Å) is dropped.
    EXPECT_EQ(h.BondingAtoms[1], "O2");
    EXPECT_NEAR(h.Dist[1], 1.8, 1e-9);
    EXPECT_EQ(h.BondingAtoms[2], "O3");
    EXPECT_NEAR(h.Dist[2], 0.97, 1e-9);
    EXPECT_EQ(h.BondIndex[2][1], 3);
    EXPECT_EQ(h.BondSymbol[2], "(O)");
    // Every oxygen still sees the hydrogen from its side.
    for (int a = 1; a <= 3; ++a) EXPECT_EQ(m.AA[a].Coor, 1);
}

TEST(GetDistances, HydrogenTiesKeepTheFirstInSearchOrder) {
    // A 16 Å cell so that the three 1.5 Å distances are exactly equal in binary.
    Model m = MakeModel(16, 16, 16, {{"H1", "(H)", 0.5, 0.5, 0.5}},
                        {{"O1", "(O)", 0.5, 0.59375, 0.5}, {"O2", "(O)", 0.40625, 0.5, 0.5},
                         {"O3", "(O)", 0.59375, 0.5, 0.5}});
    RecordingSink sink;
    ASSERT_TRUE(GetDistances(m, sink));
    ASSERT_EQ(m.AC[1].Coor, 2);
    EXPECT_EQ(m.AC[1].BondingAtoms[1], "O1");
    EXPECT_EQ(m.AC[1].BondingAtoms[2], "O2");
}

TEST(GetDistances, OneSidedHydrogenBondHasNoLink) {
    Model m = HydrogenBond();
    RecordingSink sink;
    ASSERT_TRUE(GetDistances(m, sink));
    FixPolyhedra(m);
    // O1 lists H1, but H1 does not list O1: the link is absent.
    EXPECT_EQ(m.AA[1].BondIndex[1][1], 0);
    EXPECT_EQ(m.AA[1].BondIndex[1][2], 0);
    // O3 (nearest) is first in H1's sorted list and the links of O2 and O3 point back.
    EXPECT_EQ(m.AC[1].BondingAtoms[1], "O3");
    EXPECT_EQ(m.AA[3].BondIndex[1][1], 1);
    EXPECT_EQ(m.AA[3].BondIndex[1][2], 1);
    EXPECT_EQ(m.AA[2].BondIndex[1][2], 2);
    EXPECT_EQ(m.AC[1].BondIndex[1][1], 3);
    EXPECT_EQ(m.AC[1].BondIndex[2][1], 2);
}

TEST(GetMaxBondLengths, LongestBondOfEachTypeWithTwelveDecimals) {
    Model m = MakeModel(10, 10, 10, {}, {});
    m.AClength = 3;
    auto set = [&](int i, const char* species, std::vector<std::pair<const char*, double>> ligs) {
        TAtoms& r = m.AC[i];
        r.AtomSymbol = species;
        r.Coor = static_cast<int>(ligs.size());
        for (int k = 1; k <= r.Coor; ++k) {
            r.BondSymbol[k] = ligs[static_cast<std::size_t>(k - 1)].first;
            r.Dist[k] = ligs[static_cast<std::size_t>(k - 1)].second;
        }
    };
    set(1, "(Si)", {{"(O)", 1.60}, {"(O)", 1.63}});
    set(2, "(Si)", {{"(O)", 1.62}});
    set(3, "(Al)", {{"(O)", 1.75}, {"(F)", 1.80}});
    m.MaxBondLengths[4] = {"", "stale", "stale", "9"};
    GetMaxBondLengths(m);
    EXPECT_TRUE(m.GotMaxLengths);
    ASSERT_EQ(m.BondTypesNr, 3);
    using Row = std::array<std::string, 4>;
    EXPECT_EQ(m.MaxBondLengths[1], (Row{"", "(Al)", "(F)", "1.800000000000"}));
    EXPECT_EQ(m.MaxBondLengths[2], (Row{"", "(Al)", "(O)", "1.750000000000"}));
    EXPECT_EQ(m.MaxBondLengths[3], (Row{"", "(Si)", "(O)", "1.630000000000"}));
    EXPECT_EQ(m.MaxBondLengths[4], (Row{}));
}

}  // namespace
}  // namespace quarzel

namespace quarzel {
namespace {

// A skewed 3 x 3 x 3 rock-salt supercell (a 16.5 Å cell, several reach-wide slabs per axis, as a
// cell list would cut it) with every atom moved a little, some written a cell away (x + 1, y - 1),
// against an exhaustive search over every candidate and every translation from -3 to 3 (the
// images of the atoms written a cell away need two cells): the same ligands, in the same order,
// with the same translations and distances, for both kinds of centre.
TEST(GetDistances, LargeCellMatchesTheExhaustiveSearch) {
    std::vector<test::Site> cations, anions;
    unsigned seed = 12345;
    auto jitter = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (static_cast<double>((seed >> 16) & 0x7fff) / 0x7fff - 0.5) * 0.02;
    };
    int k = 0;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            for (int l = 0; l < 6; ++l) {
                const bool cation = (i + j + l) % 2 == 0;
                double x = i / 6.0 + jitter(), y = j / 6.0 + jitter(), z = l / 6.0 + jitter();
                if (k % 7 == 0) x += 1;
                if (k % 11 == 0) y -= 1;
                ++k;
                const std::string n = std::to_string(k);
                if (cation) cations.push_back({"Na" + n, "(Na)", x, y, z, 1});
                else anions.push_back({"Cl" + n, "(Cl)", x, y, z, -1});
            }
    Model m = test::MakeModel(16.5, 17.0, 16.0, cations, anions, 3.3);
    m.ralpha = 85 * std::numbers::pi / 180;
    m.rbeta = 95 * std::numbers::pi / 180;
    m.rgamma = 88 * std::numbers::pi / 180;
    RecordingSink sink;
    ASSERT_TRUE(GetDistances(m, sink)) << (sink.messages.empty() ? "" : sink.messages.back());

    const CellMetric metric = CellMetricOf(m);
    for (int ca : {1, 2}) {
        const Records& side = m.Side(ca);
        const Records& opp = m.Other(ca);
        const int centres = ca == 1 ? m.TotACLength : m.TotAALength;
        const int ligands = ca == 1 ? m.TotAALength : m.TotACLength;
        for (int w = 1; w <= centres; ++w) {
            const TAtoms& r = side[static_cast<std::size_t>(w)];
            SCOPED_TRACE(r.Atomlabel);
            int n = 0;
            for (int j = 1; j <= ligands; ++j)
                for (int tx = -3; tx <= 3; ++tx)
                    for (int ty = -3; ty <= 3; ++ty)
                        for (int tz = -3; tz <= 3; ++tz) {
                            const TAtoms& o = opp[static_cast<std::size_t>(j)];
                            const double d = CalcDistance(metric, {r.X, r.Y, r.Z}, {o.X + tx, o.Y + ty, o.Z + tz});
                            if (d > m.MaxR) continue;
                            ++n;
                            ASSERT_LE(n, r.Coor);
                            EXPECT_EQ(r.BondingAtoms[n], o.Atomlabel);
                            EXPECT_EQ(r.BondSymTrans[n], "(" + std::to_string(tx) + "," + std::to_string(ty) + "," +
                                                             std::to_string(tz) + ")");
                            EXPECT_DOUBLE_EQ(r.Dist[n], d);
                        }
            EXPECT_EQ(r.Coor, n);
            EXPECT_GE(n, 4);
        }
    }
}

// The cell list under every threshold option, on a skewed 6 x 6 x 6 arrangement of jittered
// sites (some written a cell away, the last ones generated images), against an exhaustive search
// over translations -3..3 with each option's acceptance written out: the same ligands in the same
// order with the same translations and distances. The options choose different reaches per pair
// (hydrogen, bond types, a per-centre limit larger than the bins) or per centre (nearest limit).
TEST(GetDistances, CellListMatchesTheExhaustiveSearchUnderEveryOption) {
    enum class Option { HydrogenReachesFarther, PerCentre, BondType, NearestLimit };
    for (Option option : {Option::HydrogenReachesFarther, Option::PerCentre, Option::BondType, Option::NearestLimit}) {
        SCOPED_TRACE(static_cast<int>(option));
        std::vector<test::Site> cations, anions, genCations, genAnions;
        unsigned seed = 777;
        auto jitter = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return (static_cast<double>((seed >> 16) & 0x7fff) / 0x7fff - 0.5) * 0.02;
        };
        int k = 0;
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j)
                for (int l = 0; l < 6; ++l) {
                    const bool cation = (i + j + l) % 2 == 0;
                    double x = i / 6.0 + jitter(), y = j / 6.0 + jitter(), z = l / 6.0 + jitter();
                    if (k % 7 == 0) x += 1;
                    if (k % 11 == 0) z -= 1;
                    ++k;
                    const std::string n = std::to_string(k);
                    const bool generated = k > 190;
                    if (cation) {
                        std::string species = "(Na)";
                        if (option == Option::HydrogenReachesFarther && k % 9 == 0) species = "(H)";
                        if (option == Option::BondType && k % 3 == 0) species = "(K)";
                        (generated ? genCations : cations).push_back({(generated ? "*C" : "C") + n, species, x, y, z, 1});
                    } else {
                        const std::string species = option == Option::BondType && k % 4 == 0 ? "(Br)" : "(Cl)";
                        (generated ? genAnions : anions).push_back({(generated ? "*A" : "A") + n, species, x, y, z, -1});
                    }
                }
        cations.insert(cations.end(), genCations.begin(), genCations.end());
        anions.insert(anions.end(), genAnions.begin(), genAnions.end());
        Model m = test::MakeModel(16.5, 17.0, 16.0, cations, anions, 3.3);
        m.ralpha = 85 * std::numbers::pi / 180;
        m.rbeta = 95 * std::numbers::pi / 180;
        m.rgamma = 88 * std::numbers::pi / 180;
        m.TotACLength = m.AClength + m.GACLength;
        m.TotAALength = m.AAlength + m.GAALength;
        // Whether the option bonds a centre to a ligand at distance d (centre, cation, anion, d).
        std::function<bool(const TAtoms&, const TAtoms&, const TAtoms&, double)> accepts;
        switch (option) {
            case Option::HydrogenReachesFarther:
                m.MaxH = 6.5;
                accepts = [&m](const TAtoms&, const TAtoms& cat, const TAtoms&, double d) {
                    return d <= (cat.AtomSymbol == "(H)" ? m.MaxH : m.MaxR);
                };
                break;
            case Option::PerCentre: {
                m.ThresOption = kThresPerCentre;
                // Most centres 3.3 Å, every fifth 6.5 Å: windows wider than the bins.
                for (int ca : {1, 2})
                    for (int w = 1; w <= m.Length(ca); ++w) m.Side(ca)[static_cast<std::size_t>(w)].Nearest = w % 5 == 0 ? 6.5 : 3.3;
                accepts = [](const TAtoms& centre, const TAtoms&, const TAtoms&, double d) { return d < centre.Nearest + 0.00001; };
                break;
            }
            case Option::BondType:
                m.ThresOption = kThresBondType;
                ASSERT_TRUE(SetBondTypeThreshold(m, "(Na)", "(Cl)", 3.3));
                ASSERT_TRUE(SetBondTypeThreshold(m, "(K)", "(Cl)", 3.6));
                ASSERT_TRUE(SetBondTypeThreshold(m, "(Na)", "(Br)", 3.0));
                ASSERT_TRUE(SetBondTypeThreshold(m, "(K)", "(Br)", 3.45));
                accepts = [](const TAtoms&, const TAtoms& cat, const TAtoms& an, double d) {
                    const bool k = cat.AtomSymbol == "(K)", br = an.AtomSymbol == "(Br)";
                    return d <= (k ? (br ? 3.45 : 3.6) : (br ? 3.0 : 3.3)) + 0.00005;
                };
                break;
            case Option::NearestLimit:
                m.NearestLimit = true;
                m.MaxR = 4.5;
                accepts = [&m](const TAtoms& centre, const TAtoms&, const TAtoms&, double d) {
                    return d <= centre.Nearest && d <= m.MaxR && d > 1;
                };
                break;
        }
        RecordingSink sink;
        ASSERT_TRUE(GetDistances(m, sink)) << (sink.messages.empty() ? "" : sink.messages.back());

        const CellMetric metric = CellMetricOf(m);
        for (int ca : {1, 2}) {
            const Records& side = m.Side(ca);
            const Records& opp = m.Other(ca);
            const int candidates = ca == 1 ? m.TotAALength : m.TotACLength;
            for (int w = 1; w <= m.Length(ca); ++w) {
                const TAtoms& r = side[static_cast<std::size_t>(w)];
                SCOPED_TRACE(r.Atomlabel);
                if (option == Option::NearestLimit) {
                    // The nearest atom of the centre's kind farther than 1 Å: cations over all
                    // cations, anions over the asymmetric-unit anions.
                    const int others = ca == 1 ? m.TotACLength : m.AAlength;
                    double nearest = 999;
                    for (int j = 1; j <= others; ++j)
                        for (int tx = -3; tx <= 3; ++tx)
                            for (int ty = -3; ty <= 3; ++ty)
                                for (int tz = -3; tz <= 3; ++tz) {
                                    const TAtoms& o = side[static_cast<std::size_t>(j)];
                                    const double d = CalcDistance(metric, {r.X, r.Y, r.Z}, {o.X + tx, o.Y + ty, o.Z + tz});
                                    if (d > 1 && d < nearest) nearest = d;
                                }
                    EXPECT_EQ(r.Nearest, nearest);
                }
                if (r.AtomSymbol == "(H)") continue;  // keeps its two nearest, tested elsewhere
                int n = 0;
                for (int j = 1; j <= candidates; ++j)
                    for (int tx = -3; tx <= 3; ++tx)
                        for (int ty = -3; ty <= 3; ++ty)
                            for (int tz = -3; tz <= 3; ++tz) {
                                const TAtoms& o = opp[static_cast<std::size_t>(j)];
                                const double d = CalcDistance(metric, {r.X, r.Y, r.Z}, {o.X + tx, o.Y + ty, o.Z + tz});
                                if (!(ca == 1 ? accepts(r, r, o, d) : accepts(r, o, r, d))) continue;
                                ++n;
                                ASSERT_LE(n, r.Coor);
                                EXPECT_EQ(r.BondingAtoms[n], o.Atomlabel);
                                EXPECT_EQ(r.BondSymTrans[n], "(" + std::to_string(tx) + "," + std::to_string(ty) + "," +
                                                                 std::to_string(tz) + ")");
                                EXPECT_EQ(r.Dist[n], d);
                            }
                EXPECT_EQ(r.Coor, n);
                EXPECT_GE(n, 2);
            }
        }
    }
}

// The integer key of the duplicate test against the four-decimal text it replaces, on values
// at and next to rounding ties, of both signs, small and large, and not finite.
TEST(CoordKey, SameEqualityAsTheFourDecimalText) {
    std::vector<double> values{0.0, -0.0, 0.00005, -0.00005, 0.00004999999999, 0.00015, 1.23455, -1.23455,
                               0.99995, -0.99995, 2.00005, 9999.99995, 1e-300, -1e-320, 0.5, 1.5,
                               123456.78905, 999999999.99995, 1e9, 2.5e12, 1.0000000000001e14, 9.2e14,
                               1e15, 3e17, 1e20, -4.7e22, 1e300,
                               std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity()};
    // Every tie k + 0.5 of the fourth decimal over a few ranges, with its neighbouring doubles.
    for (int k = -30000; k <= 30000; k += 7) values.push_back((k + 0.5) / 10000);
    for (int k = 0; k < 2000; ++k) values.push_back(3 + (k + 0.5) / 10000);
    for (int k = 0; k < 500; ++k) values.push_back(-1 - (k * 13 + 0.5) / 10000);
    // Coordinates as the search forms them: a fraction plus a translation.
    unsigned seed = 4242;
    for (int k = 0; k < 8000; ++k) {
        seed = seed * 1103515245u + 12345u;
        const double f = static_cast<double>(seed % 1000000) / 1000000;
        values.push_back(f + static_cast<int>(seed % 7) - 3);
        values.push_back(std::ldexp(f, static_cast<int>(seed % 80) - 40));
    }
    const std::size_t n = values.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (!std::isfinite(values[i])) continue;
        values.push_back(std::nextafter(values[i], 1e308));
        values.push_back(std::nextafter(values[i], -1e308));
    }
    // The text a key stands for, to compare one by one.
    auto textOf = [](const CoordKey& k) {
        if (!k.text.empty()) return k.text;
        const long long a = k.units < 0 ? -k.units : k.units;
        std::string frac = std::to_string(a % 10000);
        frac.insert(0, 4 - frac.size(), '0');
        return std::string(k.units < 0 ? "-" : "") + std::to_string(a / 10000) + "." + frac;
    };
    for (double v : values) {
        const CoordKey key = MakeCoordKey(v);
        ASSERT_EQ(textOf(key), FourDecimalText(v)) << std::setprecision(17) << v;
    }
    // Equal keys exactly when the texts are equal, also between a fitting and a huge value.
    const double pairs[][2] = {{0.00005, 0.0001}, {-0.00004, 0.0}, {-0.0, 0.0}, {1.23455, 1.2346},
                               {9999999999.99995, 1e10}, {1e20, 1e20 + 1e5}};
    for (const auto& p : pairs)
        EXPECT_EQ(MakeCoordKey(p[0]) == MakeCoordKey(p[1]), FourDecimalText(p[0]) == FourDecimalText(p[1]))
            << p[0] << " " << p[1];
}

}  // namespace
}  // namespace quarzel
