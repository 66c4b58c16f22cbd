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

Read ReadAuto(const std::string& text, std::vector<std::pair<std::string, double>> charges) {
    Read r{false, {}, std::make_unique<Model>()};
    SetDefaultSettings(*r.m);
    r.m->ReaderDefaultCharges = std::move(charges);
    r.m->ReaderDefaultOccupancy = true;
    r.m->ReaderAutoOxidation = true;
    RecordingSink sink;
    r.ok = ReadCifText(*r.m, text, "/tmp/halite.cif", sink);
    r.messages = sink.messages;
    return r;
}

std::string Sources(const Model& m) {
    std::string s;
    for (const Model::SiteOxidation& o : m.OxidationStates)
        s += (s.empty() ? "" : " ") + o.label + ":" + std::to_string(static_cast<int>(o.state)) + ":" + o.source;
    return s;
}

TEST(AssignedStates, FileThenGivenThenAssigned) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::pair<std::string, double>> charges;
        std::string sources;
    };
    std::string naInFile = kBareHalite;
    naInFile.replace(naInFile.find("Na1 Na "), 7, "Na1 Na1+ ");
    const Case cases[] = {
        {"AllAssigned", kBareHalite, {}, "Na1:1:assigned Cl1:-1:assigned"},
        {"GivenWinsOverAssigned", kBareHalite, {{"Cl", -1}}, "Na1:1:assigned Cl1:-1:given"},
        {"FileWins", naInFile, {{"Na", 3}}, "Na1:1:file Cl1:-1:assigned"},
        {"NothingToAssign", naInFile, {{"Cl", -1}}, "Na1:1:file Cl1:-1:given"},
    };
    for (const Case& c : cases) {
        Read r = ReadAuto(c.text, c.charges);
        ASSERT_TRUE(r.ok) << c.name << ": " << (r.messages.empty() ? "" : r.messages.back());
        EXPECT_EQ(Sources(*r.m), c.sources) << c.name;
        EXPECT_EQ(r.m->OxidationAssigned, c.sources.find("assigned") != std::string::npos) << c.name;
        // The assigned states load the sites as if the file had given them.
        EXPECT_DOUBLE_EQ(r.m->AC[1].effcharge, 1.0) << c.name;
        EXPECT_DOUBLE_EQ(r.m->AA[1].effcharge, -1.0) << c.name;
        EXPECT_EQ(r.m->SiteTable[2][kColCharge], "-1.000") << c.name;
        EXPECT_TRUE(r.messages.empty()) << c.name;
    }
}

TEST(AssignedStates, MixedSiteAndSpaceGroupSymbolTogether) {
    // Olivine-like mixed site without charges and without operators: the symbol gives the
    // operators, the states come from bond valences, the mixed site keeps both species.
    auto m = std::make_unique<Model>();
    SetDefaultSettings(*m);
    NullSink quiet;
    std::string text = kBareHalite;
    text.replace(text.find("'P 1'"), 5, "'F m -3 m'");
    text.replace(text.find("Na1 Na 0.0 0.0 0.0\n"), 19, "Na1 Na 0.0 0.0 0.0 0.5\nK1 K 0.0 0.0 0.0 0.5\n");
    text.replace(text.find("Cl1 Cl 0.5 0.5 0.5\n"), 19, "Cl1 Cl 0.5 0.5 0.5 1.0\n");
    text.replace(text.find("_atom_site_fract_z\n"), 19, "_atom_site_fract_z\n_atom_site_occupancy\n");
    Read r = ReadAuto(text, {});
    ASSERT_TRUE(r.ok) << (r.messages.empty() ? "" : r.messages.back());
    EXPECT_EQ(Sources(*r.m), "Na1:1:assigned K1:1:assigned Cl1:-1:assigned");
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0], "Symmetry operators generated from the space-group symbol F m -3 m.");
    EXPECT_EQ(r.m->AC[1].Multiplicity, 4);
    EXPECT_EQ(r.m->SiteTable[1][kColLabel], "Na1-K1");
}

TEST(AssignedStates, RefusalKeepsThePreviousStructure) {
    // Na and O alone cannot be neutral: the reason is given, the caller's structure stays.
    std::string text = kBareHalite;
    text.replace(text.find("Cl1 Cl "), 7, "O1 O ");
    auto m = std::make_unique<Model>();
    SetDefaultSettings(*m);
    m->ReaderDefaultOccupancy = m->ReaderAutoOxidation = true;
    RecordingSink sink;
    ASSERT_TRUE(ReadCifText(*m, kBareHalite, "/tmp/first.cif", sink));
    EXPECT_FALSE(ReadCifText(*m, text, "/tmp/second.cif", sink));
    EXPECT_EQ(sink.messages.back(),
              "Oxidation states cannot be assigned from bond valences: no combination of common oxidation states "
              "keeps the cell neutral.");
    EXPECT_EQ(m->Title, "first");
    EXPECT_EQ(m->OxidationStates.size(), 2u);
}

}  // namespace
}  // namespace quarzel
