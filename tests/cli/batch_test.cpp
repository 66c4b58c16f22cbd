// Batch runs with a stand-in file processor: input order, failures, exit status, --jobs independence, the summary table.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "cli/batch.hpp"
#include "cli/file_list.hpp"
#include "cli/progress.hpp"
#include "cli/summary_table.hpp"
#include "cli_test_util.hpp"
#include "support/test_support.hpp"

namespace quarzel::cli {
namespace {

// Succeeds for names containing "good", fails otherwise; later files finish first so that the
// completion order differs from the input order.
FileOutcome FakeProcess(const InputFile& f) {
    // The delay comes from the name length alone: "a-good.cif" has 10 characters and waits 1 ms,
    // while "b-bad.cif" has 9 and waits 0 ms. With several jobs, completion order can therefore
    // differ from input order.
    std::this_thread::sleep_for(std::chrono::milliseconds(f.path.size() % 3));
    FileOutcome r;
    // Success depends only on the name, so every run of a given list gives the same outcomes
    // whatever the job count.
    r.ok = f.path.find("good") != std::string::npos;
    r.report = "report of " + f.path + "\n";
    if (r.ok) {
        r.row.ok = true;
        r.row.formula = "SiO2";
        r.row.sites = 2;
        r.row.gii = 0.125;
        // Every good file reports the same source, which lets the first test check that the source
        // line is printed only once.
        r.bvSource = "built-in";
    } else {
        // The same text goes to the error stream and to the table row, so both the stderr checks
        // and the table checks can find it.
        r.error = r.row.message = "Error reading occupancies.";
    }
    return r;
}

struct BatchRun {
    int status;
    std::string out, err;
};

// The options are taken by value, so setting jobs here leaves the caller's copy unchanged. Both
// streams are captured as strings so that runs can be compared.
BatchRun RunFake(const std::vector<InputFile>& files, CliOptions o, int jobs) {
    o.jobs = jobs;
    std::ostringstream out, err;
    BatchIo io;
    io.out = &out;
    io.err = &err;
    int st = RunBatch(files, o, FakeProcess, io);
    return {st, out.str(), err.str()};
}

std::vector<InputFile> Files(std::initializer_list<const char*> names) {
    std::vector<InputFile> v;
    // An empty second field means the file had no error when collected. The first test passes a
    // non-empty one for a file that cannot be read.
    for (const char* n : names) v.push_back({n, ""});
    return v;
}

TEST(Batch, SameOutputForOneAndManyJobs) {
    auto files = Files({"a-good.cif", "b-bad.cif", "c-good.cif", "d-good.cif", "e-bad.cif", "f-good.cif"});
    // This entry already carries its error, so it counts as a failure without FakeProcess
    // returning one. With two bad names as well, the exit status is 1.
    files.push_back({"missing.cif", "No such file or folder."});
    BatchRun one = RunFake(files, {}, 1), four = RunFake(files, {}, 4);
    EXPECT_EQ(one.out, four.out);
    EXPECT_EQ(one.err, four.err);
    EXPECT_EQ(one.status, 1);
    EXPECT_EQ(four.status, 1);
    // Reports come in input order with a header per file.
    EXPECT_LT(one.out.find("==> a-good.cif <=="), one.out.find("==> c-good.cif <=="));
    EXPECT_LT(one.out.find("==> d-good.cif <=="), one.out.find("==> f-good.cif <=="));
    // Every failure is named with its file; the bond-valence source is said once.
    EXPECT_NE(one.err.find("b-bad.cif: Error reading occupancies."), std::string::npos);
    EXPECT_NE(one.err.find("missing.cif: No such file or folder."), std::string::npos);
    // find and rfind agree only when the text occurs at most once in the error stream.
    EXPECT_EQ(one.err.find("Bond-valence parameters: built-in"), one.err.rfind("Bond-valence parameters: built-in"));
}

// A single input gets its report with no "==> name <==" header, and the quiet option suppresses
// the report altogether.
TEST(Batch, AllGoodGivesZeroAndSingleFileHasNoHeader) {
    BatchRun r = RunFake(Files({"good.cif"}), {}, 2);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "report of good.cif\n");
    CliOptions quiet;
    quiet.quiet = true;
    EXPECT_EQ(RunFake(Files({"good.cif"}), quiet, 1).out, "");
}

// The exception is turned into this file's failure, with "Internal error: " before its message.
// The files after it are still processed and their reports printed.
TEST(Batch, ExceptionInOneFileIsThatFilesFailure) {
    FileProcessor throwing = [](const InputFile& f) -> FileOutcome {
        if (f.path == "boom.cif") throw std::runtime_error("index out of range");
        return FakeProcess(f);
    };
    std::ostringstream out, err;
    BatchIo io;
    io.out = &out;
    io.err = &err;
    CliOptions o;
    o.jobs = 2;
    EXPECT_EQ(RunBatch(Files({"good.cif", "boom.cif", "good2.cif"}), o, throwing, io), 1);
    EXPECT_NE(err.str().find("boom.cif: Internal error: index out of range"), std::string::npos);
    EXPECT_NE(out.str().find("report of good2.cif"), std::string::npos);
}

// The table's extension picks the format. ".csv" gives a UTF-8 byte-order mark, CR LF line ends
// and empty fields for unset values; ".jsonl" gives one object per file, with null for an unset
// iteration count.
TEST(Batch, TableNamesEveryFile) {
    test::TempDir dir("table");
    CliOptions o;
    o.tableFile = dir.file("t.csv");
    RunFake(Files({"x-good.cif", "y-bad.cif"}), o, 2);
    std::string csv = test::ReadFile(o.tableFile);
    ASSERT_EQ(csv.rfind("\xEF\xBB\xBF", 0), 0u);
    EXPECT_NE(csv.find("\r\nx-good.cif,ok,,SiO2,2,,,,,,0.125,,built-in,\r\n"), std::string::npos);
    EXPECT_NE(csv.find("\r\ny-bad.cif,error,Error reading occupancies.,"), std::string::npos);

    o.tableFile = dir.file("t.jsonl");
    RunFake(Files({"x-good.cif", "y-bad.cif"}), o, 2);
    std::string jl = test::ReadFile(o.tableFile);
    EXPECT_NE(jl.find("{\"file\":\"x-good.cif\",\"status\":\"ok\""), std::string::npos);
    EXPECT_NE(jl.find("\"status\":\"error\",\"message\":\"Error reading occupancies.\""), std::string::npos);
    EXPECT_NE(jl.find("\"gii\":0.125"), std::string::npos);
    EXPECT_NE(jl.find("\"iterations\":null"), std::string::npos);
}

// The separator is a parameter. A field is quoted when it holds the separator or a quote, so
// "a;b.cif" is quoted with ";" and left bare with ",". The 1.5 lands in the seventh field.
TEST(SummaryTable, SemicolonSeparatorAndQuoting) {
    TableRow r;
    r.file = "a;b.cif";
    r.message = "said \"no\"";
    r.mapdCations = 1.5;
    auto lines = TableCsvLines({r}, ";");
    ASSERT_EQ(lines.size(), 2u);
    // Fields with the separator or a quote are quoted, quotes doubled.
    EXPECT_EQ(lines[1], "\"a;b.cif\";error;\"said \"\"no\"\"\";;;;1.5;;;;;;;");
    EXPECT_EQ(TableCsvLines({r}, ",")[1], "a;b.cif,error,\"said \"\"no\"\"\",,,,1.5,,,,,,,");
    // The oxidation states column: each site row's state and source.
    r.oxidation = {{"Fe1", "Fe", 3, "assigned"}, {"O1", "O", -2, "file"}};
    EXPECT_EQ(TableCsvLines({r}, ",")[1], "a;b.cif,error,\"said \"\"no\"\"\",,,,1.5,,,,,,,Fe1 3 assigned; O1 -2 file");
}

// A folder is searched recursively for names ending in .cif in any letter case and sorted by path,
// so "A.CIF" comes before "b.cif". Files named explicitly follow in argument order, and a missing
// one carries its error.
TEST(InputFiles, FoldersRecurseForCifInPathOrder) {
    test::TempDir dir("files");
    dir.write("b.cif", "");
    dir.write("A.CIF", "");
    dir.write("notes.txt", "");
    dir.write("sub/c.cif", "");
    dir.write("sub/deeper/d.Cif", "");
    auto files = CollectInputFiles({dir.path().string(), dir.file("notes.txt"), dir.file("gone.cif")});
    std::vector<std::string> names;
    // Names are made relative to the temporary folder so that the expectation does not depend on
    // where that folder lives.
    for (auto& f : files) names.push_back(std::filesystem::path(f.path).lexically_relative(dir.path()).string());
    EXPECT_EQ(names, (std::vector<std::string>{"A.CIF", "b.cif", "sub/c.cif", "sub/deeper/d.Cif", "notes.txt",
                                               "gone.cif"}));
    EXPECT_EQ(files[4].error, "");  // a file named explicitly is taken whatever its extension
    EXPECT_EQ(files[5].error, "No such file or folder.");
}

}  // namespace
}  // namespace quarzel::cli

namespace quarzel::cli {
namespace {

TEST(Progress, TextAndPlainFinalLine) {
    // The time has one decimal (3.44 gives 3.4, 0.04 gives 0.0), and the failed count is added
    // only when it is not zero.
    EXPECT_EQ(ProgressText(12, 510, 3.44, 0), "12/510 files, 3.4 s");
    EXPECT_EQ(ProgressText(3, 3, 0.04, 1), "3/3 files, 0.0 s, 1 failed");
    CliOptions o;
    o.progress = true;
    std::ostringstream out, err;
    BatchIo io;
    io.out = &out;
    io.err = &err;
    RunBatch({{"a-good.cif", ""}, {"b-bad.cif", ""}}, o, FakeProcess, io);
    // Not a terminal: no control characters, one plain closing line.
    EXPECT_EQ(err.str().find('\r'), std::string::npos);
    EXPECT_NE(err.str().find("progress: 2/2 files, "), std::string::npos);
    EXPECT_NE(err.str().find(", 1 failed\n"), std::string::npos);
    // Without --progress and without a terminal nothing is said about progress.
    std::ostringstream err2;
    io.err = &err2;
    o.progress = false;
    RunBatch({{"a-good.cif", ""}, {"b-bad.cif", ""}}, o, FakeProcess, io);
    EXPECT_EQ(err2.str().find("progress"), std::string::npos);
}

// rutile.cif is reached both through folder a and by its own path, yet it is kept once.
// b/rutile.cif keeps its own entry but gets an error, because its report name would collide with
// the first file's in "out".
TEST(InputFiles, SameFileOnceAndNameClashesInOneOutputFolder) {
    test::TempDir dir("clash");
    dir.write("a/rutile.cif", "");
    dir.write("b/rutile.cif", "");
    auto files = CollectInputFiles({dir.file("a"), dir.file("a/rutile.cif"), dir.file("b")});
    ASSERT_EQ(files.size(), 2u);  // a/rutile.cif reached twice counts once
    MarkNameClashes(files, "out");
    EXPECT_EQ(files[0].error, "");
    EXPECT_EQ(files[1].error, "Same name as " + dir.file("a/rutile.cif") + "; its reports would replace those in out.");
}

}  // namespace
}  // namespace quarzel::cli
