// The built quarzel-cli under faults and crafted input: refused command lines, outputs that
// cannot be written, links and FIFOs at output names, signals during a batch, control
// characters and formulas in what it writes.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cli/batch.hpp"
#include "cli/file_list.hpp"
#include "cli/summary_table.hpp"
#include "cli_test_util.hpp"
#include "support/test_support.hpp"

namespace quarzel::test {
namespace {

namespace fs = std::filesystem;

// Wraps s in single quotes for the shell; any text passed here must itself contain no single
// quote.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Counts only the entries directly in folder, with a subfolder counting as one entry.
// directory_iterator throws if the folder is missing.
int FilesIn(const std::string& folder) {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++n;
    return n;
}

TEST(HostileCli, RefusedCommandLines) {
    TempDir dir("refused");
    dir.write("a.cif", ReadFile(ExamplePath("rutile.cif")));
    dir.write("words.txt", "not a parameter table\n");
    const std::string a = Quote(dir.file("a.cif"));
    // Each case pairs the argument text with a message that only has to appear somewhere in the
    // error output.
    struct Case {
        std::string args, message;
    } cases[] = {
        {"--out '' " + a, "Option --out needs a file or folder name, not an empty text."},
        {"--csv '' " + a, "Option --csv needs a file or folder name, not an empty text."},
        {"--json= " + a, "Option --json needs a file or folder name, not an empty text."},
        {"--csv " + a + " " + a, "The output file " + dir.file("a.cif") + " is one of the input files."},
        {"--table " + Quote(dir.path().string() + "/../" + dir.path().filename().string() + "/a.cif") + " " + a,
         "--table FILE must end in .csv or .jsonl."},
        {"--bvparm " + Quote(dir.file("words.txt")) + " " + a,
         "No bond-valence parameter lines were found in " + dir.file("words.txt")},
        {"--max-rows 0 " + a, "Invalid --max-rows '0': give a whole number from 1 to 1000000000."},
    };
    for (const Case& c : cases) {
        CommandResult r = RunCli(c.args);
        // Status 2 marks a refused command line. The tests below expect status 1 when a run starts
        // but its file work or its output fails.
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
    }
    // One case names a.cif as its own --csv output, so the input must still match the example byte
    // for byte.
    EXPECT_EQ(ReadFile(dir.file("a.cif")), ReadFile(ExamplePath("rutile.cif")));  // not overwritten
}

TEST(HostileCli, ReportThatCannotBeWrittenToStandardOutputFails) {
    // A full disk: the report used to be cut at 4,096 bytes with exit status 0.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // Runs through std::system directly, because RunCli always sends standard output to a capture
    // file. Writes to /dev/full fail with no space left.
    const std::string cmd = std::string("'") + QUARZEL_CLI_PATH + "' --detailed " + Quote(ExamplePath("topaz.cif")) +
                            " >/dev/full 2>/dev/null";
    const int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    // Exit status 1 is expected when the report cannot be written, not 0.
    EXPECT_EQ(WEXITSTATUS(raw), 1);
}

TEST(HostileCli, NonRegularInputsAndOutputTargetsNeitherHangNorAreWrittenThrough) {
    TempDir dir("fifo");
    dir.write("in/rutile.cif", ReadFile(ExamplePath("rutile.cif")));
    // pipe.cif is a FIFO given as an input, so opening it for reading would block until something
    // writes to it.
    ASSERT_EQ(::mkfifo(dir.file("pipe.cif").c_str(), 0600), 0);
    // A FIFO at a report name (it used to block the run forever) and a link planted at the
    // --json name to a file that must not be written.
    ASSERT_EQ(::mkfifo(dir.file("out/rutile-CC-S.out").c_str(), 0600), -1);  // no folder yet
    fs::create_directories(dir.file("out"));
    // The FIFO takes the name that the rutile report gets inside --out, "rutile-CC-S.out".
    ASSERT_EQ(::mkfifo(dir.file("out/rutile-CC-S.out").c_str(), 0600), 0);
    dir.write("victim.txt", "private");
    // r.json is a symbolic link to victim.txt. The run must replace the link with a regular file
    // and leave victim.txt unchanged.
    fs::create_symlink(dir.file("victim.txt"), dir.file("r.json"));

    // /dev/zero is a character device. Both inputs must be refused as not regular files rather
    // than read, and the run ends with status 1.
    CommandResult input = RunCli("-q " + Quote(dir.file("pipe.cif")) + " /dev/zero");
    EXPECT_EQ(input.status, 1);
    // Each message is prefixed with the input path and a colon, so the path appears twice.
    EXPECT_NE(input.err.find(dir.file("pipe.cif") + ": " + dir.file("pipe.cif") + " is not a regular file."),
              std::string::npos) << input.err;
    EXPECT_NE(input.err.find("/dev/zero: /dev/zero is not a regular file."), std::string::npos) << input.err;

    CommandResult report = RunCli("-q --out " + Quote(dir.file("out")) + " " + Quote(dir.file("in/rutile.cif")));
    EXPECT_EQ(report.status, 1);
    EXPECT_NE(report.err.find("Could not write the file \"" + dir.file("out/rutile-CC-S.out") +
                              "\": the existing file is not a regular file"), std::string::npos) << report.err;
    // The FIFO is the only entry left in out, so no temporary report file survives the failed
    // write.
    EXPECT_EQ(FilesIn(dir.file("out")), 1);  // no temporary file left

    CommandResult json = RunCli("-q --json " + Quote(dir.file("r.json")) + " " + Quote(dir.file("in/rutile.cif")));
    // A link at the output name does not fail the run.
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(ReadFile(dir.file("victim.txt")), "private");
    EXPECT_FALSE(fs::is_symlink(dir.file("r.json")));
    // rfind("{", 0) returning 0 means the new file starts with "{".
    EXPECT_EQ(ReadFile(dir.file("r.json")).rfind("{", 0), 0u);

    // A --table in a folder that is not there: the reason is given, as for reports.
    CommandResult table = RunCli("-q --table " + Quote(dir.file("nowhere/t.csv")) + " " + Quote(dir.file("in/rutile.cif")));
    // The system's reason for the missing folder follows the file name in the message.
    EXPECT_EQ(table.status, 1);
    EXPECT_NE(table.err.find("Could not write the file \"" + dir.file("nowhere/t.csv") + "\": No such file or directory"),
              std::string::npos) << table.err;
}

TEST(HostileCli, FolderScanSkipsTheParameterTable) {
    // A bvsparm.cif among the structures used to be calculated as one (and fail).
    TempDir dir("scan");
    dir.write("in/rutile.cif", ReadFile(ExamplePath("rutile.cif")));
    // The parameter table lies in a subfolder and has an upper-case name, yet it must still be
    // skipped by the scan.
    dir.write("in/sub/BVSPARM.cif", "a parameter table, no structure\n");
    CommandResult r = RunCli("-q --table " + Quote(dir.file("t.csv")) + " " + Quote(dir.file("in")));
    EXPECT_EQ(r.status, 0) << r.err;
    // The name must not appear in the summary table at all, not even as a failed row.
    EXPECT_EQ(ReadFile(dir.file("t.csv")).find("BVSPARM"), std::string::npos);
}

TEST(HostileCli, SaveRefusesTitlesThatClashInOneFolder) {
    // Beside each file (--save) two files clash only within one folder; into --out always.
    std::vector<cli::InputFile> files = {{"/d1/x.cif", ""}, {"/d2/x.cif", ""}, {"/d1/x.cif", ""}};
    // An empty output folder stands for reports beside each input. Only same-folder names clash
    // then, and the first of a pair stays unmarked.
    cli::MarkNameClashes(files, "");
    EXPECT_EQ(files[0].error, "");
    EXPECT_EQ(files[1].error, "");
    EXPECT_EQ(files[2].error, "Same name as /d1/x.cif; its reports would replace those in /d1.");
    files = {{"/d1/x.cif", ""}, {"/d2/x.cif", ""}};
    // With an output folder, equal file names clash even across folders, and the message names
    // that folder.
    cli::MarkNameClashes(files, "out");
    EXPECT_EQ(files[1].error, "Same name as /d1/x.cif; its reports would replace those in out.");
}

TEST(HostileCli, ControlCharactersAndFormulasAreHarmlessInTheOutputs) {
    TempDir dir("escape");
    std::string text = ReadFile(ExamplePath("rutile.cif"));
    // Searching with the leading newline finds the Ti1 site label only at the start of a line.
    const std::size_t at = text.find("\nTi1 ");
    ASSERT_NE(at, std::string::npos);
    // Replaces the three letters "Ti1" with a label that starts with "=" and carries a terminal
    // escape sequence ending in a BEL byte.
    text.replace(at + 1, 3, "=Ti1\x1b]0;pwned\x07");
    // The input file name itself also carries an escape byte.
    dir.write("r\x1b[2J.cif", text);
    CommandResult r = RunCli("--csv " + Quote(dir.file("r.csv")) + " --table " + Quote(dir.file("t.csv")) + " " +
                             Quote(dir.file("r\x1b[2J.cif")));
    ASSERT_EQ(r.status, 0) << r.err;
    // No raw ESC or BEL byte may reach the terminal output, the error output or either CSV file.
    for (const std::string& written : {r.out, r.err, ReadFile(dir.file("r.csv")), ReadFile(dir.file("t.csv"))}) {
        EXPECT_EQ(written.find('\x1b'), std::string::npos) << written;
        EXPECT_EQ(written.find('\x07'), std::string::npos) << written;
    }
    // In the report, control bytes are shown as \x escapes with upper-case hex digits.
    EXPECT_NE(r.out.find("=Ti1\\x1B]0;pwned\\x07"), std::string::npos) << r.out;
    // In the CSV, the label cell is quoted and prefixed with an apostrophe, so a spreadsheet does
    // not take it as a formula. The "\r\n" before it shows that the cell starts a row.
    EXPECT_NE(ReadFile(dir.file("r.csv")).find("\r\n\"'=Ti1\\x1B]0;pwned\\x07\","), std::string::npos);
    // The escaped file name fills the table's first column, followed by the status ok.
    EXPECT_NE(ReadFile(dir.file("t.csv")).find("r\\x1B[2J.cif,ok,"), std::string::npos);
}

// Starts quarzel-cli on many files and sends it a signal once the first rows are in.
struct Interrupted {
    // status stays -1 when the child did not exit normally.
    int status = -1;
    std::string table, err;
};

// Runs one batch with --save on dir's "in" folder and fills an Interrupted result. It waits up to
// 600 × 50 ms for the first report, f00-CC-S.out, then sends sig.
Interrupted RunAndSignal(const TempDir& dir, int sig, const std::string& tableName) {
    Interrupted res;
    const std::string table = dir.file(tableName), errFile = dir.file("err.txt");
    const pid_t pid = ::fork();
    // In the child, standard output goes to /dev/null and standard error to err.txt. One job (-j
    // 1) makes files finish one at a time, so many are still waiting when the signal comes. A
    // failed exec exits with 127.
    if (pid == 0) {
        const int devnull = ::open("/dev/null", O_WRONLY);
        const int errFd = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(devnull, 1);
        ::dup2(errFd, 2);
        ::execl(QUARZEL_CLI_PATH, "quarzel-cli", "-q", "-j", "1", "--save", "--table", table.c_str(),
                dir.file("in").c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Wait for the first finished file (its report), then interrupt.
    for (int i = 0; i < 600 && !fs::exists(dir.file("in/f00-CC-S.out")); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(pid, sig);
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    // The program must catch the signal and exit itself. If the signal kills it, status is -1 and
    // the check fails.
    res.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    res.table = ReadFile(table);
    res.err = ReadFile(errFile);
    return res;
}

TEST(HostileCli, SignalStopsTheBatchCleanlyWithTheTableOfWhatFinished) {
    TempDir dir("signal");
    const std::string topaz = ReadFile(ExamplePath("topaz.cif"));
    // Sixty copies of topaz, named f00 to f59; the zero pad keeps the names at equal length.
    for (int i = 0; i < 60; ++i) dir.write("in/f" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".cif", topaz);
    // An exit status of 128 plus the signal number is expected: SIGINT gives 130 and SIGTERM gives
    // 143. The two table formats let both table writers be checked.
    struct Case {
        int sig, status;
        std::string table;
    } cases[] = {{SIGINT, 130, "t.csv"}, {SIGTERM, 143, "t.jsonl"}};
    for (const Case& c : cases) {
        Interrupted r = RunAndSignal(dir, c.sig, c.table);
        EXPECT_EQ(r.status, c.status) << r.err;
        // Every file has its row: finished ones "ok", the rest "not run", none missing.
        std::istringstream lines(r.table);
        std::string line;
        int ok = 0, notRun = 0;
        while (std::getline(lines, line)) {
            // A line counts as ok only if it does not also contain "not run".
            ok += line.find("ok") != std::string::npos && line.find("not run") == std::string::npos;
            notRun += line.find("not run") != std::string::npos;
        }
        EXPECT_GE(ok, 1) << r.table;
        EXPECT_GE(notRun, 1) << r.table;
        // Together the two counts must cover all 60 inputs, so no file's row is missing.
        EXPECT_EQ(ok + notRun, 60) << r.table;
        EXPECT_NE(r.err.find("Stopped by signal " + std::to_string(c.sig)), std::string::npos) << r.err;
        // No temporary file beside the table or the reports.
        for (const auto& e : fs::recursive_directory_iterator(dir.path()))
            EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
        // Removes this round's reports, so the next case waits for a fresh f00 report instead of
        // finding the old one at once.
        for (const auto& e : fs::directory_iterator(dir.file("in")))
            if (e.path().extension() == ".out") fs::remove(e.path());
    }
}

}  // namespace
}  // namespace quarzel::test

namespace quarzel::cli {
namespace {

TEST(BatchFaults, MemoryFailureIsRetriedAloneAndDefaultJobsFollowMemory) {
    // A file fails for memory whenever another runs beside it; alone it succeeds.
    std::atomic<int> running{0};
    // running counts the calls in progress. After 20 ms each call checks whether another overlaps
    // it, and big.cif then throws bad_alloc. With 3 jobs its first try fails, so the batch has to
    // retry it alone.
    FileProcessor process = [&running](const InputFile& f) {
        ++running;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const bool crowded = running.load() > 1;
        FileOutcome r;
        if (f.path == "big.cif" && crowded) {
            --running;
            throw std::bad_alloc();
        }
        r.ok = r.row.ok = true;
        r.report = "report of " + f.path + "\n";
        --running;
        return r;
    };
    std::vector<InputFile> files;
    for (const char* n : {"a.cif", "big.cif", "b.cif", "c.cif", "d.cif", "e.cif"}) files.push_back({n, ""});
    std::ostringstream out, err;
    BatchIo io;
    io.out = &out;
    io.err = &err;
    CliOptions o;
    o.jobs = 3;
    // Exit status 0 and big.cif's report in the output show that the retry alone succeeded.
    EXPECT_EQ(RunBatch(files, o, process, io), 0) << err.str();
    EXPECT_NE(out.str().find("report of big.cif"), std::string::npos);

    // With no memory figure the first argument, 8, is kept. Otherwise it is capped by how many
    // kMemoryPerJob fit: 3 × kMemoryPerJob + 1 gives 3, 0 gives at least 1, and plenty of memory
    // leaves 2.
    EXPECT_EQ(DefaultJobs(8, std::nullopt), 8);
    EXPECT_EQ(DefaultJobs(8, 3 * kMemoryPerJob + 1), 3);
    EXPECT_EQ(DefaultJobs(8, 0), 1);
    EXPECT_EQ(DefaultJobs(2, 100 * kMemoryPerJob), 2);
}

TEST(BatchFaults, StopRequestedMidRunMarksTheRestNotRun) {
    std::atomic<int> stop{0};
    FileProcessor process = [&stop](const InputFile& f) {
        // stop stands for the flag the signal handler sets. Setting it while c.cif runs must let c
        // finish and keep d and e from starting.
        if (f.path == "c.cif") stop = SIGTERM;  // the signal arrives while c is in progress
        FileOutcome r;
        r.ok = r.row.ok = true;
        return r;
    };
    std::vector<InputFile> files;
    for (const char* n : {"a.cif", "b.cif", "c.cif", "d.cif", "e.cif"}) files.push_back({n, ""});
    test::TempDir dir("stop");
    std::ostringstream out, err;
    BatchIo io;
    io.out = &out;
    io.err = &err;
    io.stop = &stop;
    CliOptions o;
    o.jobs = 1;
    o.tableFile = dir.file("t.csv");
    // 128 + SIGTERM is the status of a stopped batch, the same 143 the signal test above expects.
    EXPECT_EQ(RunBatch(files, o, process, io), 128 + SIGTERM);
    const std::string table = test::ReadFile(o.tableFile);
    // Rows start after "\r\n", so each search also checks that the row's first column is the file
    // name.
    EXPECT_NE(table.find("\r\nc.cif,ok,"), std::string::npos) << table;  // finished, not abandoned
    EXPECT_NE(table.find("\r\nd.cif,not run,Not run: the run was interrupted.,"), std::string::npos) << table;
    EXPECT_NE(table.find("\r\ne.cif,not run,"), std::string::npos) << table;
}

TEST(BatchFaults, TableRowsReachTheTemporaryFileAsFilesFinish) {
    // What a crash would leave: the rows written so far, in the table's temporary file.
    test::TempDir dir("rows");
    TableWriter w;
    // Until Finish, the rows go to a temporary file in the same folder rather than to t.jsonl.
    ASSERT_TRUE(w.Open(dir.file("t.jsonl"), ","));
    TableRow row;
    row.file = "a.cif";
    row.ok = true;
    ASSERT_TRUE(w.Add(row));
    std::string tmp;
    // At this point the folder holds only the temporary file, so the last entry seen is that file.
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) tmp = e.path().string();
    EXPECT_EQ(test::ReadFile(tmp).rfind("{\"file\":\"a.cif\",\"status\":\"ok\"", 0), 0u);
    // After Finish the temporary file is gone, and exactly one file, the table, remains.
    ASSERT_TRUE(w.Finish());
    EXPECT_FALSE(std::filesystem::exists(tmp));
    EXPECT_EQ(test::FilesIn(dir.path().string()), 1);
}

TEST(SummaryTableCells, FormulaLikeAndControlTextIsQuoted) {
    struct Case {
        const char* text;
        const char* cell;
    } cases[] = {{"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""}, {"+1", "\"'+1\""}, {"-2", "\"'-2\""},
                 {"@SUM(A1)", "\"'@SUM(A1)\""}, {"a\x1b[2Jb", "a\\x1B[2Jb"}, {"Si1", "Si1"}, {"a,b", "\"a,b\""}};
    // Cells starting with =, +, - or @ are quoted and prefixed with an apostrophe, and their inner
    // quotes are doubled. ESC becomes \x1B, a separator in the text forces quotes, and plain text
    // stays bare.
    for (const Case& c : cases) EXPECT_EQ(CsvTextCell(c.text, ","), c.cell) << c.text;
}

}  // namespace
}  // namespace quarzel::cli
