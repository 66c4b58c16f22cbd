// Tests of the calculation pipeline on directly built P1 structures.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <cstdlib>
#include <fstream>

#include "charge/bv_default_table.hpp"
#include "host/run.hpp"
#include "report/csv_export.hpp"
#include "report/results.hpp"
#include "pipeline_fixtures.hpp"

namespace quarzel {
namespace {

namespace fs = std::filesystem;

constexpr double kChargeTol = 1e-9;

// A parameter file whose Na-Cl R0 makes each of the six 2.82 Å bonds worth exactly 1/6:
// R0 = 2.82 + 0.37 ln(1/6) (Brown's bond valence s = exp((R0 - d)/B)).
std::string WriteNaClParameterFile(const fs::path& dir) {
    fs::create_directories(dir);
    const fs::path p = dir / "nacl.cif";
    std::ofstream out(p, std::ios::binary);
    for (int i = 0; i < 170; ++i) out << "#\n";
    out << "Na 1   Cl -1   " << FF("0.000000000", 2.82 + 0.37 * std::log(1.0 / 6)) << "   0.37\n";
    return p.string();
}

TEST(Pipeline, RockSalt_CationCentredRunGivesFormalChargesAndZeroGII) {
    const fs::path dir = fs::temp_directory_path() / "quarzel_pipeline_nacl";
    Model m = test::RockSaltSupercell(1, 1, 1);
    m.BVParmPath = WriteNaClParameterFile(dir);
    m.timeelapsed2 = 123;  // reading time of the file: a cation-centred run leaves it
    RecordingSink sink;
    ASSERT_TRUE(Calculate(m, sink));
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_TRUE(m.Calculated);
    EXPECT_FALSE(m.ShowingPolGeom);
    EXPECT_GT(m.timeelapsed1, 0.0);
    EXPECT_EQ(m.timeelapsed2, 123);
    EXPECT_EQ(m.BVParmSource, m.BVParmPath);
    for (int i = 1; i <= m.AClength; ++i) {
        EXPECT_EQ(m.AC[i].Coor, 6);
        EXPECT_NEAR(m.AC[i].ECoN, 6.0, 1e-9);
        EXPECT_NEAR(m.AC[i].QX, -1.0, kChargeTol);
        EXPECT_NEAR(m.AC[i].BVS, 1.0, 1e-6);
        // Sodium atoms at 3.99 Å (12 of them) form the second sphere.
        EXPECT_EQ(m.AC[i].SecSphereCoor, 12);
    }
    for (int i = 1; i <= m.AAlength; ++i) EXPECT_NEAR(m.AA[i].QA, 1.0, kChargeTol);
    EXPECT_EQ(m.iterations, 0);
    EXPECT_NEAR(m.CDEV, 0.0, 1e-9);
    EXPECT_NEAR(m.GII, 0.0, 1e-6);
    EXPECT_EQ(m.StructureFormula, "Na4.000 Cl4.000 ");
    EXPECT_EQ(m.ChargeFormula, m.StructureFormula);
    EXPECT_EQ(m.BVSFormula, m.StructureFormula);
    EXPECT_FALSE(m.NoBVS);
    fs::remove_all(dir);
}

TEST(Pipeline, RockSalt_BothDirectionsKeepTheirOwnTiming) {
    unsetenv("QUARZEL_BVPARM");  // no parameter file anywhere
    Model m = test::RockSaltSupercell(1, 1, 1);
    RecordingSink sink;
    ASSERT_TRUE(Calculate(m, sink));
    const double t1 = m.timeelapsed1;
    m.ShowCations = false;
    ASSERT_TRUE(Calculate(m, sink));
    EXPECT_EQ(m.timeelapsed1, t1);
    EXPECT_GT(m.timeelapsed2, 0.0);
    for (int i = 1; i <= m.AAlength; ++i) {
        EXPECT_NEAR(m.AA[i].QX, 1.0, kChargeTol);
        EXPECT_EQ(m.AA[i].SecSphereCoor, 12);
    }
    for (int i = 1; i <= m.AClength; ++i) EXPECT_NEAR(m.AC[i].QA, -1.0, kChargeTol);
    EXPECT_NEAR(m.CDEV, 0.0, 1e-9);
    // No parameter file anywhere: the built-in table is used and said.
    EXPECT_EQ(m.BVParmSource, kBuiltInBVSource);
    EXPECT_FALSE(sink.statuses.empty());
}

// Settings changed after a calculation (the desktop program's settings dialog confirmed without
// a new calculation) do not change what the reports of that calculation say it was built with.
TEST(Pipeline, ReportsStateTheThresholdsOfTheirCalculation) {
    Model m = test::RockSaltSupercell(1, 1, 1);
    RecordingSink sink;
    m.MaxR = 3.0;
    ASSERT_TRUE(Calculate(m, sink));
    m.MaxR = 5.0;
    m.ExZeroW = true;
    m.NearestLimit = true;
    ReportLines header;
    Header(m, header, true);
    auto has = [&](const std::string& line) {
        return std::find(header.begin(), header.end(), line) != header.end();
    };
    EXPECT_TRUE(has("  Global coordination radius threshold: 3.000 Å"));
    EXPECT_FALSE(has("  Global coordination radius threshold: 5.000 Å"));
    EXPECT_FALSE(has("  Zero-weight bonds excluded from coordination."));
    EXPECT_FALSE(has("  Coordination limited by the distance to the nearest central atom."));
    std::vector<std::string> csv;
    AppendCsvThresholdRows(m, ",", "per centre", csv);
    ASSERT_EQ(csv.size(), 1u);
    EXPECT_EQ(csv[0], "Coordination radius threshold: ,,,3.0000");
    // The next calculation runs with, and states, the new settings.
    ASSERT_TRUE(Calculate(m, sink));
    header.clear();
    Header(m, header, true);
    EXPECT_TRUE(has("  Global coordination radius threshold: 5.000 Å"));
    EXPECT_TRUE(has("  Zero-weight bonds excluded from coordination."));
}

TEST(Pipeline, FailedDistanceSearch_StopsAndMarksNotCalculated) {
    Model m = test::RockSaltSupercell(1, 1, 1);
    RecordingSink sink;
    ASSERT_TRUE(Calculate(m, sink));
    const double t1 = m.timeelapsed1;
    m.MaxR = 2.0;  // below the 2.82 Å bonds
    sink.messages.clear();
    EXPECT_FALSE(Calculate(m, sink));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0], "Maximum coordination radius too low for Cl1.");  // anions first
    EXPECT_FALSE(m.Calculated);
    EXPECT_EQ(m.timeelapsed1, t1);
}

TEST(Pipeline, UnreadableParameterFile_StopsWithMessage) {
    Model m = test::RockSaltSupercell(1, 1, 1);
    m.BVParmPath = fs::temp_directory_path().string();  // a folder, not a file
    RecordingSink sink;
    EXPECT_FALSE(Calculate(m, sink));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_NE(sink.messages[0].find("bond-valence parameter file"), std::string::npos);
    EXPECT_FALSE(m.Calculated);
}

TEST(Pipeline, Hydrogen_LongBondWeightedWithExponentOnePointSix) {
    // H at the cell centre with O1 at 0.97 Å and O2 at 1.80 Å (within MaxH = 2.0).
    Model m = test::OrthogonalCell(10, 10, 10);
    test::AddP1Site(m, "H1", "H", 1, 0.5, 0.5, 0.5);
    test::AddP1Site(m, "O1", "O", -2, 0.597, 0.5, 0.5);
    test::AddP1Site(m, "O2", "O", -2, 0.32, 0.5, 0.5);
    m.NonIt = true;  // single-step weights, computable by hand
    RecordingSink sink;
    ASSERT_TRUE(Calculate(m, sink));
    const TAtoms& h = m.AC[1];
    ASSERT_EQ(h.Coor, 2);
    // Hand calculation with n = 1.6: w0 = exp(1 - (1.80/0.97)^1.6) = 0.18469;
    // D0 = (0.97 + 1.80 * 0.18469)/1.18469 = 1.09940; w = exp(1 - (d/D0)^1.6) = 1.19908, 0.30094.
    // (n = 6 would leave the long bond a weight near 1e-17.)
    EXPECT_NEAR(h.BW[1], 1.19908, 1e-4);
    EXPECT_NEAR(h.BW[2], 0.30094, 1e-4);
    // The charge follows the weights.
    EXPECT_NEAR(h.deltaqicat[1] / h.deltaqicat[2], 1.19908 / 0.30094, 1e-3);
}

}  // namespace
}  // namespace quarzel
