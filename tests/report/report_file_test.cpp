// Tests of report and table file writing: encoding, line ends, replacement, failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "report/csv_export.hpp"
#include "report/report_file.hpp"
#include "report/report_fixture.hpp"
#include "report/results.hpp"
#include "support/test_support.hpp"

namespace quarzel {
namespace {

namespace fs = std::filesystem;

// A fresh, empty folder per test.
class ReportFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("quarzel_report_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    int FilesIn(const fs::path& p) const {
        int n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(p)) ++n;
        return n;
    }
    fs::path dir;
};

TEST_F(ReportFile, Utf8WithByteOrderMarkAndCrLf) {
    const std::string path = (dir / "out.txt").string();
    RecordingSink sink;
    ASSERT_TRUE(WriteTextLines(path, {"  ΔR 1.000 Å", " ", ""}, sink));
    EXPECT_EQ(test::ReadFile(path), "\xEF\xBB\xBF  \xCE\x94R 1.000 \xC3\x85\r\n \r\n\r\n");
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_EQ(FilesIn(dir), 1);  // no temporary file left behind
}

TEST_F(ReportFile, ReplacesExistingFile) {
    const std::string path = (dir / "old.out").string();
    std::ofstream(path) << "a much longer earlier content that must disappear\n";
    NullSink sink;
    ASSERT_TRUE(WriteTextLines(path, {"new"}, sink));
    EXPECT_EQ(test::ReadFile(path), "\xEF\xBB\xBFnew\r\n");
}

TEST_F(ReportFile, MissingFolderIsReportedWithTheFileName) {
    const std::string path = (dir / "no_such_folder" / "x-CC-D.out").string();
    RecordingSink sink;
    EXPECT_FALSE(WriteTextLines(path, {"line"}, sink));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_NE(sink.messages[0].find(path), std::string::npos) << sink.messages[0];
    EXPECT_FALSE(fs::exists(path));
}

// The target cannot be replaced (a folder stands there): failure, the folder untouched, and
// no half-written file left beside it.
TEST_F(ReportFile, UnreplaceableTargetLeavesNothingBehind) {
    const fs::path target = dir / "taken.csv";
    fs::create_directories(target / "inner");
    RecordingSink sink;
    EXPECT_FALSE(SaveCSV(test::MiniRutile(), 1, target.string(), ".", sink));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_NE(sink.messages[0].find(target.string()), std::string::npos);
    EXPECT_TRUE(fs::is_directory(target / "inner"));
    EXPECT_EQ(FilesIn(dir), 1);
}

// A read-only existing file is kept as it is, with a message (skipped where permissions do not
// bind, as for the superuser).
TEST_F(ReportFile, ReadOnlyExistingFileIsNotReplaced) {
    const fs::path target = dir / "kept.out";
    std::ofstream(target) << "keep";
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    if (std::ofstream(target, std::ios::app)) {
        fs::permissions(target, fs::perms::owner_all);
        GTEST_SKIP() << "permissions are not enforced for this user";
    }
    RecordingSink sink;
    EXPECT_FALSE(WriteTextLines(target.string(), {"new"}, sink));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_NE(sink.messages[0].find(target.string()), std::string::npos);
    EXPECT_EQ(test::ReadFile(target.string()), "keep");
    EXPECT_EQ(FilesIn(dir), 1);
    fs::permissions(target, fs::perms::owner_all);
}

// A read-only folder: failure with a message naming the file, nothing created.
TEST_F(ReportFile, ReadOnlyFolderIsReported) {
    const fs::path folder = dir / "locked";
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    if (std::ofstream(folder / "probe")) {
        fs::permissions(folder, fs::perms::owner_all);
        GTEST_SKIP() << "permissions are not enforced for this user";
    }
    const std::string path = (folder / "rutile-CC-S.out").string();
    RecordingSink sink;
    EXPECT_FALSE(WriteTextLines(path, {"line"}, sink));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_NE(sink.messages[0].find(path), std::string::npos);
    EXPECT_EQ(FilesIn(folder), 0);
    fs::permissions(folder, fs::perms::owner_all);
}

// A symbolic link at the target name (planted by someone who can write in the folder) is
// replaced by the new file; the file it pointed to is not written through.
TEST_F(ReportFile, LinkAtTheTargetIsReplacedNotFollowed) {
    const fs::path victim = dir / "victim.txt";
    std::ofstream(victim) << "private";
    const fs::path target = dir / "table.json";
    fs::create_symlink(victim, target);
    EXPECT_EQ(WriteFileAtomically(target.string(), "{}"), "");
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(test::ReadFile(target.string()), "{}");
    EXPECT_EQ(test::ReadFile(victim.string()), "private");
    EXPECT_EQ(FilesIn(dir), 2);
}

// A FIFO at the target name used to block the writer forever (its probe opened it); a link to
// a FIFO is a link and is replaced.
TEST_F(ReportFile, FifoAtTheTargetIsRefusedWithoutOpeningIt) {
    const fs::path fifo = dir / "x-CC-S.out";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    RecordingSink sink;
    EXPECT_FALSE(WriteTextLines(fifo.string(), {"line"}, sink));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0], "Could not write the file \"" + fifo.string() + "\": the existing file is not a regular file");
    EXPECT_EQ(FilesIn(dir), 1);
    const fs::path link = dir / "y-CC-S.out";
    fs::create_symlink(fifo, link);
    EXPECT_TRUE(WriteTextLines(link.string(), {"line"}, sink));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(link)));
}

// The temporary file: beside the target under a name of 16 random hex digits, holding what was
// appended (so a crash keeps it), removed when the file is abandoned; an existing file at a
// temporary name is never opened.
TEST_F(ReportFile, TemporaryFileIsExclusiveAndRemovedUnlessCommitted) {
    const std::string target = (dir / "rows.jsonl").string();
    std::string first;
    {
        AtomicFile f;
        ASSERT_TRUE(f.Open(target)) << f.Error();
        first = f.TemporaryPath();
        ASSERT_EQ(first.size(), target.size() + 21);
        EXPECT_EQ(first.substr(0, target.size() + 1), target + ".");
        EXPECT_EQ(first.substr(first.size() - 4), ".tmp");
        ASSERT_TRUE(f.Append("{\"a\":1}\n"));
        EXPECT_EQ(test::ReadFile(first), "{\"a\":1}\n");
        AtomicFile g;
        ASSERT_TRUE(g.Open(target));
        const std::string second = g.TemporaryPath();
        EXPECT_NE(second, first);
        g.Abandon();
        EXPECT_FALSE(fs::exists(second));
    }
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(FilesIn(dir), 0);
}

TEST_F(ReportFile, AutosaveGoesBesideTheInputFile) {
    Model m = test::MiniRutile();
    m.OutPath = dir.string() + "/";
    m.Title = "rutile";
    NullSink sink;
    const ReportLines r = LoadResults(m, ReportKind::SummaryCation, sink);
    ASSERT_TRUE(AutosaveReport(m, ReportKind::SummaryCation, r, sink));
    const std::string text = test::ReadFile((dir / "rutile-CC-S.out").string());
    EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(text.find("  Cation  CN    ECoN     EDEV      qX       QX      qX/QX    MAPDL     BVS\r\n"),
              std::string::npos);
}

}  // namespace
}  // namespace quarzel
