// Golden-file tests of the geometry reports and the geometry CSV table on bundled example structures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/pol_geometry.hpp"
#include "input/cif_reader.hpp"
#include "host/run.hpp"
#include "report/pol_csv.hpp"
#include "report/pol_report.hpp"
#include "polyhedron_fixture.hpp"
#include "support/test_support.hpp"

namespace quarzel {
namespace {

using Lines = std::vector<std::string>;

// The elapsed time differs from run to run: only its label is compared.
const std::string kTimingPrefix = "  Elapsed time: ";

std::string Masked(const std::string& line) {
    return line.rfind(kTimingPrefix, 0) == 0 ? kTimingPrefix + "<masked>" : line;
}

Lines ReadLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    Lines l;
    std::string s;
    while (std::getline(in, s)) {
        if (!s.empty() && s.back() == '\r') s.pop_back();
        l.push_back(s);
    }
    return l;
}

// Set QUARZEL_REGEN_GOLDEN=1 to write the expected files afresh (then check them by hand).
void CompareWithGolden(const Lines& actual, const std::string& name) {
    const std::string path = test::DataPath("geometry/" + name);
    if (std::getenv("QUARZEL_REGEN_GOLDEN")) {
        std::ofstream out(path, std::ios::binary);
        for (const auto& l : actual) out << Masked(l) << "\n";
    }
    const Lines expected = ReadLines(path);
    ASSERT_FALSE(expected.empty()) << "missing golden file " << path;
    const std::size_t n = std::min(expected.size(), actual.size());
    for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(Masked(actual[i]), expected[i]) << name << " line " << i + 1;
    EXPECT_EQ(actual.size(), expected.size()) << name;
}

std::unique_ptr<Model> Analysed(const std::string& example, bool cations) {
    auto m = std::make_unique<Model>();
    SetDefaultSettings(*m);
    RecordingSink sink;
    EXPECT_TRUE(ReadCifFile(*m, test::ExamplePath(example + ".cif"), sink));
    m->ShowCations = cations;
    EXPECT_TRUE(Calculate(*m, sink));
    EXPECT_TRUE(RunPolyhedronGeometry(*m, sink));
    return m;
}

struct GoldenCase {
    const char* example;
    bool cations;
};

void PrintTo(const GoldenCase& g, std::ostream* os) { *os << g.example << (g.cations ? " CC" : " AC"); }

class GeometryGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GeometryGolden, ReportsAndCsvMatch) {
    const GoldenCase& g = GetParam();
    auto m = Analysed(g.example, g.cations);
    const std::string base = std::string(g.example) + (g.cations ? "-CC" : "-AC");
    CompareWithGolden(LoadPolGeomResults(*m, MakeReportKind(true, !g.cations, true)), base + "-D.pol");
    CompareWithGolden(LoadPolGeomResults(*m, MakeReportKind(true, !g.cations, false)), base + "-S.pol");
    CompareWithGolden(BuildPolGeomCSV(*m, g.cations ? 1 : 2, "."), base + "-SP.csv");
}

INSTANTIATE_TEST_SUITE_P(Examples, GeometryGolden,
                         ::testing::Values(GoldenCase{"rutile", true}, GoldenCase{"rutile", false},
                                           GoldenCase{"perovskite_srtio3", true}),
                         [](const auto& info) {
                             return std::string(info.param.example) + (info.param.cations ? "_CC" : "_AC");
                         });

TEST(Halite, BothViewsGiveRegularOctahedra) {
    // Rock salt, a = 5.6402 Å: Na and Cl each in an octahedron of r = a/2, volume 4/3·r³.
    for (bool cations : {true, false}) {
        auto m = Analysed("halite", cations);
        const TAtoms& c = cations ? m->AC[1] : m->AA[1];
        const double r = 5.6402 / 2;
        EXPECT_EQ(c.Coor, 6);
        EXPECT_EQ(c.FacesNo, 8);
        EXPECT_EQ(c.IdealPolyhedron, "octahedron");
        EXPECT_NEAR(c.PolVolume, 4.0 / 3.0 * r * r * r, 1e-6);
        EXPECT_NEAR(c.CentroidCA, 0, 1e-9);
        EXPECT_NEAR(c.SPHL, 1, 1e-9);
    }
}

}  // namespace
}  // namespace quarzel

namespace quarzel {
namespace {

// For every centre, the volume summed over the triangles of the face search equals the volume of
// the pyramids on the hull's faces with apex at the central atom, computed independently from
// the hull's supporting planes (equal to the hull volume when the centre lies inside it).
void ExpectVolumesMatchHull(const std::string& path, const std::string& name) {
    for (bool cations : {true, false}) {
        auto m = std::make_unique<Model>();
        SetDefaultSettings(*m);
        RecordingSink sink;
        if (!ReadCifFile(*m, path, sink)) return;  // files without charges are refused on reading
        m->ShowCations = cations;
        if (!Calculate(*m, sink)) continue;  // a structure the distance search refuses
        ASSERT_TRUE(RunPolyhedronGeometry(*m, sink)) << name;
        const int ca = cations ? 1 : 2;
        for (int i = 1; i <= m->Length(ca); ++i) {
            const TAtoms& c = m->Side(ca)[static_cast<std::size_t>(i)];
            if (c.Coor < 4) continue;
            std::vector<test::Vec3> lig;
            for (int k = 1; k <= c.Coor; ++k)
                lig.push_back({c.BondCoorCX[k] - c.CX, c.BondCoorCY[k] - c.CY, c.BondCoorCZ[k] - c.CZ});
            // Four positions coplanar within the face search's tolerance are re-split along the
            // other diagonal, which moves the volume by about area × off-plane distance.
            const double hull = test::HullVolume(lig, {0, 0, 0});
            EXPECT_NEAR(c.PolVolume, hull, 1e-4 * hull)
                << name << (cations ? " cation " : " anion ") << c.Atomlabel;
        }
    }
}

TEST(BundledExamples, PolyhedronVolumesMatchIndependentHull) {
    for (const char* name : {"alpha_quartz", "brucite", "calcite", "corundum", "fluorite", "forsterite",
                             "halite", "olivine_fe_mg", "perovskite_srtio3", "rutile", "spinel", "topaz"})
        ExpectVolumesMatchHull(test::ExamplePath(std::string(name) + ".cif"), name);
}

TEST(SharedFixtures, PolyhedronVolumesMatchIndependentHull) {
    const std::string shared = test::SharedDir();
    if (shared.empty()) GTEST_SKIP() << "no shared folder";
    for (const char* name : {"CaTiO3", "LiTaO3", "NH4Br", "NaCl", "NaCl_mixed", "ZnS_wurtzite", "alpha_K2Bi8Se13"})
        ExpectVolumesMatchHull(shared + "/fixtures/public/" + name + ".cif", name);
}

}  // namespace
}  // namespace quarzel
