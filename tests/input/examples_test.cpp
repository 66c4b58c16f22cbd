// The bundled examples: each reads without a message and its unit cell holds formula x Z atoms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "input/cif_reader.hpp"
#include "input/site_table.hpp"
#include "input_test_util.hpp"
#include "support/test_support.hpp"

namespace quarzel {
namespace {

struct ExampleCase {
    const char* file;
    std::map<std::string, double> cell;  // atoms per cell: formula x Z of the source paper
    int cations, anions;                  // sites of the asymmetric unit
};

// Formula units Z from the papers: rutile 2, quartz 3, corundum 6, spinel 8, forsterite 4,
// calcite 6, halite 4, fluorite 4, SrTiO3 1, olivine 4, brucite 1, topaz 4.
std::vector<ExampleCase> Examples() {
    return {
        {"rutile.cif", {{"Ti", 2}, {"O", 4}}, 1, 1},
        {"alpha_quartz.cif", {{"Si", 3}, {"O", 6}}, 1, 1},
        {"corundum.cif", {{"Al", 12}, {"O", 18}}, 1, 1},
        {"spinel.cif", {{"Mg", 8}, {"Al", 16}, {"O", 32}}, 2, 1},
        {"forsterite.cif", {{"Mg", 8}, {"Si", 4}, {"O", 16}}, 3, 3},
        {"calcite.cif", {{"Ca", 6}, {"C", 6}, {"O", 18}}, 2, 1},
        {"halite.cif", {{"Na", 4}, {"Cl", 4}}, 1, 1},
        {"fluorite.cif", {{"Ca", 4}, {"F", 8}}, 1, 1},
        {"perovskite_srtio3.cif", {{"Sr", 1}, {"Ti", 1}, {"O", 3}}, 2, 1},
        {"olivine_fe_mg.cif", {{"Fe", 4}, {"Mg", 4}, {"Si", 4}, {"O", 16}}, 3, 3},
        {"brucite.cif", {{"Mg", 1}, {"H", 2}, {"O", 2}}, 2, 1},
        {"topaz.cif", {{"Al", 8}, {"Si", 4}, {"O", 16}, {"F", 8}}, 2, 4},
    };
}

class ExampleFiles : public ::testing::TestWithParam<ExampleCase> {};

TEST_P(ExampleFiles, CellHoldsFormulaTimesZ) {
    const ExampleCase& c = GetParam();
    auto m = test::NewModel();
    RecordingSink sink;
    ASSERT_TRUE(ReadCifFile(*m, test::ExamplePath(c.file), sink)) << (sink.messages.empty() ? "" : sink.messages[0]);
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_EQ(m->AClength, c.cations);
    EXPECT_EQ(m->AAlength, c.anions);

    // From the records (every position of the cell) ...
    std::map<std::string, double> fromRecords = test::CellContents(*m);
    ASSERT_EQ(fromRecords.size(), c.cell.size());
    for (const auto& [el, n] : c.cell) EXPECT_NEAR(fromRecords[el], n, 1e-9) << el;

    // ... and from the multiplicities of the asymmetric unit: multiplicity x occupancy.
    double fromMultiplicity = 0;
    for (int i = 1; i <= m->AClength; ++i) fromMultiplicity += m->AC[i].Multiplicity * m->AC[i].occupancy;
    for (int i = 1; i <= m->AAlength; ++i) fromMultiplicity += m->AA[i].Multiplicity * m->AA[i].occupancy;
    double total = 0;
    for (const auto& [el, n] : c.cell) total += n;
    EXPECT_NEAR(fromMultiplicity, total, 1e-9);

    // A neutral formula: the formal charges of the cell balance.
    EXPECT_GT(m->StrPosCharge, 0);
    EXPECT_NEAR(m->StrPosCharge + m->StrNegCharge, 0, 1e-9);

    // Every position lies in the cell, generated atoms carry "*" and an operator.
    for (int i = 1; i <= m->AClength + m->GACLength; ++i) {
        const TAtoms& r = m->AC[i];
        EXPECT_GE(r.X, 0);
        EXPECT_LT(r.X, 1);
        EXPECT_EQ(r.Atomlabel[0] == '*', i > m->AClength) << r.Atomlabel;
        EXPECT_EQ(r.SymOp == "x,y,z", i <= m->AClength) << r.Atomlabel << " " << r.SymOp;
        EXPECT_GT(r.effcharge, 0);
    }
    for (int i = 1; i <= m->AAlength + m->GAALength; ++i) EXPECT_LT(m->AA[i].effcharge, 0);
    // One row per position, after the header row.
    EXPECT_EQ(m->SiteTable.size(),
              static_cast<std::size_t>(1 + m->AClength + m->AAlength + m->GACLength + m->GAALength));
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleFiles, ::testing::ValuesIn(Examples()),
                         [](const ::testing::TestParamInfo<ExampleCase>& info) {
                             std::string n = info.param.file;
                             return n.substr(0, n.find('.'));
                         });

// Rutile after Baur & Khan (1971): Ti at 2a, O at 4f (x, x, 0) with x = 0.30479.
TEST(ExampleSiteTables, Rutile_RowsAsRead) {
    auto m = test::NewModel();
    NullSink sink;
    ASSERT_TRUE(ReadCifFile(*m, test::ExamplePath("rutile.cif"), sink));
    EXPECT_EQ(m->Title, "rutile");
    EXPECT_EQ(m->a, "4.5937");
    EXPECT_EQ(m->c, "2.9581");
    EXPECT_EQ(m->alpha, "90");
    EXPECT_EQ(m->spacegroup, "P 42/m n m");
    EXPECT_TRUE(m->SymList);
    EXPECT_EQ(m->SymOpArray.size(), 16u);
    EXPECT_EQ(m->SymOpArray[1], "-y+1/2,x+1/2,z+1/2");

    const SiteRow ti = {"1", "Ti1", "1.000.Ti", "4.000", "2", "0.0", "0.0", "0.0", "1.000", "Ti 4 1.000", "", "Ti"};
    const SiteRow o = {"2", "O1", "1.000.O", "-2.000", "4", "0.30479", "0.30479", "0.0", "1.000", "O  -2 1.000", "", "O"};
    ASSERT_EQ(m->SiteTable.size(), 7u);
    EXPECT_EQ(m->SiteTable[1], ti);
    EXPECT_EQ(m->SiteTable[2], o);
    // The other Ti at (1/2, 1/2, 1/2); generated coordinates are the exact images.
    EXPECT_EQ(m->SiteTable[3][kColLabel], "*Ti1");
    EXPECT_EQ(m->SiteTable[3][kColX], "0.5");
    EXPECT_EQ(m->SiteTable[3][kColMultiplicity], "2");

    const TAtoms& t = m->AC[1];
    EXPECT_EQ(t.Atomlabel, "Ti1");
    EXPECT_EQ(t.AtomSymbol, "(Ti)");
    EXPECT_EQ(t.symbol, "1.000.Ti");
    EXPECT_EQ(t.RoString, "Ti 4 1.000");
    EXPECT_DOUBLE_EQ(t.effcharge, 4.0);
    EXPECT_EQ(t.Multiplicity, 2);
    const TAtoms& ox = m->AA[1];
    EXPECT_DOUBLE_EQ(ox.effcharge, -2.0);
    EXPECT_DOUBLE_EQ(ox.X, 0.30479);
    // Cartesian: a along x, so CX = 0.30479 * 4.5937.
    EXPECT_NEAR(ox.CX, 0.30479 * 4.5937, 1e-9);
    EXPECT_NEAR(ox.CZ, 0.0, 1e-9);
    EXPECT_DOUBLE_EQ(m->StrPosCharge, 8.0);
    EXPECT_DOUBLE_EQ(m->StrNegCharge, -8.0);
}

// The mixed octahedral sites of the Fe/Mg olivine: one row each, charges added.
TEST(ExampleSiteTables, OlivineFeMg_MixedSitesMerged) {
    auto m = test::NewModel();
    NullSink sink;
    ASSERT_TRUE(ReadCifFile(*m, test::ExamplePath("olivine_fe_mg.cif"), sink));
    const SiteRow& m1 = m->SiteTable[1];
    EXPECT_EQ(m1[kColLabel], "Fe1-Mg1");
    EXPECT_EQ(m1[kColPopulation], "0.500.Fe:0.500.Mg");
    EXPECT_EQ(m1[kColCharge], "2.000");  // 0.5 x 2 + 0.5 x 2
    EXPECT_EQ(m1[kColOccupancy], "1.000");
    EXPECT_EQ(m1[kColRo], "Fe 2 0.500,Mg 2 0.500");
    EXPECT_EQ(m1[kColSymbol], "Fe-Mg");
    EXPECT_EQ(m->AC[1].AtomSymbol, "(Fe-Mg)");
    EXPECT_EQ(m->AC[2].Atomlabel, "Fe2-Mg2");
    EXPECT_EQ(m->AC[3].Atomlabel, "Si1");
}

// Brucite: hydrogen is a cation H1+ bonded to O.
TEST(ExampleSiteTables, Brucite_HydrogenIsACation) {
    auto m = test::NewModel();
    NullSink sink;
    ASSERT_TRUE(ReadCifFile(*m, test::ExamplePath("brucite.cif"), sink));
    ASSERT_EQ(m->AClength, 2);
    EXPECT_EQ(m->AC[2].AtomSymbol, "(H)");
    EXPECT_DOUBLE_EQ(m->AC[2].effcharge, 1.0);
    EXPECT_EQ(m->AC[2].RoString, "H  1 1.000");
}

// SrTiO3 lists O before the cations and takes its charges from the _atom_type table: every
// site is still loaded, cations first.
TEST(ExampleSiteTables, PerovskiteAnionFirst_AllSitesLoaded) {
    auto m = test::NewModel();
    NullSink sink;
    ASSERT_TRUE(ReadCifFile(*m, test::ExamplePath("perovskite_srtio3.cif"), sink));
    ASSERT_EQ(m->AClength, 2);
    ASSERT_EQ(m->AAlength, 1);
    EXPECT_EQ(m->AC[1].Atomlabel, "Sr1");
    EXPECT_EQ(m->AC[2].Atomlabel, "Ti1");
    EXPECT_EQ(m->AA[1].Atomlabel, "O1");
    EXPECT_DOUBLE_EQ(m->AC[2].effcharge, 4.0);
    EXPECT_DOUBLE_EQ(m->AA[1].effcharge, -2.0);
    EXPECT_EQ(m->SiteTable[1][kColLabel], "Sr1");
    EXPECT_EQ(m->SiteTable[3][kColLabel], "O1");
    EXPECT_EQ(m->AA[1].Multiplicity, 3);
}

// Calcite takes its charges from the _atom_type table: with its site rows in reverse order
// (O first) the same cell is read, cations still first.
TEST(ExampleSiteTables, Calcite_SiteOrderDoesNotChangeTheCell) {
    const std::vector<std::string> lines = SplitLines(test::ReadFile(test::ExamplePath("calcite.cif")));
    std::vector<std::string> reversed = lines;
    // The site rows are the last lines of the file.
    auto first = std::find(reversed.begin(), reversed.end(), "_atom_site_occupancy") + 1;
    std::reverse(first, reversed.end());
    auto a = test::NewModel();
    auto b = test::NewModel();
    NullSink sink;
    ASSERT_TRUE(ReadCifLines(*a, lines, "calcite.cif", sink));
    ASSERT_TRUE(ReadCifLines(*b, reversed, "calcite.cif", sink));
    EXPECT_EQ(test::CellContents(*a), test::CellContents(*b));
    EXPECT_EQ(b->AClength, 2);
    EXPECT_EQ(b->AAlength, 1);
    EXPECT_EQ(b->AC[1].Atomlabel, "C1");  // reader order within the cations
    EXPECT_EQ(b->AC[2].Atomlabel, "Ca1");
    EXPECT_EQ(b->AA[1].Multiplicity, 18);
}

}  // namespace
}  // namespace quarzel
