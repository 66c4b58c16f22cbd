// The CIF reader's handling of cell, space group, operators, coordinates, charges and row order.
#include <gtest/gtest.h>

#include "input/cif_reader.hpp"
#include "input/site_table.hpp"
#include "input_test_util.hpp"
#include "support/test_support.hpp"

namespace quarzel {
namespace {

using test::kSiteHeader;
using test::NewModel;
using test::P1Cif;

// Exercises successful CIF reads: cell values with uncertainties or unknowns, space-group
// spellings, operator loops, coordinate reduction, row ordering, merging of mixed sites, what
// opening resets or keeps, record sizing, the memory limit, titles, output paths and the displayed
// site table. Most tests build text with P1Cif, edit one line and read it through ReadOk. ReadOk
// reads into a fresh model with a RecordingSink, reports the last message if the read fails, and
// returns the model either way because it uses EXPECT rather than ASSERT. The rutile, spinel and
// halite tests read the example files instead.
std::unique_ptr<Model> ReadOk(const std::string& text, const std::string& path = "/tmp/test.cif") {
    auto m = NewModel();
    RecordingSink sink;
    EXPECT_TRUE(ReadCifText(*m, text, path, sink)) << (sink.messages.empty() ? "" : sink.messages.back());
    return m;
}

TEST(CifCell, UncertaintyFinalPointAndUnknownAngles) {
    std::string t = P1Cif(kSiteHeader + "Na1 Na+ 0.0 0.0 0.0 1.0\nCl1 Cl- 0.5 0.5 0.5 1.0\n");
    // The 18 is the length of "_cell_length_a 5.0". The uncertainty "(3)" and the trailing point
    // are dropped, leaving "5.4307" as text and 5.4307 in va.
    t.replace(t.find("_cell_length_a 5.0"), 18, "_cell_length_a 5.4307(3).");
    t.replace(t.find("_cell_length_b 5.0"), 18, "_cell_length_b 6.");
    // The 20 and 21 cover the alpha line and the gamma line with its newline. Both an unknown
    // angle ("?") and an absent one become "90".
    t.replace(t.find("_cell_angle_alpha 90"), 20, "_cell_angle_alpha ?");
    t.replace(t.find("_cell_angle_gamma 90\n"), 21, "");  // no gamma at all
    auto m = ReadOk(t);
    EXPECT_EQ(m->a, "5.4307");
    EXPECT_EQ(m->b, "6");
    EXPECT_EQ(m->alpha, "90");
    EXPECT_EQ(m->gamma, "90");
    EXPECT_DOUBLE_EQ(m->va, 5.4307);
}

struct SpaceGroupCase {
    std::string line;
    std::string expected;
};

TEST(CifSpaceGroup, QuotedTypographicAndPlainForms) {
    const SpaceGroupCase cases[] = {
        {"_symmetry_space_group_name_H-M 'P 1'", "P 1"},
        {"_symmetry_space_group_name_H-M 'P 1'   ", "P 1"},
        {"_space_group_name_H-M_alt \xE2\x80\x99P 1\xE2\x80\x99", "P 1"},
        {"_symmetry_space_group_name_H-M P1", "P1"},
    };
    // Each spelling replaces the original line. Trailing spaces are trimmed, straight quotes and
    // the non-ASCII quote bytes are stripped, and an unquoted name is kept as written.
    for (const SpaceGroupCase& c : cases) {
        std::string t = P1Cif(kSiteHeader + "Na1 Na+ 0.0 0.0 0.0 1.0\n");
        const std::string original = "_symmetry_space_group_name_H-M 'P 1'";
        t.replace(t.find(original), original.size(), c.line);
        auto m = ReadOk(t);
        EXPECT_EQ(m->spacegroup, c.expected) << c.line;
        // The file has no operator loop, so SymList stays false, no positions are generated, and
        // multiplicity is left at 0 with a blank column.
        EXPECT_FALSE(m->SymList);
        EXPECT_EQ(m->GACLength + m->GAALength, 0);
        EXPECT_EQ(m->AC[1].Multiplicity, 0);  // no operators: no multiplicity computed
        EXPECT_EQ(m->SiteTable[1][kColMultiplicity], "");
    }
}

// A cell with the operators of P 2/m in the given loop form.
std::string P2mWith(const std::string& operatorLoop) {
    // The operator loop is placed ahead of the site loop. The 5 in the next line is the length of
    // 'P 1' with its quotes.
    std::string t = P1Cif(operatorLoop + kSiteHeader + "Na1 Na+ 0.1 0.2 0.3 1.0\n");
    t.replace(t.find("'P 1'"), 5, "'P 2/m'");
    return t;
}

TEST(CifOperators, NumberedQuotedUnnumberedAndTypographicGiveTheSameList) {
    // Every loop form must come out as this list: ids dropped, quotes stripped and spaces removed.
    const std::vector<std::string> expected = {"x,y,z", "-x,y,-z", "-x,-y,-z", "x,-y,z"};
    // The forms are: numbered with quoted operators; numbered, unquoted, under the older tags;
    // unnumbered with blank lines inside; non-ASCII quotes; and quoted with a tab, a CRLF ending
    // and trailing spaces.
    const std::string loops[] = {
        "loop_\n_space_group_symop_id\n_space_group_symop_operation_xyz\n"
        "1 'x, y, z'\n2 '-x, y, -z'\n3 '-x, -y, -z'\n4 'x, -y, z'\n\n",
        "loop_\n_symmetry_equiv_pos_site_id\n_symmetry_equiv_pos_as_xyz\n"
        "1 x,y,z\n2 -x,y,-z\n3 -x,-y,-z\n4 x,-y,z\n",
        "loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n-x, y, -z\n\n-x,-y,-z\nx,-y,z\n\n",
        "loop_\n_space_group_symop_operation_xyz\n\xE2\x80\x99x, y, z\xE2\x80\x99\n"
        "\xE2\x80\x99-x, y, -z\xE2\x80\x99\n\xE2\x80\x99-x, -y, -z\xE2\x80\x99\n\xE2\x80\x99x, -y, z\xE2\x80\x99\n",
        "loop_\n_symmetry_equiv_pos_as_xyz\n'x,y,z'\n'-x,y,-z'\n\t'-x,-y,-z'\r\n'x,-y,z'  \n\n",
    };
    for (const std::string& loop : loops) {
        auto m = ReadOk(P2mWith(loop));
        EXPECT_EQ(m->SymOpArray, expected) << loop;
        EXPECT_TRUE(m->SymList);
        // (0.1, 0.2, 0.3) is a general position of P 2/m: four positions.
        EXPECT_EQ(m->AC[1].Multiplicity, 4) << loop;
        // Four positions minus the site itself leaves 3 generated cation records.
        EXPECT_EQ(m->GACLength, 3);
    }
}

TEST(CifCoordinates, ReducedIntoTheCellWithTheFileDecimals) {
    // Each coordinate is shifted by whole cells into [0, 1): -0.25 gives 0.75, 1.25 gives 0.25,
    // 1.0 gives 0.0, and -12.3 + 13 gives 0.7. The text keeps the file's decimals, and the
    // uncertainty "(2)" is dropped.
    auto m = ReadOk(P1Cif(kSiteHeader +
                          "Na1 Na+ -0.25 1.25 1.0 1.0\n"
                          "Na2 Na+ -12.3 0.123456789 0.5(2) 1.0\n"));
    EXPECT_EQ(m->SiteTable[1][kColX], "0.75");
    EXPECT_EQ(m->SiteTable[1][kColY], "0.25");
    EXPECT_EQ(m->SiteTable[1][kColZ], "0.0");
    EXPECT_EQ(m->SiteTable[2][kColX], "0.7");
    EXPECT_EQ(m->SiteTable[2][kColY], "0.123456789");  // more than seven decimals kept
    EXPECT_EQ(m->SiteTable[2][kColZ], "0.5");
    EXPECT_DOUBLE_EQ(m->AC[2].X, 0.7);
}

TEST(CifRows, RowWithoutPointEndsTheList) {
    // The Cl1 row's values have no decimal point, so reading stops there. Cl2 is never read,
    // leaving only Na1.
    auto m = ReadOk(P1Cif(kSiteHeader + "Na1 Na+ 0.0 0.0 0.0 1.0\nCl1 Cl- 0 0 0 1\nCl2 Cl- 0.5 0.5 0.5 1.0\n"));
    EXPECT_EQ(m->AClength, 1);
    EXPECT_EQ(m->AAlength, 0);
}

TEST(CifRows, RowsWithPlusComeFirst) {
    // O1 comes first in the file, but the row whose type symbol contains '+' is moved to row 1.
    auto m = ReadOk(P1Cif(kSiteHeader + "O1 O2- 0.5 0.5 0.5 1.0\nFe1 Fe3+ 0.0 0.0 0.0 1.0\n"));
    EXPECT_EQ(m->SiteTable[1][kColLabel], "Fe1");
    EXPECT_EQ(m->SiteTable[2][kColLabel], "O1");
}

// Charges from an _atom_type table, anions listed first: the loaders still get every site.
TEST(CifRows, AnionsListedFirstStillLoadEverySite) {
    const std::string text = P1Cif(
        "loop_\n_atom_type_symbol\n_atom_type_oxidation_number\nNa 1\nCl -1\n\n" + kSiteHeader +
        "Cl1 Cl 0.5 0.5 0.5 1.0\nCl2 Cl 0.0 0.5 0.5 1.0\nNa1 Na 0.0 0.0 0.0 1.0\nNa2 Na 0.5 0.0 0.0 1.0\n");
    auto m = ReadOk(text);
    ASSERT_EQ(m->AClength, 2);
    ASSERT_EQ(m->AAlength, 2);
    EXPECT_EQ(m->AC[1].Atomlabel, "Na1");
    EXPECT_EQ(m->AC[2].Atomlabel, "Na2");
    EXPECT_EQ(m->AA[1].Atomlabel, "Cl1");
    EXPECT_EQ(m->AA[2].Atomlabel, "Cl2");
    EXPECT_DOUBLE_EQ(m->AA[2].effcharge, -1.0);
    // The Ro string is symbol, charge and occupancy with three decimals.
    EXPECT_EQ(m->AA[2].RoString, "Cl -1 1.000");
    // The No column follows the reordered table, so the fourth row is numbered 4.
    EXPECT_EQ(m->SiteTable[4][kColNo], "4");
}

// Fe3+ and Mg2+ sharing a site at half occupancy each: one site of charge 1.5 + 1.0.
TEST(CifRows, MixedSiteMergedWithChargesAdded) {
    // Fe1 and Mg1 share coordinates, so they become one site. The charge is 3 × 0.5 + 2 × 0.5 =
    // 2.5, and the occupancy is 0.5 + 0.5 = 1.0.
    auto m = ReadOk(P1Cif(kSiteHeader +
                          "Fe1 Fe3+ 0.1 0.2 0.3 0.5\nO1 O2- 0.6 0.6 0.6 1.0\nMg1 Mg2+ 0.1 0.2 0.3 0.5\n"));
    ASSERT_EQ(m->AClength, 1);
    const SiteRow& r = m->SiteTable[1];
    EXPECT_EQ(r[kColLabel], "Fe1-Mg1");
    EXPECT_EQ(r[kColPopulation], "0.500.Fe:0.500.Mg");
    EXPECT_EQ(r[kColOccupancy], "1.000");
    EXPECT_EQ(r[kColCharge], "2.500");
    EXPECT_EQ(r[kColRo], "Fe 3 0.500,Mg 2 0.500");
    EXPECT_EQ(m->AC[1].AtomSymbol, "(Fe-Mg)");
    EXPECT_DOUBLE_EQ(m->AC[1].effcharge, 2.5);
    EXPECT_DOUBLE_EQ(m->AC[1].occupancy, 1.0);
    // SiteTable is used from index 1, so a size of 3 means two sites: the merged Fe1-Mg1 and O1.
    EXPECT_EQ(m->SiteTable.size(), 3u);
}

TEST(CifOpening, SettingsResetOrKept) {
    auto m = NewModel();
    // Every value here differs from what opening sets, so each check below shows whether that
    // field is reset or kept.
    m->MaxR = 3.0;
    m->MaxH = 1.0;
    m->ThresOption = 2;
    m->ExZeroW = true;
    m->NearestLimit = true;
    m->ShowCations = false;
    m->GotMaxLengths = true;
    m->IsHydrogen = true;
    m->Calculated = true;
    m->ChardiIT = true;
    m->NonIt = true;
    m->EndItOption = 0;
    m->Threshold = 0.01;
    m->MinDih = 160;
    m->BondTypesNr = 1;
    m->MaxBondLengths[1] = {"", "(Ti)", "(O)", "2.1"};
    NullSink sink;
    ASSERT_TRUE(ReadCifFile(*m, test::ExamplePath("rutile.cif"), sink));
    // Opening resets the distance limits, threshold option, display flags and calculation state,
    // and marks the model Loaded.
    EXPECT_DOUBLE_EQ(m->MaxR, 4.0);
    EXPECT_DOUBLE_EQ(m->MaxH, 2.0);
    EXPECT_EQ(m->ThresOption, 0);
    EXPECT_FALSE(m->ExZeroW);
    EXPECT_FALSE(m->NearestLimit);
    EXPECT_TRUE(m->ShowCations);
    EXPECT_FALSE(m->GotMaxLengths);
    EXPECT_FALSE(m->IsHydrogen);
    EXPECT_FALSE(m->Calculated);
    EXPECT_TRUE(m->Loaded);
    // The iteration options, threshold, dihedral minimum and bond-length table survive the open.
    EXPECT_TRUE(m->ChardiIT);
    EXPECT_TRUE(m->NonIt);
    EXPECT_EQ(m->EndItOption, 0);
    EXPECT_DOUBLE_EQ(m->Threshold, 0.01);
    EXPECT_DOUBLE_EQ(m->MinDih, 160);
    EXPECT_EQ(m->BondTypesNr, 1);
    EXPECT_EQ(m->MaxBondLengths[1][3], "2.1");
    // OutPath is the file's folder with a trailing slash.
    EXPECT_EQ(m->OutPath, test::SourceDir() + "/examples/");
    EXPECT_EQ(m->SourcePath, test::ExamplePath("rutile.cif"));
}

// A smaller structure after a larger one: the new counts rule, the old generated rows are gone.
TEST(CifOpening, SecondFileReplacesTheFirst) {
    auto m = NewModel();
    NullSink sink;
    ASSERT_TRUE(ReadCifFile(*m, test::ExamplePath("spinel.cif"), sink));
    ASSERT_TRUE(ReadCifFile(*m, test::ExamplePath("halite.cif"), sink));
    EXPECT_EQ(m->Title, "halite");
    EXPECT_EQ(m->AClength, 1);
    // Halite generates 3 Na and 3 Cl. With Na1, Cl1 and index 0, that gives 1 + 1 + 3 + 3 + 1 = 9
    // table rows.
    EXPECT_EQ(m->GACLength, 3);
    EXPECT_EQ(m->SiteTable.size(), 9u);
    EXPECT_EQ(m->AC[1].Atomlabel, "Na1");
    EXPECT_EQ(m->AA[1].Atomlabel, "Cl1");
    EXPECT_EQ(test::CellContents(*m).size(), 2u);
}

TEST(CifOpening, RecordsSizedToTheStructure) {
    // 1500 sites: beyond the former fixed capacity of 1000 records per kind.
    std::string rows;
    for (int i = 0; i < 1500; ++i)
        rows += "Na" + std::to_string(i) + " Na+ 0." + std::to_string(1000 + i) + " 0.0 0.0 1.0\n";
    auto m = NewModel();
    RecordingSink sink;
    ASSERT_TRUE(ReadCifText(*m, P1Cif(kSiteHeader + rows), "big.cif", sink));
    EXPECT_EQ(m->AClength, 1500);
    // In P1 nothing is generated, so the record count equals the site count.
    EXPECT_EQ(m->AC.count(), 1500);
    EXPECT_EQ(m->AC[1500].Atomlabel, "Na1499");
    // A smaller structure read next gets records of its own size, not the leftovers.
    ASSERT_TRUE(ReadCifFile(*m, test::ExamplePath("rutile.cif"), sink));
    // After reading rutile, the records hold exactly the asymmetric and generated sites of the new
    // file.
    EXPECT_EQ(m->AC.count(), m->AClength + m->GACLength);
    EXPECT_EQ(m->AA.count(), m->AAlength + m->GAALength);
}

TEST(CifOpening, MemoryBoundRefusedUpFront) {
    // An empty string means the requested number of positions is allowed.
    EXPECT_EQ(MemoryCheck(1000, 1000), "");
    EXPECT_GT(MaxAtomRecords(), 20000);  // the 10,000 + 10,000 cells of the benchmarks fit
    // MaxAtomRecords is the largest total that fits. Half for each kind passes, but over + 1 is
    // refused with a message naming the limit and both counts.
    const long long over = MaxAtomRecords();
    EXPECT_EQ(MemoryCheck(over / 2, over / 2), "");
    const std::string msg = MemoryCheck(over, 1);
    EXPECT_NE(msg.find("MB of memory, more than the 2048 MB Quarzel allows"), std::string::npos) << msg;
    EXPECT_NE(msg.find(std::to_string(over) + " cation and 1 anion positions"), std::string::npos) << msg;
    // The byte estimate crosses kMaxModelBytes exactly between over and over + 1 records.
    EXPECT_LE(EstimatedRecordBytes(over, 0), kMaxModelBytes);
    EXPECT_GT(EstimatedRecordBytes(over + 1, 0), kMaxModelBytes);
}

TEST(CifText, TitleOutPathAndLineEnds) {
    // The directory is removed for both separators, and ".cif" is removed in any letter case even
    // mid-name, so "quartz.cif.bak" gives "quartz.bak".
    EXPECT_EQ(CifTitle("/data/cif/rutile.cif"), "rutile");
    EXPECT_EQ(CifTitle("C:\\data\\quartz.cif.bak"), "quartz.bak");
    EXPECT_EQ(CifTitle("plain"), "plain");
    // The extension in any letter case (not "MATL.CIF.cif" in the report header).
    EXPECT_EQ(CifTitle("/data/MATL.CIF"), "MATL");
    EXPECT_EQ(CifTitle("/data/Quartz.Cif"), "Quartz");
    // The three leading bytes are dropped. CRLF, CR and LF each end a line, and an empty line is
    // kept.
    const std::vector<std::string> lines = SplitLines("\xEF\xBB\xBF" "a\r\nb\rc\n\nd");
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "", "d"}));

    // A path containing a space still gives the bare title and the folder with a trailing slash.
    auto m = ReadOk(P1Cif(kSiteHeader + "Na1 Na+ 0.0 0.0 0.0 1.0\n"), "/data/set one/NaCl.cif");
    EXPECT_EQ(m->Title, "NaCl");
    EXPECT_EQ(m->OutPath, "/data/set one/");
}

TEST(ShownSiteTable, Rutile_ColumnsAlignedAsShown) {
    auto m = NewModel();
    NullSink sink;
    ASSERT_TRUE(ReadCifFile(*m, test::ExamplePath("rutile.cif"), sink));
    const std::vector<ShownSiteRow> shown = ShownSiteTable(*m);
    // Six rows: Ti1 and O1, then the generated Ti and three generated O, whose labels start with
    // '*'.
    ASSERT_EQ(shown.size(), 6u);
    // Fields are right-aligned to fixed widths. Coordinates have five decimals, charge and
    // occupancy three.
    const ShownSiteRow o = {"2", "O1", "1.000.O", "  -2.000", "    4", "  0.30479", "  0.30479", "  0.00000", "  1.000"};
    EXPECT_EQ(shown[1], o);
    EXPECT_EQ(shown[2][1], "*Ti1");
    EXPECT_EQ(shown[2][5], "  0.50000");  // generated rows shown with the records' decimals

    const std::vector<std::string> lines = ShownSiteTableLines(*m);
    // One header line above the six rows. It includes an Occupancy column but no Ro column.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0].substr(0, 14), "No.  Label  Si");
    EXPECT_NE(lines[0].find("Occupancy"), std::string::npos);
    EXPECT_EQ(lines[0].find("Ro"), std::string::npos);
}

}  // namespace
}  // namespace quarzel
