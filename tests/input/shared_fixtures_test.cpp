// Optional: the public CIF files beside the repository (skipped when ../shared is absent).
#include <gtest/gtest.h>

#include "input/cif_reader.hpp"
#include "input_test_util.hpp"
#include "support/test_support.hpp"

namespace quarzel {
namespace {

std::string Fixture(const std::string& name) { return test::SharedDir() + "/fixtures/public/" + name; }

struct FixtureCase {
    const char* file;
    std::map<std::string, double> cell;  // formula x Z
};

TEST(SharedFixtures, ReadableFilesHoldFormulaTimesZ) {
    if (test::SharedDir().empty()) GTEST_SKIP() << "../shared not present";
    // CaTiO3 Pbnm Z = 4; LiTaO3 R3c Z = 6; NaCl Fm-3m Z = 4 (also with split Na and Cl sites).
    const FixtureCase cases[] = {
        {"CaTiO3.cif", {{"Ca", 4}, {"Ti", 4}, {"O", 12}}},
        {"LiTaO3.cif", {{"Li", 6}, {"Ta", 6}, {"O", 18}}},
        {"NaCl.cif", {{"Na", 4}, {"Cl", 4}}},
        {"NaCl_mixed.cif", {{"Na", 4}, {"Cl", 4}}},
    };
    auto m = test::NewModel();
    for (const FixtureCase& c : cases) {
        RecordingSink sink;
        ASSERT_TRUE(ReadCifFile(*m, Fixture(c.file), sink)) << c.file;
        EXPECT_TRUE(sink.messages.empty()) << c.file;
        const std::map<std::string, double> got = test::CellContents(*m);
        ASSERT_EQ(got.size(), c.cell.size()) << c.file;
        for (const auto& [el, n] : c.cell) EXPECT_NEAR(got.at(el), n, 1e-9) << c.file << " " << el;
    }
}

TEST(SharedFixtures, FilesWithoutChargesOrOccupanciesRefused) {
    if (test::SharedDir().empty()) GTEST_SKIP() << "../shared not present";
    auto m = test::NewModel();
    struct Refused {
        const char* file;
        std::vector<std::string> messages;
    };
    const Refused cases[] = {
        // Neither type symbols nor occupancies.
        {"NH4Br.cif",
         {"Missing atom symbol in the _atom_site section. No Bond Valence Sums will be calculated.",
          "Error reading occupancies."}},
        // Se without an oxidation state.
        {"alpha_K2Bi8Se13.cif", {"Error reading charges."}},
    };
    for (const Refused& c : cases) {
        RecordingSink sink;
        EXPECT_FALSE(ReadCifFile(*m, Fixture(c.file), sink)) << c.file;
        EXPECT_EQ(sink.messages, c.messages) << c.file;
    }
}

}  // namespace
}  // namespace quarzel
