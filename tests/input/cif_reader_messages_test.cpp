// The CIF reader's messages: each broken input stops (or warns) with its exact text and leaves
// the previously opened structure untouched.
#include <gtest/gtest.h>

#include "input/cif_reader.hpp"
#include "input_test_util.hpp"
#include "support/test_support.hpp"

namespace quarzel {
namespace {

using test::kSiteHeader;
using test::NewModel;
using test::P1Cif;

// Checks that ReadCifText rejects each malformed CIF with an exact final message and leaves a
// model that already holds rutile exactly as it was. StopCases builds most broken texts by editing
// P1Cif output: WithCell swaps one cell line, and small lambdas rename the space group or
// re-encode the whole text. The parameterized test opens rutile from the examples, changes MaxR,
// copies the site table, operators and source path, feeds the broken text, then compares every
// copy and count. Two plain tests cover the one warning that still lets a read succeed, and an
// unreadable path. kGoodRows holds the valid Na and Cl rows that most cases start from.
const std::string kGoodRows = "Na1 Na+ 0.0 0.0 0.0 1.0\nCl1 Cl- 0.5 0.5 0.5 1.0\n";

// One stop case. The name becomes the test-name suffix through the generator at the instantiation,
// so every name must be unique and contain only letters, digits or underscores.
struct MessageCase {
    const char* name;
    std::string text;
    std::string message;
};

// Starts from a valid P1 file with both good rows and overwrites the first occurrence of replaced
// with cellLine. An empty cellLine leaves only the line end, as in CellLengthMissing. If replaced
// does not occur, find returns npos and std::string::replace throws std::out_of_range.
std::string WithCell(const std::string& cellLine, const std::string& replaced) {
    std::string t = P1Cif(kSiteHeader + kGoodRows);
    t.replace(t.find(replaced), replaced.size(), cellLine);
    return t;
}

// Header of an _atom_type loop with symbol and oxidation-number columns. The rows appended after
// it give per-element charges to sites whose type symbol carries no sign, such as Na rather than
// Na+.
const std::string kAtomTypeLoop = "loop_\n_atom_type_symbol\n_atom_type_oxidation_number\n";

// Every case must make the read fail. The groups are: cell values, unknown symbols, missing
// charges, missing columns, bad coordinates and occupancies, symmetry, no sites, numeric ranges,
// repeated labels and text encodings.
std::vector<MessageCase> StopCases() {
    return {
        {"CellLengthUnknown", WithCell("_cell_length_b ?", "_cell_length_b 5.0"), "Invalid unit-cell parameters."},
        {"CellAngleText", WithCell("_cell_angle_beta abc", "_cell_angle_beta 90"), "Invalid unit-cell parameters."},
        {"CellLengthZero", WithCell("_cell_length_c 0.0", "_cell_length_c 5.0"), "Invalid unit-cell parameters."},
        {"CellLengthMissing", WithCell("", "_cell_length_a 5.0"), "Invalid unit-cell parameters."},
        {"SiteSymbolUnknown", P1Cif(kSiteHeader + "Xx1 Xx3+ 0.0 0.0 0.0 1.0\n"), "Xx is not a valid chemical symbol."},
        {"SiteSymbolLowerCase", P1Cif(kSiteHeader + "na1 na+ 0.0 0.0 0.0 1.0\n"), "na is not a valid chemical symbol."},
        {"TypeLoopSymbolUnknown",
         P1Cif(kAtomTypeLoop + "Na 1\nQq 3\n\n" + kSiteHeader + "Na1 Na 0.0 0.0 0.0 1.0\n"),
         "Qq is not a valid chemical symbol."},
        {"TypeLoopChargeGarbled",
         P1Cif(kAtomTypeLoop + "Na 1\nCl 1.2.3\n\n" + kSiteHeader + "Na1 Na 0.0 0.0 0.0 1.0\n"),
         "Error reading charges."},
        {"TypeSymbolWithoutCharge", P1Cif(kSiteHeader + "Fe1 Fe 0.0 0.0 0.0 1.0\n"), "Error reading charges."},
        {"OxidationNumberUnknown",
         P1Cif("loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_oxidation_number\n"
               "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_occupancy\n"
               "Fe1 Fe ? 0.0 0.0 0.0 1.0\n"),
         "Error reading charges."},
        // The type table has no line for Cl: the site has no charge at all.
        {"TypeLoopWithoutSiteType",
         P1Cif(kAtomTypeLoop + "Na 1\n\n" + kSiteHeader + "Na1 Na 0.0 0.0 0.0 1.0\nCl1 Cl 0.5 0.5 0.5 1.0\n"),
         "Error reading charges."},
        // Neither a type symbol nor an oxidation number: the label's digit is no charge.
        {"NoChargeColumnAtAll",
         P1Cif("loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
               "_atom_site_occupancy\nNa1 0.0 0.0 0.0 1.0\n"),
         "Error reading charges."},
        {"NoLabelTag",
         P1Cif("loop_\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
               "_atom_site_occupancy\nNa+ 0.0 0.0 0.0 1.0\n"),
         "Missing atom label in the _atom_site section."},
        {"NoZTag",
         P1Cif("loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
               "_atom_site_occupancy\nNa1 Na+ 0.0 0.0 1.0\n"),
         "Missing atom coordinate in the _atom_site section."},
        {"CoordinateUnknown", P1Cif(kSiteHeader + "Na1 Na+ 0.0 ? 0.0 1.0\n"), "Error reading atom coordinates - Na1"},
        {"CoordinateNotANumber", P1Cif(kSiteHeader + "Na1 Na+ 0.0 0.0 0,5 1.0\nCl1 Cl- 0.5 0.5 0.5 1.0\n"),
         "Error reading atom coordinates - Na1"},
        {"NoOccupancyTag",
         P1Cif("loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
               "_atom_site_fract_z\nNa1 Na+ 0.0 0.0 0.0\n"),
         "Error reading occupancies."},
        // A row cut short: its missing values are not taken from its last column.
        {"RowWithoutOccupancy", P1Cif(kSiteHeader + "Na1 Na+ 0.0 0.0 0.5\n"), "Error reading occupancies."},
        {"RowWithoutZ", P1Cif(kSiteHeader + "Na1 Na+ 0.0 0.5\n"), "Error reading atom coordinates - Na1"},
        {"OccupancyUnknown", P1Cif(kSiteHeader + "Na1 Na+ 0.0 0.0 0.0 ?\n"), "Error reading occupancies."},
        {"NoOperatorsOutsideP1",
         [] {
             // The group is renamed away from P 1 and no operator loop is added, so the reader has
             // no operators for a group that needs them.
             std::string t = P1Cif(kSiteHeader + kGoodRows);
             // The 5 is the length of 'P 1' with its two quotes.
             t.replace(t.find("'P 1'"), 5, "'P 21/c'");
             return t;
         }(),
         "No symmetry operators found."},
        {"NoAtomSiteLoop",
         "data_x\n_cell_length_a 5.0\n_cell_length_b 5.0\n_cell_length_c 5.0\n", "Missing _atom_site section in the file."},
        {"EmptyFile", "", "Missing _atom_site section in the file."},
        {"HeaderWithoutRows", P1Cif(kSiteHeader + "\n"), "No atom sites found in the _atom_site section."},
        // Values that gave NaN or infinite results reported as success.
        {"CellLengthTiny", WithCell("_cell_length_a 1e-300", "_cell_length_a 5.0"), "Invalid unit-cell parameters."},
        {"CellLengthHuge", WithCell("_cell_length_b 1e300", "_cell_length_b 5.0"), "Invalid unit-cell parameters."},
        {"CellAngleNegative", WithCell("_cell_angle_gamma -90", "_cell_angle_gamma 90"), "Invalid unit-cell parameters."},
        {"CellAngleBeyondTurn", WithCell("_cell_angle_gamma 450", "_cell_angle_gamma 90"), "Invalid unit-cell parameters."},
        {"OccupancyHuge", P1Cif(kSiteHeader + "Na1 Na+ 0.0 0.0 0.0 1e300\nCl1 Cl- 0.5 0.5 0.5 1.0\n"),
         "Error reading occupancies."},
        {"OccupancyNegative", P1Cif(kSiteHeader + "Na1 Na+ 0.0 0.0 0.0 -0.5\nCl1 Cl- 0.5 0.5 0.5 1.0\n"),
         "Error reading occupancies."},
        // Two sites of one label were counted as one site with the wrong multiplicity.
        {"LabelTwice", P1Cif(kSiteHeader + "Na1 Na+ 0.0 0.0 0.0 1.0\nCl1 Cl- 0.5 0.5 0.5 1.0\nCl1 Cl- 0.25 0.25 0.25 1.0\n"),
         "Two atom sites have the label Cl1; each site needs a label of its own."},
        // UTF-16 used to end in "Missing _atom_site section".
        {"Utf16LittleEndianWithMark", [] {
             // The two leading bytes come first, then each character is followed by a zero byte.
             std::string t = "\xFF\xFE";
             for (char ch : P1Cif(kSiteHeader + kGoodRows)) t += std::string{ch, '\0'};
             return t;
         }(), "The file is encoded in UTF-16, which is not supported; save it as UTF-8."},
        {"Utf16BigEndianWithoutMark", [] {
             // No leading bytes. Each character is preceded by a zero byte instead.
             std::string t;
             for (char ch : P1Cif(kSiteHeader + kGoodRows)) t += std::string{'\0', ch};
             return t;
         }(), "The file is encoded in UTF-16, which is not supported; save it as UTF-8."},
        {"Utf32", std::string("\xFF\xFE\0\0d\0\0\0", 8), "The file is encoded in UTF-32, which is not supported; save it as UTF-8."},
    };
}

class ReaderStops : public ::testing::TestWithParam<MessageCase> {};

TEST_P(ReaderStops, ShowsItsMessageAndKeepsThePreviousStructure) {
    const MessageCase& c = GetParam();
    auto m = NewModel();
    NullSink quiet;
    // ASSERT stops the case if the example cannot be read, so the later comparisons never run on
    // an empty model.
    ASSERT_TRUE(ReadCifFile(*m, test::ExamplePath("rutile.cif"), quiet));
    // A successful open resets MaxR to 4.0. This value therefore shows that a failed read also
    // leaves user settings alone.
    m->MaxR = 3.1;  // a setting changed by the user after opening
    // These copies are taken before the broken read and compared after it.
    const std::vector<SiteRow> siteTable = m->SiteTable;
    const std::vector<std::string> operators = m->SymOpArray;
    const std::string sourcePath = m->SourcePath;

    RecordingSink sink;
    // The path differs from rutile's, so an unchanged SourcePath and a Title of "rutile" show that
    // nothing from this path was stored.
    EXPECT_FALSE(ReadCifText(*m, c.text, "/data/broken.cif", sink));
    // ASSERT keeps back() from being called on an empty vector.
    ASSERT_FALSE(sink.messages.empty());
    // The stop message is checked as the last one, since a warning may come before it.
    EXPECT_EQ(sink.messages.back(), c.message);
    // Only the missing type-symbol column warns before the stop.
    EXPECT_LE(sink.messages.size(), 2u);

    // Nothing of the failed file reached the model.
    EXPECT_TRUE(m->Loaded);
    EXPECT_EQ(m->Title, "rutile");
    EXPECT_EQ(m->SourcePath, sourcePath);
    // Rutile: Ti and O in the asymmetric unit, 1 Ti and 3 O generated.
    EXPECT_EQ(m->AClength, 1);
    EXPECT_EQ(m->AAlength, 1);
    EXPECT_EQ(m->GACLength, 1);
    EXPECT_EQ(m->GAALength, 3);
    EXPECT_EQ(m->SiteTable, siteTable);
    EXPECT_EQ(m->SymOpArray, operators);
    // The cell length is kept as the file's text, not as a reformatted number.
    EXPECT_EQ(m->a, "4.5937");
    EXPECT_EQ(m->spacegroup, "P 42/m n m");
    // AC and AA are indexed from 1. Symbols are stored in parentheses.
    EXPECT_EQ(m->AC[1].Atomlabel, "Ti1");
    EXPECT_EQ(m->AA[1].AtomSymbol, "(O)");
    EXPECT_DOUBLE_EQ(m->MaxR, 3.1);
}

// Uses each case's name as the test suffix, for example
// Messages/ReaderStops.ShowsItsMessageAndKeepsThePreviousStructure/EmptyFile.
INSTANTIATE_TEST_SUITE_P(Messages, ReaderStops, ::testing::ValuesIn(StopCases()),
                         [](const ::testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

// With no _atom_site_type_symbol column but an oxidation-number column, the read succeeds after
// one warning.
TEST(ReaderMessages, MissingTypeSymbolWarnsAndReadsOnWithoutBondValences) {
    auto m = NewModel();
    RecordingSink sink;
    const std::string loop =
        "loop_\n_atom_site_label\n_atom_site_oxidation_number\n_atom_site_fract_x\n_atom_site_fract_y\n"
        "_atom_site_fract_z\n_atom_site_occupancy\nNa1 1 0.0 0.0 0.0 1.0\nCl1 -1 0.5 0.5 0.5 1.0\n";
    // ASSERT here keeps the following checks from reading an unloaded model.
    ASSERT_TRUE(ReadCifText(*m, P1Cif(loop), "nacl.cif", sink));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0],
              "Missing atom symbol in the _atom_site section. No Bond Valence Sums will be calculated.");
    // The warning's consequence is stored as a flag on the model.
    EXPECT_TRUE(m->NoBVS);
    // The symbol comes from the label.
    EXPECT_EQ(m->AC[1].AtomSymbol, "(Na)");
    EXPECT_EQ(m->AA[1].AtomSymbol, "(Cl)");
    // The -1 comes from the oxidation-number column of the Cl1 row.
    EXPECT_DOUBLE_EQ(m->AA[1].effcharge, -1.0);
}

// A path that cannot be opened gives one message quoting the path, and the fresh model stays
// unloaded.
TEST(ReaderMessages, UnreadableFileNamesThePath) {
    auto m = NewModel();
    RecordingSink sink;
    EXPECT_FALSE(ReadCifFile(*m, "/nonexistent/folder/x.cif", sink));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0], "Cannot read the file /nonexistent/folder/x.cif.");
    EXPECT_FALSE(m->Loaded);
}

}  // namespace
}  // namespace quarzel
