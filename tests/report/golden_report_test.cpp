// Golden tests: bundled examples through the whole calculation, the four charge-distribution
// reports and the summary CSV tables compared line by line with tests/data/report/.
// Regenerate with QUARZEL_UPDATE_GOLDEN=1 (then check the differences by hand before committing).
#include <gtest/gtest.h>

#if __has_include("input/cif_reader.hpp")

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "charge/bond_valence.hpp"
#include "charge/bv_default_table.hpp"
#include "input/cif_reader.hpp"
#include "host/run.hpp"
#include "report/csv_export.hpp"
#include "report/report_file.hpp"
#include "report/results.hpp"
#include "support/test_support.hpp"

namespace quarzel {
namespace {

namespace fs = std::filesystem;

bool UpdatingGoldens() {
    const char* v = std::getenv("QUARZEL_UPDATE_GOLDEN");
    return v != nullptr && std::string(v) == "1";
}

// The lines of a file written by WriteTextLines: byte-order mark removed, split at CR LF.
std::vector<std::string> ReadGolden(const std::string& path) {
    std::string text = test::ReadFile(path);
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find("\r\n", from);
        if (end == std::string::npos) {
            lines.push_back(text.substr(from));
            break;
        }
        lines.push_back(text.substr(from, end - from));
        from = end + 2;
    }
    return lines;
}

// Compares with the golden file (or rewrites it when updating); reports every differing line.
void CheckGolden(const std::vector<std::string>& actual, const std::string& name) {
    const std::string path = test::DataPath("report/" + name);
    if (UpdatingGoldens()) {
        fs::create_directories(fs::path(path).parent_path());
        RecordingSink sink;
        ASSERT_TRUE(WriteTextLines(path, actual, sink)) << sink.messages.at(0);
        return;
    }
    ASSERT_TRUE(fs::exists(path)) << path << " is missing; run with QUARZEL_UPDATE_GOLDEN=1";
    const std::vector<std::string> expected = ReadGolden(path);
    const std::size_t n = std::max(expected.size(), actual.size());
    int shown = 0;
    for (std::size_t i = 0; i < n && shown < 10; ++i) {
        const std::string e = i < expected.size() ? expected[i] : "<no line>";
        const std::string a = i < actual.size() ? actual[i] : "<no line>";
        if (e != a) {
            ADD_FAILURE() << name << " line " << i + 1 << "\n  expected: [" << e << "]\n  actual:   [" << a << "]";
            ++shown;
        }
    }
}

// A bond-valence parameter file of the built-in table without the lines of one pair (key
// prefix, "" = none), so that the results never depend on a bvsparm.cif found on the machine.
std::string ParameterFile(const std::string& dropKey) {
    const fs::path path = fs::temp_directory_path() /
                          ("quarzel_golden_bvs" + (dropKey.empty() ? std::string() : "_drop") + ".cif");
    std::vector<std::string> lines;
    for (const std::string& l : DefaultBVTableLines())
        if (dropKey.empty() || l.rfind(dropKey, 0) != 0) lines.push_back(l);
    NullSink sink;
    EXPECT_TRUE(WriteTextLines(path.string(), lines, sink));
    return path.string();
}

struct GoldenCase {
    const char* example;  // examples/<example>.cif
    const char* dropCation;  // cation whose pairs with O(-2) at valence 2 are left out, "" = none
    bool omit;               // detailed reports without the zero-weight bonds
};

// Homoligand (zero-weight bonds omitted); heteroligand with iterations and subpolyhedra; mixed
// sites; hydrogen (threshold line, one-ligand polyhedron); missing parameter pair.
const GoldenCase kCases[] = {
    {"rutile", "", true},
    {"topaz", "", false},
    {"olivine_fe_mg", "", false},
    {"brucite", "", false},
    {"perovskite_srtio3", "Sr", false},
};

class GoldenReports : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenReports, ChargeDistributionReportsAndCsv) {
    const GoldenCase& c = GetParam();
    const std::string bvs =
        ParameterFile(*c.dropCation ? BVSearchKey(c.dropCation, "2", "O", "-2") : std::string());
    for (int ca : {1, 2}) {
        auto model = std::make_unique<Model>();
        Model& m = *model;
        SetDefaultSettings(m);
        m.BVParmPath = bvs;
        RecordingSink sink;
        ASSERT_TRUE(ReadCifFile(m, test::ExamplePath(std::string(c.example) + ".cif"), sink))
            << (sink.messages.empty() ? "" : sink.messages.back());
        m.ShowCations = ca == 1;
        m.Omit = c.omit;
        ASSERT_TRUE(Calculate(m, sink)) << (sink.messages.empty() ? "" : sink.messages.back());
        // The elapsed times vary from run to run: fixed for the comparison.
        m.timeelapsed1 = 0;
        m.timeelapsed2 = 0;
        for (bool detailed : {true, false}) {
            const ReportKind kind = MakeReportKind(false, ca == 2, detailed);
            const std::size_t before = sink.messages.size();
            const ReportLines r = LoadResults(m, kind, sink);
            EXPECT_EQ(sink.messages.size(), before) << "report " << ReportNumber(kind) << ": " << sink.messages.back();
            CheckGolden(r, c.example + ReportSuffix(kind));
        }
        CheckGolden(BuildCSV(m, ca, "."), std::string(c.example) + (ca == 1 ? "-CC-S.csv" : "-AC-S.csv"));
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, GoldenReports, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.example); });

}  // namespace
}  // namespace quarzel

#endif
