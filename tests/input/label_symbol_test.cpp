// Reader: without a type-symbol column the chemical symbol comes from the label column wherever it stands.
#include <gtest/gtest.h>

#include <memory>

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

}  // namespace
}  // namespace quarzel
