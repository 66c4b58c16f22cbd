// Golden-file tests of the geometry reports and the geometry CSV table on bundled example structures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/pol_geometry.hpp"
#include "input/cif_reader.hpp"
#include "model/main_calc.hpp"
#include "report/pol_csv.hpp"
#include "report/pol_report.hpp"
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
    CompareWithGolden(LoadPolGeomResults(*m, g.cations ? 5 : 7), base + "-D.pol");
    CompareWithGolden(LoadPolGeomResults(*m, g.cations ? 6 : 8), base + "-S.pol");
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
