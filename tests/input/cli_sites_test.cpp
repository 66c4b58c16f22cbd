// quarzel-cli --sites: the cell, space group and shown site table of a file, or the message.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "cli/cli.hpp"
#include "support/test_support.hpp"

namespace quarzel {
namespace {

// std::getline drops each '\n', so a trailing newline adds no empty last line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

TEST(CliSites, Corundum_CellSpaceGroupAndAllPositions) {
    std::ostringstream out, err;
    // Exit code 0 means success, and the error stream is shown if it differs.
    ASSERT_EQ(cli::Run({"--sites", test::ExamplePath("corundum.cif")}, out, err), 0) << err.str();
    EXPECT_EQ(err.str(), "");
    const std::vector<std::string> lines = Lines(out.str());
    // This guard keeps the fixed indexes below in range.
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[0], "Title: corundum");
    EXPECT_EQ(lines[1], "a = 4.7602  b = 4.7602  c = 12.9933");
    EXPECT_EQ(lines[2], "alpha = 90  beta = 90  gamma = 120");
    EXPECT_EQ(lines[3], "Space group: R -3 c");
    EXPECT_EQ(lines[5], "Atoms");
    EXPECT_EQ(lines[6],
              "No.  Label  Site population  Oxidation nr.  Multiplicity          X          Y          Z  Occupancy");
    EXPECT_EQ(lines[7],
              "  1  Al1    1.000.Al                 3.000            12    0.00000    0.00000    0.35216      1.000");
    // 12 Al + 18 O in the cell (Z = 6), one line each, then the note.
    EXPECT_EQ(lines.size(), 7u + 30u + 1u);
    EXPECT_EQ(lines.back(), "(*) - symmetry generated atoms");
    // Row 3 is the first generated Al, marked by "*" before its label.
    EXPECT_EQ(lines[9].substr(0, 10), "  3  *Al1 ");
}

TEST(CliSites, BrokenFileGivesTheMessageAndFailure) {
    const std::string path = testing::TempDir() + "/quarzel_cli_broken.cif";
    {
        std::ofstream f(path);
        f << "data_x\n_cell_length_a ?\n";
    }
    std::ostringstream out, err;
    // A file that is found but refused gives exit code 1, its message on the error stream, and
    // nothing on the output.
    EXPECT_EQ(cli::Run({"--sites", path}, out, err), 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "Invalid unit-cell parameters.\n");
}

TEST(CliSites, UsageErrors) {
    std::ostringstream out, err;
    // Usage errors give exit code 2, and err collects the text of all three calls.
    EXPECT_EQ(cli::Run({}, out, err), 2);
    EXPECT_EQ(cli::Run({"--sites"}, out, err), 2);
    EXPECT_EQ(cli::Run({"--bogus"}, out, err), 2);
    EXPECT_NE(err.str().find("Usage"), std::string::npos);
    std::ostringstream helpOut, helpErr;
    // --help succeeds and prints its usage text to the output stream rather than to err.
    EXPECT_EQ(cli::Run({"--help"}, helpOut, helpErr), 0);
    EXPECT_NE(helpOut.str().find("--sites"), std::string::npos);
}

}  // namespace
}  // namespace quarzel
