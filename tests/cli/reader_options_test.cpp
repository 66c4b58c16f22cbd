// Reader options of the command line (--oxidation, --default-occupancy): charges and occupancies a file does not give.
#include <gtest/gtest.h>

#include <memory>

#include "input/cif_reader.hpp"
#include "input/site_table.hpp"
#include "model/atoms.hpp"

namespace quarzel {
namespace {

// Rock salt as many database files give it: type symbols without charges, no occupancy column.
const char* kBareHalite = R"(data_halite
_cell_length_a 5.6402
_cell_length_b 5.6402
_cell_length_c 5.6402
_cell_angle_alpha 90
_cell_angle_beta 90
_cell_angle_gamma 90
_symmetry_space_group_name_H-M 'P 1'
loop_
_atom_site_label
_atom_site_type_symbol
_atom_site_fract_x
_atom_site_fract_y
_atom_site_fract_z
Na1 Na 0.0 0.0 0.0
Cl1 Cl 0.5 0.5 0.5
)";

struct Read {
    bool ok;
    std::vector<std::string> messages;
    std::unique_ptr<Model> m;
};

Read ReadWith(const std::string& text, std::vector<std::pair<std::string, double>> charges, bool defaultOcc) {
    Read r{false, {}, std::make_unique<Model>()};
    SetDefaultSettings(*r.m);
    r.m->ReaderDefaultCharges = std::move(charges);
    r.m->ReaderDefaultOccupancy = defaultOcc;
    RecordingSink sink;
    r.ok = ReadCifText(*r.m, text, "/tmp/halite.cif", sink);
    r.messages = sink.messages;
    return r;
}

TEST(ReaderOptions, OffByDefaultTheFileIsRefused) {
    Read r = ReadWith(kBareHalite, {}, false);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messages.back(), "Error reading occupancies.");
    // Occupancy supplied, charges still missing.
    r = ReadWith(kBareHalite, {}, true);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messages.back(), "Error reading charges.");
}

TEST(ReaderOptions, SuppliedChargesAndOccupancyLoadTheSites) {
    Read r = ReadWith(kBareHalite, {{"Na", 1}, {"Cl", -1}}, true);
    ASSERT_TRUE(r.ok) << (r.messages.empty() ? "" : r.messages.back());
    ASSERT_EQ(r.m->AClength, 1);
    ASSERT_EQ(r.m->AAlength, 1);
    EXPECT_DOUBLE_EQ(r.m->AC[1].occupancy, 1.0);
    EXPECT_DOUBLE_EQ(r.m->AC[1].effcharge, 1.0);
    EXPECT_DOUBLE_EQ(r.m->AA[1].effcharge, -1.0);
    EXPECT_EQ(r.m->SiteTable[2][kColCharge], "-1.000");
}

TEST(ReaderOptions, ChargesInTheFileWin) {
    std::string text = kBareHalite;
    text.replace(text.find("Na1 Na "), 7, "Na1 Na1+ ");
    // Na carries +1 in the file: the supplied +3 is not used for it; Cl has none and takes -1.
    Read r = ReadWith(text, {{"Na", 3}, {"Cl", -1}}, true);
    ASSERT_TRUE(r.ok);
    EXPECT_DOUBLE_EQ(r.m->AC[1].effcharge, 1.0);
    EXPECT_DOUBLE_EQ(r.m->AA[1].effcharge, -1.0);
    // An element without a supplied charge still stops the reading.
    r = ReadWith(kBareHalite, {{"Na", 1}}, true);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messages.back(), "Error reading charges.");
}

}  // namespace
}  // namespace quarzel
