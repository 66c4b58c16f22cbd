// Tests of the bond valence sums, the parameter search and file lookup, GII and distortion.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "charge/bond_valence.hpp"
#include "host/run.hpp"
#include "charge/bv_default_table.hpp"
#include "charge_fixtures.hpp"
#include "support/test_support.hpp"

namespace quarzel {
namespace {

namespace fs = std::filesystem;
using test::AddBond;
using test::AddSite;
using test::FinishPolyhedra;

constexpr double kValenceTol = 1e-9;

// R0 values of the tiny test table (Brown's Si-O; the others are arbitrary but distinct).
constexpr double kR0SiO = 1.624, kR0FeO = 1.734, kR0MgO = 1.693;
constexpr double kB = 0.37;

// A parameter table in the layout of bvsparm.cif: 170 header lines, then the parameter lines.
// The header holds a Ca-O line that must never be found; Mg-O appears twice (first one wins).
std::vector<std::string> TinyTableLines() {
    std::vector<std::string> lines;
    lines.push_back("# tiny parameter table of the tests");
    lines.push_back("Ca 2   O  -2   1.967   0.37   header-only");
    while (lines.size() < 170) lines.push_back("#");
    lines.push_back("Si 4   O  -2   1.624   0.37   b   ?");
    lines.push_back("Fe 2   O  -2   1.734   0.37   b   ?");
    lines.push_back("Mg 2   O  -2   1.693   0.37   b   ?");
    lines.push_back("Mg 2   O  -2   9.999   0.37   second");
    lines.push_back("Xx 1   Y  -1          1.000   0.37   wide-spaced");  // ten blanks in a row
    return lines;
}

BVParmTable TinyTable() { return BVParmTable{TinyTableLines(), "tiny", ""}; }

// A scratch folder of this test run, removed at the end.
struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() /
               ("quarzel_bv_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string Write(const std::string& name, const std::vector<std::string>& lines) const {
        std::ofstream out(path / name, std::ios::binary);
        for (const auto& l : lines) out << l << "\r\n";
        return (path / name).string();
    }
};

// Quartz-like SiO4 tetrahedron with all four bonds at d.
Model SilicaTetrahedron(double d) {
    Model m;
    AddSite(m, 1, "Si1", "Si", 4, 3, "Si 4 1");
    AddSite(m, 2, "O1", "O", -2, 6, "O -2 1");
    for (int k = 1; k <= 4; ++k) AddBond(m, 1, 1, d);
    FinishPolyhedra(m);
    return m;
}

TEST(BondValence, SearchKey_IsFixedWidth) {
    EXPECT_EQ(BVSearchKey("Si", "4", "O", "-2"), "Si 4   O  -2");
    EXPECT_EQ(BVSearchKey("Si", "4", "O", "-2").size(), 12u);
    EXPECT_EQ(BVSearchKey("Xyz", "10", "Abcd", "-1"), "Xyz10  Abcd-1");  // longer texts not cut
}

TEST(BondValence, FindLine_SkipsHeaderAndTakesFirstMatch) {
    const auto lines = TinyTableLines();
    EXPECT_EQ(FindBVLine(lines, BVSearchKey("Ca", "2", "O", "-2")), -1);  // only in the header
    EXPECT_EQ(FindBVLine(lines, BVSearchKey("Mg", "2", "O", "-2")), 172);
}

TEST(BondValence, SiO_AtR0GivesOneValenceUnitPerBond) {
    Model m = SilicaTetrahedron(kR0SiO);
    CalculateBVSWith(m, TinyTable());
    const TAtoms& si = m.AC[1];
    EXPECT_TRUE(si.HasBVS);
    EXPECT_NEAR(si.deltaBVS[1], 1.0, kValenceTol);
    EXPECT_NEAR(si.BVS, 4.0, kValenceTol);
    EXPECT_DOUBLE_EQ(si.effRo[1], kR0SiO);
    EXPECT_DOUBLE_EQ(si.effB[1], kB);
    EXPECT_NEAR(si.ExpDist[1], kR0SiO, kValenceTol);  // share 1 of 4: ln(1) = 0
    EXPECT_EQ(si.RoSearch, "Si 4   O  -2");
    EXPECT_FALSE(m.NoBVS);
}

TEST(BondValence, SiO_LongerBondWeakerAndExpectedLengthFromShare) {
    Model m = SilicaTetrahedron(kR0SiO);
    m.AC[1].Dist[4] = kR0SiO + 0.1;
    CalculateBVSWith(m, TinyTable());
    const TAtoms& si = m.AC[1];
    const double s4 = std::exp(-0.1 / kB);
    EXPECT_NEAR(si.deltaBVS[4], s4, kValenceTol);
    const double bvs = 3 + s4;
    EXPECT_NEAR(si.BVS, bvs, kValenceTol);
    // ExpDist = R0 - B ln(s |q| / BVS).
    EXPECT_NEAR(si.ExpDist[1], kR0SiO - kB * std::log(4.0 / bvs), kValenceTol);
}

TEST(BondValence, FeMgSite_OccupancyWeightedValence) {
    Model m;
    AddSite(m, 1, "Fe1-Mg1", "Fe-Mg", 2, 4, "Fe 2 0.5,Mg 2 0.5");
    AddSite(m, 2, "O1", "O", -2, 4, "O -2 1");
    const double d = 2.1;
    for (int k = 1; k <= 6; ++k) AddBond(m, 1, 1, d);
    FinishPolyhedra(m);
    CalculateBVSWith(m, TinyTable());
    const TAtoms& c = m.AC[1];
    const double s = 0.5 * std::exp((kR0FeO - d) / kB) + 0.5 * std::exp((kR0MgO - d) / kB);
    EXPECT_NEAR(c.deltaBVS[1], s, kValenceTol);
    EXPECT_NEAR(c.effRo[1], (kR0FeO + kR0MgO) / 2, kValenceTol);
    EXPECT_NEAR(c.BVS, 6 * s, kValenceTol);
    // Seen from the anion the same pairs are found (cation species first in the key).
    EXPECT_NEAR(m.AA[1].deltaBVS[1], s, kValenceTol);
    EXPECT_TRUE(m.AA[1].HasBVS);
}

TEST(BondValence, MissingPair_OnlyThatCentreLosesItsSum) {
    Model m;
    AddSite(m, 1, "Si1", "Si", 4, 1, "Si 4 1");
    AddSite(m, 1, "Ca1", "Ca", 2, 1, "Ca 2 1");  // Ca-O is only in the header
    AddSite(m, 2, "O1", "O", -2, 1, "O -2 1");
    AddBond(m, 1, 1, kR0SiO);
    AddBond(m, 2, 1, 2.4);
    FinishPolyhedra(m);
    m.AC[2].deltaBVS[1] = 9;  // left from an earlier run
    CalculateBVSWith(m, TinyTable());
    EXPECT_TRUE(m.AC[1].HasBVS);
    EXPECT_NEAR(m.AC[1].BVS, 1.0, kValenceTol);
    EXPECT_FALSE(m.AC[2].HasBVS);
    EXPECT_EQ(m.AC[2].RoSearch, "Ca 2   O  -2");
    EXPECT_EQ(m.AC[2].BVS, 0.0);
    EXPECT_EQ(m.AC[2].deltaBVS[1], 0.0);
    EXPECT_FALSE(m.AA[1].HasBVS);  // the anion has the Ca bond too
    EXPECT_NEAR(m.AA[1].BVS, 1.0, kValenceTol);
    EXPECT_TRUE(m.NoBVS);
}

TEST(BondValence, EmptyKey_NotFoundInsteadOfMatchingBlanks) {
    // Without species texts the search key is all blanks and would match any padded line.
    Model m = SilicaTetrahedron(kR0SiO);
    m.AC[1].RoString = "";
    for (int k = 1; k <= 4; ++k) m.AC[1].BondBVS[k] = "";
    CalculateBVSWith(m, TinyTable());
    EXPECT_FALSE(m.AC[1].HasBVS);
    EXPECT_EQ(m.AC[1].BVS, 0.0);
    EXPECT_TRUE(m.NoBVS);
}

TEST(BondValence, GII_ZeroWhenSumsEqualFormalCharges) {
    Model m = SilicaTetrahedron(kR0SiO);
    CalculateBVSWith(m, TinyTable());
    m.AA[1].BVS = 2.0;
    CalcGlobalInstabilityIndex(m);
    EXPECT_NEAR(m.GII, 0.0, kValenceTol);
    m.AC[1].BVS = 4.3;
    m.AA[1].BVS = 1.6;
    CalcGlobalInstabilityIndex(m);
    EXPECT_NEAR(m.GIICat, 0.3, kValenceTol);
    EXPECT_NEAR(m.GIIAn, 0.4, kValenceTol);
    EXPECT_NEAR(m.GII, std::sqrt((0.09 + 0.16) / 2), kValenceTol);
}

TEST(BondValence, Distortions_RegularZeroAndWeakBondLeftOutOfLogSum) {
    Model m = SilicaTetrahedron(kR0SiO);
    CalculateBVSWith(m, TinyTable());
    Distortions(m);
    EXPECT_NEAR(m.AC[1].deltaR, 0.0, kValenceTol);

    TAtoms& si = m.AC[1];
    si.deltaBVS[1] = 1.2;
    si.deltaBVS[2] = 1.0;
    si.deltaBVS[3] = 0.8;
    si.deltaBVS[4] = 0.0005;
    Distortions(m);
    // Hand calculation: mean s = 3.0005/4; sum of ln over the first three bonds only.
    const double mean = 3.0005 / 4;
    const double l = std::log(1.2 / mean) + std::log(1.0 / mean) + std::log(0.8 / mean);
    EXPECT_NEAR(si.deltaR, -(0.37 / 4) * l, kValenceTol);
}

TEST(BondValence, BuiltInTable_BreseOKeeffeR0) {
    double r0 = 0;
    ASSERT_TRUE(BreseOKeeffeR0("Si", "O", r0));
    // Hand calculation from r(Si) 1.12, c 1.58; r(O) 0.63, c 3.15:
    // 1.75 - 0.7056 * (1.25698 - 1.77482)^2 / (1.7696 + 1.9845) = 1.6996.
    EXPECT_NEAR(r0, 1.6996, 1e-4);
    EXPECT_FALSE(BreseOKeeffeR0("Xx", "O", r0));
    const auto& lines = DefaultBVTableLines();
    const int idx = FindBVLine(lines, BVSearchKey("Si", "4", "O", "-2"));
    ASSERT_GE(idx, kBVParmFirstLine);
    EXPECT_EQ(GetCol(' ', lines[static_cast<std::size_t>(idx)], 4), "1.700");
    EXPECT_EQ(GetCol(' ', lines[static_cast<std::size_t>(idx)], 5), "0.370");
}

// Parameter-file lookup. Each case sets up the places and says which source must win.
class BVParmLookup : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("QUARZEL_BVPARM");
        m = SilicaTetrahedron(kR0SiO);
        m.ExeDir = (dir.path / "exe").string();
        m.OutPath = (dir.path / "cif").string() + "/";
        fs::create_directories(m.ExeDir);
        fs::create_directories(m.OutPath);
        // The tests run in a folder without bvsparm.cif; make sure of it.
        ASSERT_FALSE(fs::exists(kBVParmFileName));
    }
    void TearDown() override { unsetenv("QUARZEL_BVPARM"); }
    TempDir dir;
    Model m;
    RecordingSink sink;
};

TEST_F(BVParmLookup, NoFile_UsesBuiltInTableAndSaysSo) {
    ASSERT_TRUE(CalculateBVS(m, sink));
    EXPECT_EQ(m.BVParmSource, kBuiltInBVSource);
    ASSERT_EQ(sink.statuses.size(), 1u);
    EXPECT_NE(sink.statuses[0].find(kBuiltInBVSource), std::string::npos);
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_TRUE(m.AC[1].HasBVS);
    EXPECT_NEAR(m.AC[1].effRo[1], 1.700, 1e-12);
}

TEST_F(BVParmLookup, OrderIsSettingThenEnvironmentThenCifFolderThenProgramFolder) {
    auto withR0 = [](const char* r0) {
        auto lines = TinyTableLines();
        lines[170] = std::string("Si 4   O  -2   ") + r0 + "   0.37";
        return lines;
    };
    const std::string exeFile = dir.Write("exe/bvsparm.cif", withR0("1.500"));
    ASSERT_TRUE(CalculateBVS(m, sink));
    EXPECT_EQ(m.BVParmSource, exeFile);
    EXPECT_DOUBLE_EQ(m.AC[1].effRo[1], 1.5);

    const std::string cifFile = dir.Write("cif/bvsparm.cif", withR0("1.510"));
    ASSERT_TRUE(CalculateBVS(m, sink));
    EXPECT_DOUBLE_EQ(m.AC[1].effRo[1], 1.51);
    EXPECT_NE(m.BVParmSource.find("cif"), std::string::npos);

    const std::string envFile = dir.Write("env.cif", withR0("1.520"));
    setenv("QUARZEL_BVPARM", envFile.c_str(), 1);
    ASSERT_TRUE(CalculateBVS(m, sink));
    EXPECT_EQ(m.BVParmSource, envFile);
    EXPECT_DOUBLE_EQ(m.AC[1].effRo[1], 1.52);

    m.BVParmPath = dir.Write("explicit.cif", withR0("1.530"));
    ASSERT_TRUE(CalculateBVS(m, sink));
    EXPECT_EQ(m.BVParmSource, m.BVParmPath);
    EXPECT_DOUBLE_EQ(m.AC[1].effRo[1], 1.53);
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(BVParmLookup, NamedFileMissing_MessageAndStop) {
    m.BVParmPath = (dir.path / "nowhere.cif").string();
    EXPECT_FALSE(CalculateBVS(m, sink));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_NE(sink.messages[0].find("nowhere.cif"), std::string::npos);
}

TEST_F(BVParmLookup, FoundFileUnreadable_MessageAndStop) {
    // A folder named bvsparm.cif beside the CIF file exists but cannot be read as a file.
    fs::create_directories(fs::path(m.OutPath) / kBVParmFileName);
    EXPECT_FALSE(CalculateBVS(m, sink));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].rfind("Cannot read the bond-valence parameter file ", 0), 0u);
}

TEST(BondValence, SharedParameterFile_SiOFromBrown2011) {
    const std::string shared = test::SharedDir();
    if (shared.empty()) GTEST_SKIP() << "shared data folder absent";
    const std::string path = shared + "/data/bvparm2011.cif";
    if (!fs::exists(path)) GTEST_SKIP() << "bvparm2011.cif absent";
    Model m = SilicaTetrahedron(1.624);
    m.BVParmPath = path;
    RecordingSink sink;
    ASSERT_TRUE(CalculateBVS(m, sink));
    EXPECT_TRUE(m.AC[1].HasBVS);
    EXPECT_DOUBLE_EQ(m.AC[1].effRo[1], 1.624);  // Si4+-O2- of the IUCr table
    EXPECT_NEAR(m.AC[1].BVS, 4.0, 1e-9);
}

TEST(BondValence, WholeValencesWrittenWithDecimalsStillFindTheirPair) {
    EXPECT_EQ(WholeValenceText("1.000"), "1");
    EXPECT_EQ(WholeValenceText("-2.0"), "-2");
    EXPECT_EQ(WholeValenceText("2.5"), "2.5");
    EXPECT_EQ(WholeValenceText("4"), "4");
    Model m;
    AddSite(m, 1, "Si1", "Si", 4, 3, "Si 4.000 1");
    AddSite(m, 2, "O1", "O", -2, 6, "O -2.000 1");
    for (int k = 1; k <= 4; ++k) AddBond(m, 1, 1, kR0SiO);
    FinishPolyhedra(m);
    CalculateBVSWith(m, TinyTable());
    EXPECT_TRUE(m.AC[1].HasBVS);
    EXPECT_NEAR(m.AC[1].BVS, 4.0, kValenceTol);
    EXPECT_EQ(m.AC[1].RoSearch, "Si 4   O  -2");
}

}  // namespace
}  // namespace quarzel
