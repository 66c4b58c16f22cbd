// quarzel-cli --shapes: the shape table of every polyhedron and the "shape" objects of the JSON document.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli_test_util.hpp"
#include "support/test_support.hpp"

namespace quarzel::test {
namespace {

// Wraps a path in single quotes before it is joined into the command string given to RunCli.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Splits the bytes into rows of comma-separated fields, dropping a trailing CR from each line.
// There is no handling of quoted fields, so a comma inside a field would split it.
std::vector<std::vector<std::string>> CsvRows(const std::string& bytes) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(bytes);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> f;
        std::string field;
        std::istringstream ls(line);
        while (std::getline(ls, field, ',')) f.push_back(field);
        // getline yields no empty last field, so one is added when a line ends in a comma. For
        // example, "a,b," becomes {"a", "b", ""}.
        if (!line.empty() && line.back() == ',') f.push_back("");
        rows.push_back(f);
    }
    return rows;
}

TEST(ShapesOption, OneRowPerPolyhedronOfEveryFileInInputOrder) {
    TempDir dir("shapes");
    // broken.cif has a data block and a single cell length only, so its reading fails.
    dir.write("broken.cif", "data_x\n_cell_length_a 5\n");
    CommandResult r = RunCli("-q -j 2 --shapes " + Quote(dir.file("s.csv")) + " " + Quote(ExamplePath("rutile.cif")) +
                             " " + Quote(dir.file("broken.cif")) + " " + Quote(ExamplePath("fluorite.cif")));
    EXPECT_EQ(r.status, 1);  // the broken file fails; the table is still written
    const std::string bytes = ReadFile(dir.file("s.csv"));
    ASSERT_GE(bytes.size(), 3u);
    // The shape table must begin with the UTF-8 byte-order mark and use CR LF line endings. The
    // mark is cut off before the rows are parsed.
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(bytes.find("\r\n"), std::string::npos);
    const auto rows = CsvRows(bytes.substr(3));
    // The broken file contributes no rows. Rows follow the input order even with two jobs.
    ASSERT_EQ(rows.size(), 5u);  // header, rutile Ti1 and O1, fluorite Ca1 and F1
    ASSERT_EQ(rows[0].size(), 15u);
    EXPECT_EQ(rows[0][0], "Structure");
    EXPECT_EQ(rows[0][4], "Best shape");
    struct Expect {
        const char* structure;
        const char* kind;
        const char* centre;
        const char* cn;
        const char* best;
    };
    const Expect expect[] = {{"rutile", "cation", "Ti1", "6", "OC-6"},
                             {"rutile", "anion", "O1", "3", "TP-3"},
                             {"fluorite", "cation", "Ca1", "8", "CU-8"},
                             {"fluorite", "anion", "F1", "4", "T-4"}};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& row = rows[i + 1];
        ASSERT_EQ(row.size(), 15u) << i;
        EXPECT_EQ(row[0], expect[i].structure);
        EXPECT_EQ(row[1], expect[i].kind);
        EXPECT_EQ(row[2], expect[i].centre);
        EXPECT_EQ(row[3], expect[i].cn);
        EXPECT_EQ(row[4], expect[i].best);
    }
    // Fluorite's cube and tetrahedron are ideal; trigonal O in rutile has no <λ>, σ².
    EXPECT_EQ(rows[3][5], "0.000");
    EXPECT_EQ(rows[3][8], "1.0000");
    EXPECT_EQ(rows[3][9], "0.00");
    EXPECT_EQ(rows[2][8], "");
    EXPECT_EQ(rows[2][10], "");
}

// With --timeout every file runs in a child process and its outcome comes back through a pipe:
// the shape rows (NaN fields included) and the summary row come back whole.
TEST(ShapesOption, FilesRunInChildProcessesGiveTheSameTables) {
    TempDir dir("shapes_timeout");
    const std::string files = Quote(ExamplePath("rutile.cif")) + " " + Quote(ExamplePath("fluorite.cif"));
    for (const char* timeout : {"", "--timeout 60 "}) {
        // An empty option string gives the "thread" run and "--timeout 60 " the "child" run. Both
        // the shape tables and the summary tables must match byte for byte.
        const std::string suffix = *timeout ? "child" : "thread";
        CommandResult r = RunCli(std::string("-q ") + timeout + "--shapes " + Quote(dir.file(suffix + ".csv")) +
                                 " --table " + Quote(dir.file(suffix + "_table.csv")) + " " + files);
        EXPECT_EQ(r.status, 0) << suffix;
    }
    const std::string shapes = ReadFile(dir.file("thread.csv"));
    EXPECT_EQ(CsvRows(shapes).size(), 5u);
    EXPECT_EQ(ReadFile(dir.file("child.csv")), shapes);
    EXPECT_EQ(ReadFile(dir.file("child_table.csv")), ReadFile(dir.file("thread_table.csv")));
}

TEST(ShapesOption, JsonGainsShapeObjectsOnlyWhenAskedAndReportsStayTheSame) {
    TempDir dir("shapes-json");
    const std::string cif = Quote(ExamplePath("perovskite_srtio3.cif"));
    CommandResult with = RunCli("--json " + Quote(dir.file("a.json")) + " --shapes " + Quote(dir.file("s.csv")) + " " + cif);
    CommandResult without = RunCli("--json " + Quote(dir.file("b.json")) + " " + cif);
    ASSERT_EQ(with.status, 0) << with.err;
    ASSERT_EQ(without.status, 0) << without.err;
    // Removes every whole line containing "Elapsed time", newline included, so the remaining
    // console reports must be identical.
    static const std::regex elapsed("[^\n]*Elapsed time:[^\n]*\n?");
    EXPECT_EQ(std::regex_replace(with.out, elapsed, ""), std::regex_replace(without.out, elapsed, ""));

    const auto a = nlohmann::json::parse(ReadFile(dir.file("a.json")));
    const auto b = nlohmann::json::parse(ReadFile(dir.file("b.json")));
    // No cation polyhedron of the run without --shapes has a "shape" key; shape objects appear
    // only when asked for.
    for (const auto& c : b["cation_polyhedra"]) EXPECT_FALSE(c.contains("shape"));
    const auto& sr = a["cation_polyhedra"][0];
    ASSERT_EQ(sr["label"], "Sr1");
    const auto& s = sr["shape"];
    EXPECT_EQ(s["best"], "CO-12");
    EXPECT_NEAR(s["best_measure"].get<double>(), 0, 1e-6);
    EXPECT_EQ(s["next"], "IC-12");
    // The measures array must hold five entries for the twelve-coordinate Sr1.
    EXPECT_EQ(s["measures"].size(), 5u);
    EXPECT_EQ(s["index_shape"], "CO-12");
    EXPECT_NEAR(s["quadratic_elongation"].get<double>(), 1, 1e-9);
    EXPECT_NEAR(s["angle_variance"].get<double>(), 0, 1e-9);
    const auto& o = a["anion_polyhedra"][0]["shape"];
    EXPECT_EQ(o["best"], "OC-6");
    EXPECT_GT(o["quadratic_elongation"].get<double>(), 1.01);  // two short Ti-O, four long Sr-O
}

}  // namespace
}  // namespace quarzel::test
