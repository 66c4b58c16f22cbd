// The built quarzel-cli end to end: mixed folders, exit status, --jobs independence, saved reports, tables, JSON.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "cli/app.hpp"
#include "cli_test_util.hpp"
#include "support/test_support.hpp"

namespace quarzel::test {
namespace {

namespace fs = std::filesystem;

// Report lines that differ from run to run (timings) are left out of comparisons.
std::string WithoutTimes(const std::string& s) {
    // Compiled once. The pattern removes the whole line holding "Elapsed time:" together with its
    // newline, and also a last line that has no newline.
    static const std::regex elapsed("[^\n]*Elapsed time:[^\n]*\n?");
    return std::regex_replace(s, elapsed, "");
}

// Single quotes keep a temporary path that contains spaces together as one argument in the command
// string.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// A folder of two good structures, one in a subfolder, an empty file and a cut-off file.
void MakeMixedFolder(const TempDir& dir) {
    dir.write("in/rutile.cif", ReadFile(ExamplePath("rutile.cif")));
    dir.write("in/sub/halite.cif", ReadFile(ExamplePath("halite.cif")));
    dir.write("in/empty.cif", "");
    std::string cut = ReadFile(ExamplePath("rutile.cif"));
    // Keeping only the first third of a valid file leaves it cut off, so it fails like the empty
    // file while the other two succeed.
    dir.write("in/broken.cif", cut.substr(0, cut.size() / 3));
}

// Failures must not stop the batch. Each good file gets a report named stem plus "-CC-S.out" in
// the output folder, and each failed file gets no report but appears by full path on stderr and as
// an error row in the table.
TEST(CliBinary, MixedFolderWritesGoodReportsAndNamesEveryFailure) {
    TempDir dir("mixed");
    MakeMixedFolder(dir);
    CommandResult r = RunCli("-q --out " + Quote(dir.file("out")) + " --table " + Quote(dir.file("t.csv")) + " " +
                             Quote(dir.file("in")));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(fs::exists(dir.file("out/rutile-CC-S.out")));
    EXPECT_TRUE(fs::exists(dir.file("out/halite-CC-S.out")));
    EXPECT_FALSE(fs::exists(dir.file("out/empty-CC-S.out")));
    EXPECT_NE(r.err.find(dir.file("in/empty.cif") + ": "), std::string::npos);
    EXPECT_NE(r.err.find(dir.file("in/broken.cif") + ": "), std::string::npos);
    std::string table = ReadFile(dir.file("t.csv"));
    EXPECT_NE(table.find(dir.file("in/empty.cif") + ",error,"), std::string::npos);
    EXPECT_NE(table.find(dir.file("in/broken.cif") + ",error,"), std::string::npos);
    EXPECT_NE(table.find(dir.file("in/rutile.cif") + ",ok,"), std::string::npos);
    EXPECT_NE(table.find(dir.file("in/sub/halite.cif") + ",ok,"), std::string::npos);

    // Only the good files: every file succeeds, status 0.
    CommandResult good = RunCli("-q " + Quote(dir.file("in/rutile.cif")) + " " + Quote(dir.file("in/sub")));
    EXPECT_EQ(good.status, 0) << good.err;
}

TEST(CliBinary, OneAndTwoJobsGiveTheSameOutputs) {
    TempDir dir("jobs");
    MakeMixedFolder(dir);
    dir.write("in/calcite.cif", ReadFile(ExamplePath("calcite.cif")));
    dir.write("in/spinel.cif", ReadFile(ExamplePath("spinel.cif")));
    CommandResult runs[2];
    for (int j = 1; j <= 2; ++j) {
        std::string n = std::to_string(j);
        // The run uses the detailed report, its own output folder and its own JSON-lines table, so
        // each output of one job and of two jobs can be compared.
        runs[j - 1] = RunCli("--jobs " + n + " --detailed --out " + Quote(dir.file("out" + n)) + " --table " +
                             Quote(dir.file("t" + n + ".jsonl")) + " " + Quote(dir.file("in")));
    }
    EXPECT_EQ(runs[0].status, runs[1].status);
    EXPECT_EQ(WithoutTimes(runs[0].out), WithoutTimes(runs[1].out));
    EXPECT_EQ(runs[0].err, runs[1].err);
    EXPECT_EQ(ReadFile(dir.file("t1.jsonl")), ReadFile(dir.file("t2.jsonl")));
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir.file("out1"))) {
        ++files;
        EXPECT_EQ(WithoutTimes(ReadFile(e.path().string())),
                  WithoutTimes(ReadFile(dir.file("out2/" + e.path().filename().string()))))
            << e.path();
    }
    // The six inputs include the empty and the cut-off file, which write nothing, so 6 − 2 = 4
    // reports are expected in each folder.
    EXPECT_EQ(files, 4);
}

TEST(CliBinary, SavedReportHasTheStdoutLinesWithBomAndCrLf) {
    TempDir dir("save");
    dir.write("rutile.cif", ReadFile(ExamplePath("rutile.cif")));
    struct Case {
        std::string args, suffix;
    } cases[] = {{"", "-CC-S.out"}, {"--detailed", "-CC-D.out"}, {"--view anion", "-AC-S.out"},
                 {"--view anion --detailed", "-AC-D.out"}};
    for (const auto& c : cases) {
        CommandResult r = RunCli("--save " + c.args + " " + Quote(dir.file("rutile.cif")));
        ASSERT_EQ(r.status, 0) << c.args << r.err;
        std::string saved = ReadFile(dir.file("rutile" + c.suffix));
        ASSERT_EQ(saved.rfind("\xEF\xBB\xBF", 0), 0u) << c.suffix;
        // The first three bytes are the byte-order mark checked just above, so the comparison
        // starts after them.
        std::string asLf = std::regex_replace(saved.substr(3), std::regex("\r\n"), "\n");
        // Turning each CR LF into LF removes one byte per line. The saved length therefore equals
        // the LF text's length plus its newline count only when every newline was preceded by a
        // CR.
        EXPECT_EQ(saved.substr(3).size(), asLf.size() + std::count(asLf.begin(), asLf.end(), '\n'))
            << "every line ends in CR LF";
        EXPECT_EQ(WithoutTimes(asLf), WithoutTimes(r.out)) << c.suffix;
        // The bond-valence source still goes to stderr when the report is also saved.
        EXPECT_NE(r.err.find("Bond-valence parameters: "), std::string::npos);
    }
}

TEST(CliBinary, JsonDocumentHoldsThePolyhedra) {
    TempDir dir("json");
    // "-q" keeps the report off stdout, so only the JSON file is examined.
    CommandResult r = RunCli("-q --json " + Quote(dir.file("r.json")) + " " + Quote(ExamplePath("rutile.cif")));
    ASSERT_EQ(r.status, 0) << r.err;
    nlohmann::json j = nlohmann::json::parse(ReadFile(dir.file("r.json")));
    EXPECT_EQ(j["schema_version"], 1);
    EXPECT_EQ(j["title"], "rutile");
    ASSERT_EQ(j["cation_polyhedra"].size(), 1u);  // Ti1
    ASSERT_EQ(j["anion_polyhedra"].size(), 1u);   // O1
    const auto& ti = j["cation_polyhedra"][0];
    EXPECT_EQ(ti["label"], "Ti1");
    // Each ligand is listed once, so the ligand count matches the coordination number.
    EXPECT_EQ(ti["ligands"].size(), ti["coordination_number"].get<std::size_t>());
    // Rutile: TiO6 octahedron with four shorter and two longer Ti-O bonds near 1.95-1.98 Å.
    const auto& l1 = ti["ligands"][0];
    EXPECT_GT(l1["distance"].get<double>(), 1.9);
    EXPECT_LT(l1["distance"].get<double>(), 2.0);
    EXPECT_NEAR(ti["econ"].get<double>(), 6.0, 0.1);
    EXPECT_TRUE(j["results"]["gii"].is_number());
}

TEST(CliBinary, AssignedStatesInReportTableAndJson) {
    // Rutile without its states and with "O2-" given: Ti1 assigned, O1 as given.
    TempDir dir("auto");
    std::string text = ReadFile(ExamplePath("rutile.cif"));
    // Only the first occurrence of each text is replaced, which leaves a copy of rutile with no
    // oxidation states in it.
    text.replace(text.find("Ti4+"), 4, "Ti");
    text.replace(text.find("O2-"), 3, "O");
    dir.write("bare.cif", text);
    CommandResult r = RunCli("--oxidation auto,O=-2 --json " + Quote(dir.file("r.json")) + " --table " +
                             Quote(dir.file("t.jsonl")) + " " + Quote(dir.file("bare.cif")));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\n  Oxidation states assigned from bond valence sums: Ti1 4+\n"), std::string::npos) << r.out;
    nlohmann::json j = nlohmann::json::parse(ReadFile(dir.file("r.json")));
    ASSERT_EQ(j["oxidation_states"].size(), 2u);
    EXPECT_EQ(j["oxidation_states"][0], (nlohmann::json{{"label", "Ti1"}, {"element", "Ti"}, {"state", 4.0}, {"source", "assigned"}}));
    EXPECT_EQ(j["oxidation_states"][1]["source"], "--oxidation");
    nlohmann::json row = nlohmann::json::parse(ReadFile(dir.file("t.jsonl")));
    EXPECT_EQ(row["oxidation_states"][0]["source"], "assigned");
    EXPECT_EQ(row["oxidation_states"][1]["source"], "--oxidation");
    // The same report as the file with its states, but for the header line.
    CommandResult asIs = RunCli(Quote(ExamplePath("rutile.cif")));
    ASSERT_EQ(asIs.status, 0);
    EXPECT_EQ(asIs.out.find("Oxidation states assigned"), std::string::npos);
    std::string expected = WithoutTimes(asIs.out);
    std::string got = WithoutTimes(r.out);
    got = std::regex_replace(got, std::regex("  Oxidation states assigned[^\n]*\n"), "");
    // Once the extra report line is removed and the title is renamed, the report must match the
    // untouched rutile run exactly, so the assigned state 4+ changes nothing else.
    got = std::regex_replace(got, std::regex("bare"), "rutile");
    EXPECT_EQ(got, expected);
    // Without auto the bare file is refused as before.
    EXPECT_NE(RunCli(Quote(dir.file("bare.cif"))).status, 0);
}

TEST(CliBinary, JsonOfLabelsThatAreNotUtf8) {
    // A Latin-1 byte in a label (found by the pipeline fuzzer): the document is still written,
    // with U+FFFD in place of the bad byte.
    TempDir dir("latin1");
    std::string text = ReadFile(ExamplePath("rutile.cif"));
    // The search finds the line that begins with the label. Replacing the three characters after
    // the newline swaps "Ti1" for the same label with a byte that is not valid UTF-8.
    std::size_t at = text.find("\nTi1 ");
    ASSERT_NE(at, std::string::npos);
    text.replace(at + 1, 3, "Ti\xE9" "1");
    dir.write("r.cif", text);
    CommandResult r = RunCli("-q --json " + Quote(dir.file("r.json")) + " " + Quote(dir.file("r.cif")));
    ASSERT_EQ(r.status, 0) << r.err;
    nlohmann::json j = nlohmann::json::parse(ReadFile(dir.file("r.json")));
    EXPECT_EQ(j["cation_polyhedra"][0]["label"].get<std::string>().rfind("Ti\xEF\xBF\xBD", 0), 0u);
}

TEST(CliBinary, ChosenCoordinationNumbersLimitThePolyhedra) {
    // Forsterite: SiO4 tetrahedra and MgO6 octahedra; within 4 Å far more O atoms are found.
    TempDir dir("coord");
    // Giving coordination numbers per site switches the threshold mode, reported in the settings
    // as "polyhedron", and limits each polyhedron to the given count.
    CommandResult r = RunCli("-q --coordination Si1=4,Mg1=6,Mg2=6 --json " + Quote(dir.file("f.json")) + " " +
                             Quote(ExamplePath("forsterite.cif")));
    ASSERT_EQ(r.status, 0) << r.err;
    nlohmann::json j = nlohmann::json::parse(ReadFile(dir.file("f.json")));
    EXPECT_EQ(j["settings"]["threshold_mode"], "polyhedron");
    for (const auto& c : j["cation_polyhedra"])
        EXPECT_EQ(c["coordination_number"], c["label"] == "Si1" ? 4 : 6) << c["label"];
}

TEST(CliBinary, GeometryReportTableAndJson) {
    TempDir dir("geometry");
    dir.write("rutile.cif", ReadFile(ExamplePath("rutile.cif")));
    // Rutile with its TiO6 octahedron and OTi3 triangle chosen as the coordinations.
    CommandResult r = RunCli("--geometry --save --coordination Ti1=6,O1=3 --csv " + Quote(dir.file("g.csv")) +
                             " --json " + Quote(dir.file("g.json")) + " " + Quote(dir.file("rutile.cif")));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("COORDINATION GEOMETRY"), std::string::npos);
    // Both reports are saved, as the desktop program's autosave writes both views it shows.
    EXPECT_TRUE(fs::exists(dir.file("rutile-CC-S.out")));
    std::string pol = ReadFile(dir.file("rutile-CC-S.pol"));
    // The ".pol" report, after its byte-order mark and with CR LF turned into LF, matches stdout
    // apart from timings.
    EXPECT_EQ(WithoutTimes(std::regex_replace(pol.substr(3), std::regex("\r\n"), "\n")), WithoutTimes(r.out));
    std::string csv = ReadFile(dir.file("g.csv"));
    EXPECT_NE(csv.find("Ideal polyhedron type"), std::string::npos);
    // The CSV must hold the geometry column heading and a row for Ti1 with coordination 6.
    EXPECT_NE(csv.find("Ti1,6,"), std::string::npos);
    nlohmann::json j = nlohmann::json::parse(ReadFile(dir.file("g.json")));
    const auto& g = j["cation_polyhedra"][0]["geometry"];
    EXPECT_EQ(g["ideal_polyhedron"], "octahedron");
    // A slightly distorted octahedron: 8 triangular faces, volume near the ideal 4/3 d^3 with
    // d = 1.96 Å, i.e. about 10.0 Å^3.
    EXPECT_EQ(g["triangles"].size(), 8u);
    EXPECT_NEAR(g["volume"].get<double>(), 10.0, 0.3);
    EXPECT_FALSE(j["anion_polyhedra"][0].contains("geometry"));  // only the calculated view
}

TEST(CliBinary, SettingsRefusedWithTheDialogMessages) {
    struct Case {
        std::string args, message;
    } cases[] = {{"--max-radius 5.01", "Maximum coordination radius too high."},
                 {"--min-dihedral 149.9", "Invalid minimum dihedral angle (150-180\u00b0)"},
                 {"--bond-type Si:O=x", "Invalid Si : O bond length."}};
    for (const auto& c : cases) {
        CommandResult r = RunCli(c.args + " " + Quote(ExamplePath("rutile.cif")));
        // Invalid settings give status 2 with the message on stderr and nothing on stdout. A run
        // with no arguments at all also gives 2.
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(RunCli("").status, 2);
    // --csv and --json describe one structure.
    CommandResult two = RunCli("--csv x.csv " + Quote(ExamplePath("rutile.cif")) + " " + Quote(ExamplePath("halite.cif")));
    EXPECT_EQ(two.status, 2);
    EXPECT_NE(two.err.find("--csv and --json take one input file; 2 were given"), std::string::npos);
    TempDir empty("empty");
    // An empty folder is not a usage error but a failed run, so it gives status 1 with the message
    // "No CIF file found.".
    CommandResult none = RunCli(Quote(empty.path().string()));
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("No CIF file found."), std::string::npos);
    // The help text lists the options and exits with status 0.
    CommandResult help = RunCli("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--bond-type"), std::string::npos);
}

TEST(CliBinary, SitesListsTheSiteTable) {
    // "--sites" prints the structure's title and its site labels, and exits 0.
    CommandResult r = RunCli("--sites " + Quote(ExamplePath("rutile.cif")));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Title: rutile"), std::string::npos);
    EXPECT_NE(r.out.find("Ti1"), std::string::npos);
}

TEST(CliApp, DecimalCommaLocaleSeparatesCsvFieldsBySemicolon) {
    TempDir dir("csv");
    std::ostringstream out, err;
    // The in-process entry point takes the decimal separator ",", so CSV fields are split by ";"
    // while numbers keep ".". The expected first line is the input-file field followed by nine
    // empty fields.
    int st = cli::RunCli({"-q", "--csv", dir.file("r.csv"), ExamplePath("rutile.cif")}, out, err, ",", false);
    ASSERT_EQ(st, 0) << err.str();
    std::string csv = ReadFile(dir.file("r.csv"));
    EXPECT_EQ(csv.rfind("\xEF\xBB\xBF" "Input file: rutile.cif;;;;;;;;;\r\n", 0), 0u) << csv.substr(0, 80);
    EXPECT_NE(csv.find("Ti1;"), std::string::npos);
    EXPECT_EQ(csv.find(','), std::string::npos);  // numbers keep "." and fields use ";"
}

}  // namespace
}  // namespace quarzel::test
