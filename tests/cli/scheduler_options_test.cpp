// Options for batch schedulers: --files-from, --shard I/N, --resume, --timeout.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "cli/cli.hpp"
#include "cli/options.hpp"
#include "cli_test_util.hpp"
#include "support/test_support.hpp"

namespace quarzel::test {
namespace {

namespace fs = std::filesystem;

// Wraps a path in single quotes before it is joined into the command string given to RunCli.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Reads a JSON-lines table: each non-empty line is parsed as one JSON object and blank lines are
// skipped. A malformed line makes nlohmann::json::parse throw, which fails the test.
std::vector<nlohmann::json> TableRows(const std::string& path) {
    std::vector<nlohmann::json> rows;
    std::istringstream in(ReadFile(path));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) rows.push_back(nlohmann::json::parse(line));
    return rows;
}

// Every example under in/, in nested folders, so that sorting by path matters.
std::vector<std::string> CopyExamples(const TempDir& dir) {
    // The copies alternate between in/a/ and in/b/ in the order directory_iterator yields the .cif
    // files. That order is unspecified, so which example lands in which folder can differ between
    // systems. For example, the first .cif goes to in/a/, the second to in/b/, the third to in/a/.
    std::vector<std::string> paths;
    int i = 0;
    for (const auto& e : fs::directory_iterator(fs::path(QUARZEL_SOURCE_DIR) / "examples")) {
        if (e.path().extension() != ".cif") continue;
        // The counter advances only for .cif files, so skipped entries do not disturb the
        // alternation.
        std::string rel = std::string("in/") + (i++ % 2 ? "b/" : "a/") + e.path().filename().string();
        dir.write(rel, ReadFile(e.path().string()));
        paths.push_back(dir.file(rel));
    }
    return paths;
}

// A rock-salt cell of n^3 sites in P 1: slow enough to overrun a time-out of a few milliseconds.
std::string BigCell(int n) {
    // The edge of 2.82·n Å keeps neighbouring sites 2.82 Å apart. For example, n = 12 gives a
    // 33.84 Å cube holding 12³ = 1728 sites.
    std::ostringstream c;
    c << "data_big\n_cell_length_a " << 2.82 * n << "\n_cell_length_b " << 2.82 * n << "\n_cell_length_c "
      << 2.82 * n << "\n_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
      << "_symmetry_space_group_name_H-M 'P 1'\nloop_\n_symmetry_equiv_pos_as_xyz\n'x, y, z'\n"
      << "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
      << "_atom_site_fract_z\n_atom_site_occupancy\n";
    int k = 0;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y)
            for (int z = 0; z < n; ++z) {
                // The parity of the grid indices alternates Na and Cl as in rock salt. The type
                // symbols carry their charges, so the file reads without the charge options.
                bool na = (x + y + z) % 2 == 0;
                c << (na ? "Na" : "Cl") << ++k << (na ? " Na+ " : " Cl- ") << double(x) / n + 1e-7 << " "
                  << double(y) / n + 1e-7 << " " << double(z) / n + 1e-7 << " 1.0\n";
            }
    return c.str();
}

TEST(SchedulerOptions, ParsedAndRefused) {
    struct Case {
        std::vector<std::string> args;
        std::string error;  // "" = accepted
    };
    const std::vector<Case> cases = {
        {{"--shard", "1/1", "x.cif"}, ""},
        {{"--shard=10/10", "--files-from", "list.txt"}, ""},
        {{"--shard", "0/3", "x.cif"}, "Invalid --shard '0/3': expected I/N with 1 <= I <= N, e.g. 3/10."},
        {{"--shard", "4/3", "x.cif"}, "Invalid --shard '4/3': expected I/N with 1 <= I <= N, e.g. 3/10."},
        {{"--shard", "2", "x.cif"}, "Invalid --shard '2': expected I/N with 1 <= I <= N, e.g. 3/10."},
        {{"--shard", "1/x", "x.cif"}, "Invalid --shard '1/x': expected I/N with 1 <= I <= N, e.g. 3/10."},
        {{"--timeout", "2.5", "x.cif"}, ""},
        {{"--timeout", "0", "x.cif"}, "Invalid --timeout '0': give the seconds per file, a number above 0."},
        {{"--timeout", "soon", "x.cif"}, "Invalid --timeout 'soon': give the seconds per file, a number above 0."},
        {{"--resume", "x.cif"}, "--resume needs --out DIR (the folder whose reports are checked)."},
        {{"--resume", "--out", "o", "x.cif"}, ""},
        {{"--files-from", ""}, "Option --files-from needs a file name or - for standard input."},
    };
    for (const Case& c : cases) {
        cli::ParseResult p = cli::ParseArgs(c.args);
        // Only the first two arguments go into the failure message, so every case must have at
        // least two; each case here does.
        EXPECT_EQ(p.error, c.error) << c.args[0] << " " << c.args[1];
    }
    // One accepted parse checks the stored fields: "3/7" splits into index 3 and count 7, and "-"
    // is kept as the list name meaning standard input.
    cli::ParseResult p = cli::ParseArgs({"--shard", "3/7", "--timeout", "1.5", "--files-from", "-"});
    EXPECT_EQ(p.options.shardIndex, 3);
    EXPECT_EQ(p.options.shardCount, 7);
    // The exact double comparison holds because 1.5 is exactly representable.
    EXPECT_EQ(p.options.timeout, 1.5);
    EXPECT_EQ(p.options.filesFrom, std::vector<std::string>{"-"});
}

// For each shard count n, every shard i/n is run twice: once over the input folder and once from a
// list file in reversed order. Both runs must name the same files, sorted, and all shards of one n
// together must cover every file exactly once.
TEST(SchedulerOptions, ShardsTogetherHoldEveryFileOnceWhateverTheInputOrder) {
    TempDir dir("shard");
    std::vector<std::string> paths = CopyExamples(dir);
    std::vector<std::string> reversed(paths.rbegin(), paths.rend());
    std::string list;
    // "\r\n\n" after each path gives CR LF endings and an empty line between entries. The list
    // reader must therefore strip the CR and skip blank lines.
    for (const auto& p : reversed) list += p + "\r\n\n";  // CR LF and blank lines in the list
    dir.write("list.txt", list);
    // The last count, paths.size() + 2, makes more shards than files. At least two shards are then
    // empty and must still exit with status 0.
    for (int n : {1, 3, 5, static_cast<int>(paths.size()) + 2}) {
        std::map<std::string, int> seen;
        std::vector<std::string> firstOrder;
        for (int i = 1; i <= n; ++i) {
            // Both runs of one shard write the same table file. The rows of run a are copied into
            // files before run b overwrites them.
            std::string table = dir.file("t" + std::to_string(i) + ".jsonl");
            // The same shard from the folder and from the list in another order: the same files.
            CommandResult a = RunCli("-q --shard " + std::to_string(i) + "/" + std::to_string(n) + " --table " +
                                     Quote(table) + " " + Quote(dir.file("in")));
            ASSERT_EQ(a.status, 0) << a.err;
            std::vector<std::string> files;
            for (const auto& row : TableRows(table)) files.push_back(row["file"]);
            CommandResult b = RunCli("-q --shard " + std::to_string(i) + "/" + std::to_string(n) +
                                     " --files-from " + Quote(dir.file("list.txt")) + " --table " + Quote(table));
            ASSERT_EQ(b.status, 0) << b.err;
            std::vector<std::string> fromList;
            for (const auto& row : TableRows(table)) fromList.push_back(row["file"]);
            EXPECT_EQ(files, fromList) << "shard " << i << "/" << n;
            EXPECT_TRUE(std::is_sorted(files.begin(), files.end()));
            // The bound is a ceiling division: each shard holds at most ceil(files / n) entries.
            // For example, 7 files over 3 shards allow (7 + 3 - 1) / 3 = 3 per shard.
            EXPECT_LE(files.size(), (paths.size() + n - 1) / n);
            for (const auto& f : files) ++seen[f];
        }
        // The count of distinct names must equal the number of copied examples, and each name must
        // be seen exactly once. Together these prove the shards are disjoint and cover every file.
        ASSERT_EQ(seen.size(), paths.size()) << n << " parts";
        for (const auto& [f, count] : seen) EXPECT_EQ(count, 1) << f << " in " << n << " parts";
    }
}

TEST(SchedulerOptions, FileListFromStandardInputAndMissingList) {
    TempDir dir("filesfrom");
    std::vector<std::string> paths = CopyExamples(dir);
    // The list has leading spaces before the second path and trailing spaces after it, so the
    // reader must trim whitespace. The rows must come back in list order.
    std::istringstream in(paths[0] + "\n  " + paths[1] + "  \n");
    // cli::Run is called in-process, so "-" reads from std::cin. Its buffer is swapped for the
    // string stream and restored right after the run.
    std::streambuf* old = std::cin.rdbuf(in.rdbuf());
    std::ostringstream out, err;
    int status = cli::Run({"-q", "--files-from", "-", "--table", dir.file("t.jsonl")}, out, err);
    std::cin.rdbuf(old);
    EXPECT_EQ(status, 0) << err.str();
    auto rows = TableRows(dir.file("t.jsonl"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["file"], paths[0]);
    EXPECT_EQ(rows[1]["file"], paths[1]);

    CommandResult missing = RunCli("--files-from " + Quote(dir.file("none.txt")));
    // A list that cannot be read ends with status 2 and a single message on the error stream,
    // prefixed with the program name.
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "quarzel-cli: Cannot read the file list " + dir.file("none.txt") + ".\n");
}

TEST(SchedulerOptions, ResumeRecalculatesExactlyTheFilesWithoutCompleteReports) {
    TempDir dir("resume");
    CopyExamples(dir);
    const std::string out = dir.file("out");
    // The arguments end with a space so that the input folder can be appended. --out makes each
    // input write reports named <stem>-CC-S.out and <stem>-CC-S.pol, which --resume checks.
    const std::string args = "-q --geometry --out " + Quote(out) + " --table " + Quote(dir.file("t.jsonl")) + " ";
    CommandResult first = RunCli(args + Quote(dir.file("in")));
    ASSERT_EQ(first.status, 0) << first.err;
    // Incomplete: a report missing, the other report missing, an empty report (a crash while
    // writing outside the program's own writer). Complete: a report replaced by a marker text
    // that a recalculation would overwrite.
    fs::remove(out + "/rutile-CC-S.out");
    fs::remove(out + "/halite-CC-S.pol");
    dir.write("out/calcite-CC-S.out", "");
    // A marker with a byte-order mark and CR LF is non-empty, so topaz counts as complete. Finding
    // the marker unchanged afterwards shows that a skipped file's reports are not rewritten.
    const std::string marker = "\xEF\xBB\xBFmarker\r\n";
    dir.write("out/topaz-CC-S.pol", marker);

    CommandResult again = RunCli("--resume " + args + Quote(dir.file("in")));
    ASSERT_EQ(again.status, 0) << again.err;
    std::set<std::string> recalculated;
    for (const auto& row : TableRows(dir.file("t.jsonl"))) {
        // The stem of the input path names the example; for example, .../in/a/rutile.cif gives
        // "rutile".
        std::string name = fs::path(row["file"].get<std::string>()).stem().string();
        if (row["status"] == "ok") recalculated.insert(name);
        else EXPECT_EQ(row["status"], "skipped") << name;
    }
    // Exactly the three examples with a missing or empty report are recalculated. Every other row
    // must say "skipped".
    EXPECT_EQ(recalculated, (std::set<std::string>{"rutile", "halite", "calcite"}));
    EXPECT_EQ(ReadFile(out + "/topaz-CC-S.pol"), marker);
    EXPECT_TRUE(fs::exists(out + "/rutile-CC-S.out"));
    EXPECT_TRUE(fs::exists(out + "/halite-CC-S.pol"));
    // Calcite's emptied report has been written again with content.
    EXPECT_GT(fs::file_size(out + "/calcite-CC-S.out"), 3u);

    // Everything complete now: nothing is calculated.
    CommandResult third = RunCli("--resume " + args + Quote(dir.file("in")));
    ASSERT_EQ(third.status, 0) << third.err;
    for (const auto& row : TableRows(dir.file("t.jsonl"))) EXPECT_EQ(row["status"], "skipped");
}

TEST(SchedulerOptions, TimeoutFailsTheSlowFileAndChangesNothingForTheOthers) {
    TempDir dir("timeout");
    std::vector<std::string> paths = CopyExamples(dir);
    // BigCell(12) has 1728 sites, enough to overrun the 0.02 s limit.
    dir.write("in/big.cif", BigCell(12));
    const std::string files = Quote(dir.file("in/a")) + " " + Quote(dir.file("in/big.cif")) + " " + Quote(dir.file("in/b"));
    // Status 1 means at least one file failed. Every file still gets a row, so the table holds the
    // examples plus big.cif.
    CommandResult limited = RunCli("--jobs 2 --timeout 0.02 --table " + Quote(dir.file("t.jsonl")) + " " + files);
    EXPECT_EQ(limited.status, 1);
    auto rows = TableRows(dir.file("t.jsonl"));
    ASSERT_EQ(rows.size(), paths.size() + 1);
    for (const auto& row : rows) {
        if (row["file"] == dir.file("in/big.cif")) {
            EXPECT_EQ(row["status"], "error");
            EXPECT_EQ(row["message"], "Time-out: the calculation took longer than 0.02 s.");
        }
    }
    // The error stream names the timed-out file, followed by ": Time-out".
    EXPECT_NE(limited.err.find(dir.file("in/big.cif") + ": Time-out"), std::string::npos);

    // With a time that every example meets, the outputs are those of a run without time-out:
    // the outcome crosses from the child process unchanged.
    const std::string examples = Quote(dir.file("in/a")) + " " + Quote(dir.file("in/b"));
    // With a limit of 600 s every file runs in a child process. Its console output, error stream
    // and table must match a run without the option.
    CommandResult child = RunCli("--jobs 2 --timeout 600 --table " + Quote(dir.file("c.jsonl")) + " " + examples);
    CommandResult plain = RunCli("--jobs 2 --table " + Quote(dir.file("p.jsonl")) + " " + examples);
    EXPECT_EQ(child.status, 0) << child.err;
    EXPECT_EQ(child.err, plain.err);
    // Drops every line containing "Elapsed time", the only output allowed to differ between the
    // two runs.
    auto strip = [](std::string s) {
        std::string r;
        std::istringstream in(s);
        for (std::string l; std::getline(in, l);)
            if (l.find("Elapsed time") == std::string::npos) r += l + "\n";
        return r;
    };
    EXPECT_EQ(strip(child.out), strip(plain.out));
    EXPECT_EQ(ReadFile(dir.file("c.jsonl")), ReadFile(dir.file("p.jsonl")));
}

}  // namespace
}  // namespace quarzel::test
