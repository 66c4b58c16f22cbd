// Crafted and unlucky inputs: repeated operators, huge rows and loops, files that are no regular
// files, control characters in labels. Each is refused or handled at once, with a clear message.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include "input/cif_reader.hpp"
#include "input/site_table.hpp"
#include "input_test_util.hpp"
#include "support/test_support.hpp"

namespace quarzel {
namespace {

namespace fs = std::filesystem;
using test::kSiteHeader;
using test::NewModel;

// A cubic cell with the given operator loop before the site rows.
std::string WithOperators(const std::string& operatorLines, const std::string& rows) {
    return "data_ops\n_cell_length_a 5.0\n_cell_length_b 5.0\n_cell_length_c 5.0\n"
           "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
           "_symmetry_space_group_name_H-M 'P 2'\nloop_\n_symmetry_equiv_pos_as_xyz\n" +
           operatorLines + "\n" + kSiteHeader + rows;
}

const std::string kRows = "Ti1 Ti4+ 0.1 0.2 0.3 1.0\nO1 O2- 0.3 0.1 0.2 1.0\n";

class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("quarzel-hostile-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Write(const std::string& name, const std::string& text) {
        const fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    fs::path dir_;
};

TEST(HostileInput, RepeatedOperatorsAreMergedWithANotice) {
    // 10,000 copies of one operator and of a form of the identity: one of each kind is kept.
    std::string ops = "x,y,z\n";
    for (int i = 0; i < 10000; ++i) ops += "'x,y,z+0'\n-x,-y,z\n";
    ops += "-X, -Y, Z+1\n+x,+y,+z\n";  // the same operator written otherwise, the identity again
    auto m = NewModel();
    RecordingSink sink;
    ASSERT_TRUE(ReadCifText(*m, WithOperators(ops, kRows), "ops.cif", sink));
    EXPECT_EQ(m->SymOpArray, (std::vector<std::string>{"x,y,z", "-x,-y,z"}));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0], "10000 repeated symmetry operators were merged with an identical one.");
    EXPECT_EQ(m->GACLength, 1);  // Ti1 and its image under the two-fold axis
    EXPECT_EQ(m->GAALength, 1);
}

TEST(HostileInput, DistinctOperatorsStayAndOnlyTheLastOperatorLoopCounts) {
    // Operators alike at x = 0 and 1 but not elsewhere are not merged; of several operator
    // loops the last one before the sites is used, as before, however many tag lines precede it.
    std::string text;
    for (int i = 0; i < 8000; ++i) text += "_symmetry_equiv_pos_as_xyz -x,-y,z\n";
    text = WithOperators("x*x,y,z\n-x,-y,-z", kRows).insert(0, text);
    auto m = NewModel();
    RecordingSink sink;
    ASSERT_TRUE(ReadCifText(*m, text, "ops.cif", sink) || !sink.messages.empty());
    EXPECT_EQ(m->SymOpArray, (std::vector<std::string>{"x,y,z", "x*x,y,z", "-x,-y,-z"}));
}

TEST(HostileInput, LongRowWithManyUncertaintiesReadsAtOnce) {
    // A 3 MB row: removing "(...)" groups one by one used to take minutes.
    std::string x = "0.1";
    for (int i = 0; i < 1000000; ++i) x += "(1)";
    auto m = NewModel();
    RecordingSink sink;
    ASSERT_TRUE(ReadCifText(*m, test::P1Cif(kSiteHeader + "Na1 Na+ " + x + " 0.0 0.0 1.0\nCl1 Cl- 0.5 0.5 0.5 1.0\n"),
                            "row.cif", sink));
    EXPECT_EQ(m->SiteTable[1][kColX], "0.1");
}

TEST(HostileInput, LoopsBeyondTheRowLimitAreRefused) {
    ReaderLimits limits;
    limits.maxLoopRows = 50;
    std::string sites, ops;
    for (int i = 0; i < 51; ++i) {
        sites += "Na" + std::to_string(i) + " Na+ 0." + std::to_string(100 + i) + " 0.0 0.0 1.0\n";
        ops += "x,y,z+" + std::to_string(i) + "/100\n";
    }
    struct Case {
        std::string text, message;
    };
    const Case cases[] = {
        {test::P1Cif(kSiteHeader + sites), "The _atom_site loop has more than 50 rows; the file is refused (the limit can be raised)."},
        {WithOperators(ops, kRows), "The symmetry-operator loop has more than 50 rows; the file is refused (the limit can be raised)."},
    };
    for (const Case& c : cases) {
        auto m = NewModel();
        RecordingSink sink;
        EXPECT_FALSE(ReadCifText(*m, c.text, "big.cif", sink, limits));
        ASSERT_FALSE(sink.messages.empty());
        EXPECT_EQ(sink.messages.back(), c.message);
        // The default limit takes them, and so does a limit of 51.
        RecordingSink quiet;
        EXPECT_TRUE(ReadCifText(*m, c.text, "big.cif", quiet));
        ReaderLimits exact;
        exact.maxLoopRows = 51;
        EXPECT_TRUE(ReadCifText(*m, c.text, "big.cif", quiet, exact));
    }
}

TEST_F(TempDir, FileBeyondTheSizeLimitIsRefused) {
    const std::string path = Write("big.cif", test::ReadFile(test::ExamplePath("halite.cif")) + std::string(3u << 20, '#'));
    ReaderLimits limits;
    limits.maxFileBytes = 2u << 20;
    auto m = NewModel();
    RecordingSink sink;
    EXPECT_FALSE(ReadCifFile(*m, path, sink, limits));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0], "The file " + path + " is larger than 2 MB; it is refused (the limit can be raised).");
    RecordingSink quiet;
    EXPECT_TRUE(ReadCifFile(*m, path, quiet));
}

TEST_F(TempDir, OnlyRegularFilesAreRead) {
    // A FIFO blocked the reader until a writer came; /dev/zero never ended.
    const std::string fifo = (dir_ / "fifo.cif").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string link = (dir_ / "link.cif").string();
    fs::create_symlink(fifo, link);
    for (const std::string& path : {fifo, link, std::string("/dev/zero"), dir_.string()}) {
        auto m = NewModel();
        RecordingSink sink;
        EXPECT_FALSE(ReadCifFile(*m, path, sink)) << path;
        ASSERT_EQ(sink.messages.size(), 1u) << path;
        EXPECT_EQ(sink.messages[0], path + " is not a regular file.");
    }
}

TEST(HostileInput, ForsteriteWithTwoSitesLabelledO1IsRefused) {
    std::string text = test::ReadFile(test::ExamplePath("forsterite.cif"));
    const std::size_t at = text.find("O2 O2-");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 2, "O1");
    auto m = NewModel();
    RecordingSink sink;
    EXPECT_FALSE(ReadCifText(*m, text, "forsterite.cif", sink));
    ASSERT_FALSE(sink.messages.empty());
    EXPECT_EQ(sink.messages.back(), "Two atom sites have the label O1; each site needs a label of its own.");
}

TEST(HostileInput, ControlCharactersOfLabelsSpaceGroupAndTitleAreEscaped) {
    // An escape sequence that retitles a terminal, a bell, a C1 control (CSI) in UTF-8.
    std::string text = WithOperators("-x,-y,z", "Na\x1b]0;x\x07 Na+ 0.0 0.0 0.0 1.0\nCl\xC2\x9B" "1 Cl- 0.5 0.5 0.5 1.0\n");
    text.replace(text.find("'P 2'"), 5, "'P 2\x1b[2J'");
    auto m = NewModel();
    RecordingSink sink;
    ASSERT_TRUE(ReadCifText(*m, text, "/data/evil\x1b[2J.cif", sink)) << (sink.messages.empty() ? "" : sink.messages[0]);
    EXPECT_EQ(m->SiteTable[1][kColLabel], "Na\\x1B]0;x\\x07");
    EXPECT_EQ(m->SiteTable[2][kColLabel], "Cl\\u009B1");
    EXPECT_EQ(m->Title, "evil\\x1B[2J");
    EXPECT_EQ(m->spacegroup, "P 2\\x1B[2J");
    EXPECT_EQ(EscapeControlChars("Fe\xC3\xA9\x7F"), "Fe\xC3\xA9\\x7F");  // other UTF-8 is kept
}

}  // namespace
}  // namespace quarzel
