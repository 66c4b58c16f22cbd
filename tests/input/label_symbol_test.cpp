// Reader: without a type-symbol column the chemical symbol comes from the label column wherever
// it stands, and from the front of a label that carries a site tag; D is hydrogen.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "input/cif_reader.hpp"
#include "model/atoms.hpp"

namespace quarzel {
namespace {

// Database files (e.g. elemental structures) that list the label after the coordinates and give
// no type symbol: the first column of each row is a coordinate, not a label.
const char* kLabelLast = R"(data_x
_cell_length_a 4.0
_cell_length_b 4.0
_cell_length_c 4.0
_cell_angle_alpha 90
_cell_angle_beta 90
_cell_angle_gamma 90
_symmetry_space_group_name_H-M 'P 1'
loop_
_atom_site_fract_x
_atom_site_fract_y
_atom_site_fract_z
_atom_site_occupancy
_atom_site_label
0.000000 0.000000 0.000000 1.0 Na1
0.500000 0.500000 0.500000 1.0 Cl1
)";

TEST(CifReaderLabelSymbol, LabelAfterCoordinatesGivesTheSymbol) {
    auto m = std::make_unique<Model>();
    SetDefaultSettings(*m);
    // Without a type-symbol column the reader takes no charge from the label: supply them.
    m->ReaderDefaultCharges = {{"Na", 1}, {"Cl", -1}};
    RecordingSink sink;
    ASSERT_TRUE(ReadCifText(*m, kLabelLast, "/tmp/x.cif", sink))
        << (sink.messages.empty() ? "" : sink.messages.back());
    // The notice about the missing type-symbol column is the only message.
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0], "Missing atom symbol in the _atom_site section. No Bond Valence Sums will be calculated.");
    ASSERT_EQ(m->AClength, 1);
    ASSERT_EQ(m->AAlength, 1);
    EXPECT_EQ(m->AC[1].AtomSymbol, "(Na)");
    EXPECT_EQ(m->AA[1].AtomSymbol, "(Cl)");
}

// A file without type symbols whose labels carry a site tag after the element, as mineral
// databases write them.
std::string LabelFile(const std::string& label) {
    return "data_x\n_cell_length_a 4.0\n_cell_length_b 4.0\n_cell_length_c 4.0\n"
           "_symmetry_space_group_name_H-M 'P 1'\nloop_\n_atom_site_label\n_atom_site_fract_x\n"
           "_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_occupancy\n" +
           label + " 0.0 0.0 0.0 1.0\nCl1 0.5 0.5 0.5 1.0\n";
}

TEST(CifReaderLabelSymbol, ElementAtTheFrontOfALabelWithASiteTag) {
    struct Case {
        const char* label;
        const char* element;  // "" when refused
        std::string message;  // the notice, or the refusal
    };
    const std::vector<Case> cases = {
        {"FeM1", "Fe", "Elements read from the front of the site labels: FeM1 Fe."},
        {"SrA", "Sr", "Elements read from the front of the site labels: SrA Sr."},
        {"Fe3+M1", "Fe", "Elements read from the front of the site labels: Fe3+M1 Fe."},
        {"OW2", "O", "Elements read from the front of the site labels: OW2 O."},
        {"O-h1", "O", "Elements read from the front of the site labels: O-h1 O."},
        // A label that is an element symbol (or OH) after the digits are dropped reads as before.
        {"Na12", "Na", ""},
        {"O-H", "OH", ""},
        // The symbol runs on in lower case, or the rest names a second element: not read.
        {"Wat", "", "Wat is not a valid chemical symbol."},
        {"Ob1", "", "Ob is not a valid chemical symbol."},
        {"Ti-Mg", "", "TiMg is not a valid chemical symbol."},
        // Deuterium only where a type symbol says so, not from a label.
        {"D1", "", "D is not a valid chemical symbol."},
    };
    for (const Case& c : cases) {
        auto m = std::make_unique<Model>();
        SetDefaultSettings(*m);
        m->ReaderDefaultCharges = {{"Na", 1}, {"Fe", 1}, {"Sr", 1}, {"O", 1}, {"OH", 1}, {"Cl", -1}};
        RecordingSink sink;
        const bool ok = ReadCifText(*m, LabelFile(c.label), "/tmp/x.cif", sink);
        ASSERT_EQ(ok, *c.element != '\0') << c.label;
        if (!ok) {
            ASSERT_FALSE(sink.messages.empty()) << c.label;
            EXPECT_EQ(sink.messages.back(), c.message) << c.label;
            continue;
        }
        ASSERT_EQ(m->OxidationStates.size(), 2u) << c.label;
        EXPECT_EQ(m->OxidationStates[0].label, c.label);
        EXPECT_EQ(m->OxidationStates[0].element, c.element) << c.label;
        const bool noticed = std::find(sink.messages.begin(), sink.messages.end(), c.message) != sink.messages.end();
        EXPECT_EQ(noticed, !c.message.empty()) << c.label;
    }
}

// Neutron structures write deuterium as D: it is hydrogen for the chemistry.
const char* kDeuterated = R"(data_x
_cell_length_a 4.0
_cell_length_b 4.0
_cell_length_c 4.0
_symmetry_space_group_name_H-M 'P 1'
loop_
_atom_site_label
_atom_site_type_symbol
_atom_site_fract_x
_atom_site_fract_y
_atom_site_fract_z
_atom_site_occupancy
D1 D1+ 0.0 0.0 0.0 1.0
D2 D+ 0.0 0.0 0.25 1.0
O1 O2- 0.5 0.5 0.5 1.0
_refine_ls_R_factor_all 0.022
)";

TEST(CifReaderLabelSymbol, DeuteriumTypeSymbolIsHydrogen) {
    auto m = std::make_unique<Model>();
    SetDefaultSettings(*m);
    RecordingSink sink;
    ASSERT_TRUE(ReadCifText(*m, kDeuterated, "/tmp/x.cif", sink)) << (sink.messages.empty() ? "" : sink.messages.back());
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0], "Deuterium (type symbol D) read as hydrogen: D1, D2.");
    // The tag line after the rows, which holds a ".", is no site.
    ASSERT_EQ(m->OxidationStates.size(), 3u);
    EXPECT_EQ(m->OxidationStates[0].element, "H");
    EXPECT_EQ(m->OxidationStates[0].state, 1);
    EXPECT_EQ(m->OxidationStates[1].element, "H");
}

TEST(CifReaderLabelSymbol, DeuteriumInAnAtomTypeLoop) {
    const std::string text = R"(data_x
_cell_length_a 4.0
_cell_length_b 4.0
_cell_length_c 4.0
_symmetry_space_group_name_H-M 'P 1'
loop_
_atom_type_symbol
_atom_type_oxidation_number
D1+ 1
O2- -2
loop_
_atom_site_label
_atom_site_type_symbol
_atom_site_fract_x
_atom_site_fract_y
_atom_site_fract_z
_atom_site_occupancy
D1 D1+ 0.0 0.0 0.0 1.0
D2 D1+ 0.0 0.0 0.25 1.0
O1 O2- 0.5 0.5 0.5 1.0
)";
    auto m = std::make_unique<Model>();
    SetDefaultSettings(*m);
    RecordingSink sink;
    ASSERT_TRUE(ReadCifText(*m, text, "/tmp/x.cif", sink)) << (sink.messages.empty() ? "" : sink.messages.back());
    ASSERT_EQ(m->OxidationStates.size(), 3u);
    EXPECT_EQ(m->OxidationStates[0].element, "H");
    EXPECT_EQ(m->OxidationStates[0].state, 1);
    EXPECT_EQ(m->OxidationStates[2].state, -2);
}

}  // namespace
}  // namespace quarzel
