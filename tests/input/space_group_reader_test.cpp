// Files without an operator list: the operators come from the space group the file names, and the
// cell expands exactly as it does from the file's own operators.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <tuple>

#include "input/cif_reader.hpp"
#include "input_test_util.hpp"
#include "support/test_support.hpp"

namespace quarzel {
namespace {

using test::NewModel;

// This matches anywhere in the line, so both the operator tags and their variants count.
bool IsOperatorTag(const std::string& line) {
    return line.find("_symmetry_equiv_pos") != std::string::npos || line.find("_space_group_symop") != std::string::npos;
}

bool IsGroupNameTag(const std::string& line) {
    for (const char* tag : {"_space_group_name_H-M_alt", "_symmetry_space_group_name_H-M", "_space_group_IT_number",
                            "_symmetry_Int_Tables_number", "_space_group_name_Hall", "_symmetry_space_group_name_Hall"}) {
        // A prefix test: only lines that begin with one of the six group-naming tags are dropped.
        if (line.rfind(tag, 0) == 0) return true;
    }
    return false;
}

// The example without its operator loop and its space-group lines, naming its group by `names`
// (CIF lines) instead.
std::string WithoutOperators(const std::string& text, const std::string& names) {
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Here i skips the loop header and every row up to a blank line or the next loop_. The
        // continue then also drops the last row. For example, loop_, the tag, "x,y,z" and
        // "-x,-y,z" all vanish, and the blank line after them is kept.
        if (lines[i] == "loop_" && i + 1 < lines.size() && IsOperatorTag(lines[i + 1])) {
            ++i;
            while (i + 1 < lines.size() && !lines[i + 1].empty() && lines[i + 1] != "loop_") ++i;
            continue;
        }
        // Group names are removed wherever they appear, so only `names` can name the group.
        if (IsGroupNameTag(lines[i])) continue;
        out += lines[i] + "\n";
        // The replacement names go in right after the gamma angle line. With empty `names` the
        // file names no group at all.
        if (lines[i].rfind("_cell_angle_gamma", 0) == 0) out += names;
    }
    return out;
}

using Position = std::tuple<std::string, long, long, long>;

// Every atom of the cell, element and position (in 1e-4 steps, reduced to [0, 1)), sorted.
std::vector<Position> CellAtoms(const Model& m) {
    std::vector<Position> atoms;
    // Each coordinate is wrapped into [0, 1) and rounded to 1e-4 steps, so images one lattice
    // translation apart compare equal. For example, -0.25 gives 7500, and 0.99996 rounds to 10000,
    // which is folded back to 0.
    auto step = [](double v) {
        long s = std::lround((v - std::floor(v)) * 10000);
        return s == 10000 ? 0L : s;
    };
    auto add = [&](const TAtoms& r) { atoms.emplace_back(r.AtomSymbol, step(r.X), step(r.Y), step(r.Z)); };
    // Generated records follow the asymmetric ones in AC and AA, so the loop covers both counts.
    for (int i = 1; i <= m.AClength + m.GACLength; ++i) add(m.AC[i]);
    for (int i = 1; i <= m.AAlength + m.GAALength; ++i) add(m.AA[i]);
    // Sorting makes the comparison independent of the order in which either reader produced the
    // atoms.
    std::sort(atoms.begin(), atoms.end());
    return atoms;
}

struct NamingCase {
    const char* name;
    const char* example;
    // Each entry ends in a newline because it is inserted as whole lines.
    std::string names;   // CIF lines naming the group
    std::string notice;  // the reader's notice
};

// The notices show how each name is resolved. Spacing is normalized for the compact symbol, a
// number also reports its symbol, 'R -3 c' is taken on hexagonal axes, and 227 gives origin choice
// 2.
std::vector<NamingCase> NamingCases() {
    return {
        {"RutileSymbol", "rutile.cif", "_symmetry_space_group_name_H-M 'P 42/m n m'\n",
         "Symmetry operators generated from the space-group symbol P 42/m n m."},
        {"RutileSymbolCompact", "rutile.cif", "_symmetry_space_group_name_H-M P42/mnm\n",
         "Symmetry operators generated from the space-group symbol P 42/m n m."},
        {"RutileHall", "rutile.cif", "_space_group_name_Hall '-P 4n 2n'\n",
         "Symmetry operators generated from the Hall symbol -P 4n 2n."},
        {"RutileNumber", "rutile.cif", "_space_group_IT_number 136\n",
         "Symmetry operators generated from the space-group number 136 (P 42/m n m)."},
        {"SpinelOriginTwo", "spinel.cif", "_space_group_name_H-M_alt 'F d -3 m :2'\n",
         "Symmetry operators generated from the space-group symbol F d -3 m :2."},
        {"SpinelHall", "spinel.cif", "_symmetry_space_group_name_Hall '-F 4vw 2vw 3'\n",
         "Symmetry operators generated from the Hall symbol -F 4vw 2vw 3."},
        {"SpinelNumber", "spinel.cif", "_symmetry_Int_Tables_number 227\n",
         "Symmetry operators generated from the space-group number 227 (F d -3 m :2)."},
        {"CorundumHexagonalAxes", "corundum.cif", "_symmetry_space_group_name_H-M 'R -3 c'\n",
         "Symmetry operators generated from the space-group symbol R -3 c :H."},
        {"CorundumHexagonalAxesNamed", "corundum.cif", "_space_group_name_H-M_alt 'R -3 c :H'\n",
         "Symmetry operators generated from the space-group symbol R -3 c :H."},
        {"CorundumNumber", "corundum.cif", "_space_group_IT_number 167\n",
         "Symmetry operators generated from the space-group number 167 (R -3 c :H)."},
        {"ForsteriteNonStandardSetting", "forsterite.cif", "_symmetry_space_group_name_H-M 'P b n m'\n",
         "Symmetry operators generated from the space-group symbol P b n m."},
    };
}

class OperatorsFromGroup : public ::testing::TestWithParam<NamingCase> {};

// The reference is read with its own operators and no messages. The stripped text must then give
// exactly one message: the notice naming the source of its operators.
TEST_P(OperatorsFromGroup, ExpandToTheSameCell) {
    const NamingCase& c = GetParam();
    const std::string path = test::ExamplePath(c.example);
    auto withOps = NewModel();
    NullSink quiet;
    ASSERT_TRUE(ReadCifFile(*withOps, path, quiet));

    auto fromGroup = NewModel();
    RecordingSink sink;
    ASSERT_TRUE(ReadCifText(*fromGroup, WithoutOperators(test::ReadFile(path), c.names), path, sink))
        << (sink.messages.empty() ? "" : sink.messages.back());
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0], c.notice);
    EXPECT_EQ(CellAtoms(*fromGroup), CellAtoms(*withOps));
    // Multiplicities of the asymmetric unit as well.
    for (int i = 1; i <= withOps->AClength; ++i) EXPECT_EQ(fromGroup->AC[i].Multiplicity, withOps->AC[i].Multiplicity);
    for (int i = 1; i <= withOps->AAlength; ++i) EXPECT_EQ(fromGroup->AA[i].Multiplicity, withOps->AA[i].Multiplicity);
}

INSTANTIATE_TEST_SUITE_P(Examples, OperatorsFromGroup, ::testing::ValuesIn(NamingCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// An unrecognised name is quoted in the refusal. When no usable name is present, the message is
// just the plain sentence. In both cases the model is left unloaded.
TEST(OperatorsFromGroup, UnknownOrMissingGroupIsRefusedNamingTheSymbol) {
    const std::string path = test::ExamplePath("rutile.cif");
    const std::string text = test::ReadFile(path);
    struct Case {
        std::string names, message;
    } cases[] = {
        {"_symmetry_space_group_name_H-M 'P 42/q q q'\n",
         "No symmetry operators found. Unknown space-group symbol P 42/q q q."},
        {"_space_group_name_Hall '-P 9x'\n", "No symmetry operators found. Unknown Hall symbol -P 9x."},
        {"_space_group_IT_number 0\n", "No symmetry operators found. Unknown space-group number 0."},
        {"", "No symmetry operators found."},
        {"_symmetry_space_group_name_H-M ?\n", "No symmetry operators found."},
    };
    for (const Case& c : cases) {
        auto m = NewModel();
        RecordingSink sink;
        EXPECT_FALSE(ReadCifText(*m, WithoutOperators(text, c.names), path, sink)) << c.names;
        // This must hold before back() is called on the messages.
        ASSERT_FALSE(sink.messages.empty());
        EXPECT_EQ(sink.messages.back(), c.message);
        EXPECT_FALSE(m->Loaded);
    }
}

TEST(OperatorsFromGroup, OperatorListInTheFileWinsOverItsSymbol) {
    // A file with operators reads them, whatever symbol it names (here a wrong one): no notice.
    const std::string path = test::ExamplePath("rutile.cif");
    std::string text = test::ReadFile(path);
    // 12 is the length of the quoted symbol, quotes included.
    text.replace(text.find("'P 42/m n m'"), 12, "'P 1'");
    auto fromText = NewModel(), asIs = NewModel();
    RecordingSink sink;
    NullSink quiet;
    ASSERT_TRUE(ReadCifText(*fromText, text, path, sink));
    ASSERT_TRUE(ReadCifFile(*asIs, path, quiet));
    EXPECT_TRUE(sink.messages.empty());
    // The file's own operators decide the cell, so the wrong symbol changes nothing.
    EXPECT_EQ(CellAtoms(*fromText), CellAtoms(*asIs));
}

}  // namespace
}  // namespace quarzel
