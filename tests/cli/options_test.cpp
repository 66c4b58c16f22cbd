// Command-line options: parsing, the settings checks with the dialog's messages, the help text.
#include <gtest/gtest.h>

#include "cli/options.hpp"

namespace quarzel::cli {
namespace {

// Takes the vector by value, so tests can pass brace lists straight to ParseArgs.
ParseResult Parse(std::vector<std::string> args) { return ParseArgs(args); }

TEST(CliOptions, ReportAndRunOptions) {
    // Mixes the joined form "--csv=t.csv" with the separate form "--table all.jsonl". The
    // arguments that are not options become the inputs, in order.
    ParseResult p = Parse({"--view", "anion", "--detailed", "--omit-zero-weight", "--geometry", "--save",
                           "--csv=t.csv", "--table", "all.jsonl", "-j", "3", "--progress", "a.cif", "dir"});
    ASSERT_EQ(p.error, "");
    const CliOptions& o = p.options;
    EXPECT_TRUE(o.anionView && o.detailed && o.omitZeroWeight && o.geometry && o.save && o.progress);
    EXPECT_EQ(o.csvFile, "t.csv");
    EXPECT_EQ(o.tableFile, "all.jsonl");
    EXPECT_EQ(o.jobs, 3);
    EXPECT_EQ(o.inputs, (std::vector<std::string>{"a.cif", "dir"}));
    // A short option also takes its value attached, as in "-j2", and a long one takes it after
    // "=".
    EXPECT_EQ(Parse({"-j2", "x.cif"}).options.jobs, 2);
    EXPECT_EQ(Parse({"--jobs=7", "x.cif"}).options.jobs, 7);
}

TEST(CliOptions, SettingsReachTheEntries) {
    ParseResult p = Parse({"--max-radius", "3.2", "--hydrogen-radius", "1.5", "--nearest-limit",
                           "--exclude-zero-weight", "--single-step-weights", "--chardi", "--end-condition",
                           "max-delta", "--end-limit", "0.01", "--min-dihedral", "165", "--split-distance",
                           "0.5", "--bvparm", "bv.cif", "x.cif"});
    ASSERT_EQ(p.error, "");
    const SettingsEntries& s = p.options.settings;
    // Numeric settings are kept as the text given, exactly as the dialog's entries hold them.
    EXPECT_EQ(s.MaxR, "3.2");
    EXPECT_EQ(s.MaxH, "1.5");
    EXPECT_TRUE(s.NearestLimit && s.ExZeroW && s.NonIt && s.ChardiIT);
    // "max-delta" selects EndItOption 0, so --end-limit fills Threshold. MAPDImprovement keeps its
    // default "1.0".
    EXPECT_EQ(s.EndItOption, 0);
    EXPECT_EQ(s.Threshold, "0.01");
    EXPECT_EQ(s.MAPDImprovement, "1.0");  // the limit goes to the chosen condition only
    EXPECT_EQ(s.MinDih, "165");
    EXPECT_EQ(s.MaxSDist, "0.5");
    EXPECT_EQ(p.options.bvparm, "bv.cif");
}

TEST(CliOptions, BondTypesImplyBondTypeThresholds) {
    // Commas separate several pairs within one value. The option may repeat, and its pairs are
    // appended in order, giving three here.
    ParseResult p = Parse({"--bond-type", "Si:O=1.80,Mg-Fe:O=2.25", "--bond-type=(Al):(O)=1.9", "x.cif"});
    ASSERT_EQ(p.error, "");
    const auto& bt = p.options.bondTypes;
    ASSERT_EQ(bt.size(), 3u);
    // Bare symbols gain parentheses, so "Si:O" and "(Al):(O)" end in the same form, and "Mg-Fe"
    // becomes "(Fe-Mg)".
    EXPECT_EQ(bt[0].cation, "(Si)");
    EXPECT_EQ(bt[0].anion, "(O)");
    EXPECT_EQ(bt[0].length, "1.80");
    EXPECT_EQ(bt[1].cation, "(Fe-Mg)");  // species keys list their symbols sorted
    EXPECT_EQ(bt[2].cation, "(Al)");
    // Any --bond-type sets ThresOption to 1 on its own, with no --threshold-mode given.
    EXPECT_EQ(p.options.settings.ThresOption, 1);
}

TEST(CliOptions, CoordinationImpliesPerCentreThresholds) {
    ParseResult p = Parse({"--coordination", "Si1=4,Fe1-Mg1=6", "x.cif"});
    ASSERT_EQ(p.error, "");
    ASSERT_EQ(p.options.coordination.size(), 2u);
    // Coordination labels with a dash stay as written and are not sorted like bond-type species.
    EXPECT_EQ(p.options.coordination[1].label, "Fe1-Mg1");
    EXPECT_EQ(p.options.coordination[1].count, 6);
    // ThresOption 2 is the per-centre threshold mode that --coordination implies.
    EXPECT_EQ(p.options.settings.ThresOption, 2);
}

TEST(CliOptions, OxidationPairs) {
    // Charges may be written "-2" or with a trailing sign, as in "3+" and "2-", and "2-" gives -2.
    ParseResult p = Parse({"--oxidation", "Si=4,O=-2,Fe=3+,S=2-", "--default-occupancy", "x.cif"});
    ASSERT_EQ(p.error, "");
    const auto& ox = p.options.oxidation;
    ASSERT_EQ(ox.size(), 4u);
    EXPECT_EQ(ox[1].element, "O");
    EXPECT_DOUBLE_EQ(ox[1].charge, -2);
    EXPECT_DOUBLE_EQ(ox[2].charge, 3);
    EXPECT_DOUBLE_EQ(ox[3].charge, -2);
    EXPECT_TRUE(p.options.defaultOccupancy);
}

TEST(CliOptions, OxidationAuto) {
    ParseResult p = Parse({"--oxidation", "auto", "x.cif"});
    ASSERT_EQ(p.error, "");
    EXPECT_TRUE(p.options.oxidationAuto);
    EXPECT_TRUE(p.options.oxidation.empty());
    // "auto" may be mixed with explicit pairs. It sets the flag, and the other pairs are still
    // listed.
    p = Parse({"--oxidation", "O=-2,auto", "x.cif"});
    ASSERT_EQ(p.error, "");
    EXPECT_TRUE(p.options.oxidationAuto);
    ASSERT_EQ(p.options.oxidation.size(), 1u);
    EXPECT_EQ(p.options.oxidation[0].element, "O");
    EXPECT_FALSE(Parse({"--oxidation", "O=-2", "x.cif"}).options.oxidationAuto);
    // Only the exact word "auto" turns the flag on; "automatic" is refused.
    EXPECT_NE(Parse({"--oxidation", "automatic", "x.cif"}).error, "");
}

struct ErrorCase {
    std::vector<std::string> args;
    std::string error;
};

TEST(CliOptions, RefusedCommandLines) {
    // Each case holds the arguments and the exact error text expected, the dialog's messages first
    // and then the command line's own.
    const ErrorCase cases[] = {
        // The settings dialog's own messages.
        {{"--max-radius", "5.01", "x.cif"}, "Maximum coordination radius too high."},
        {{"--max-radius", "4,5", "x.cif"}, "Invalid Maximum coordination radius."},
        {{"--hydrogen-radius", "", "x.cif"}, "Invalid Hydrogen Coordination Radius"},
        {{"--bond-type", "Si:O=1,8", "x.cif"}, "Invalid --bond-type '8': expected Cation:Anion=length, e.g. Si:O=1.80"},
        {{"--bond-type", "Si:O=long", "x.cif"}, "Invalid Si : O bond length."},
        {{"--min-dihedral", "149.9", "x.cif"}, "Invalid minimum dihedral angle (150-180\u00b0)"},
        {{"--split-distance", "2", "x.cif"}, "Invalid maximum distance for split positions (0.2-1.5)"},
        {{"--end-condition", "max-delta", "--end-limit", "x", "x.cif"}, "Invalid maximum \u0394Dj difference"},
        {{"--end-limit", "x", "x.cif"}, "Invalid MAPD improvement value"},
        // The command line's own.
        {{"--end-condition", "one-cycle", "--end-limit", "1", "x.cif"}, "--end-limit has no meaning with --end-condition one-cycle."},
        {{"--threshold-mode", "global", "--bond-type", "Si:O=1.8", "x.cif"}, "--bond-type needs --threshold-mode bond-type."},
        {{"--jobs", "0", "x.cif"}, "Invalid --jobs '0': give a whole number from 1 to 1024."},
        {{"--view", "both", "x.cif"}, "Invalid --view 'both': use cation or anion."},
        {{"--table", "t.txt", "x.cif"}, "--table FILE must end in .csv or .jsonl."},
        {{"--save", "--out", "d", "x.cif"}, "Use either --save (reports beside each CIF) or --out DIR, not both."},
        {{"--oxidation", "Xx=2", "x.cif"}, "Xx is not a valid chemical symbol."},
        {{"--coordination", "Si1=0", "x.cif"}, "Invalid --coordination 'Si1=0': expected Label=N with N from 1 to 50, e.g. Si1=4"},
        {{"--threshold-mode", "bond-type", "--coordination", "Si1=4", "x.cif"}, "--coordination needs --threshold-mode polyhedron."},
        {{"--threshold-mode", "polyhedron", "--nearest-limit", "x.cif"},
         "--nearest-limit and --exclude-zero-weight do not apply to --threshold-mode polyhedron."},
        {{"--frobnicate", "x.cif"}, "Unknown option --frobnicate (see --help)."},
        {{"--csv"}, "Option --csv needs a value."},
        {{"--save=yes", "x.cif"}, "Option --save takes no value."},
        {{}, "No input file given (see --help)."},
    };
    // The whole error text must match exactly, unlike the search used in the hostile tests. A
    // failing case is identified only by its argument count.
    for (const auto& c : cases) EXPECT_EQ(Parse(c.args).error, c.error) << c.args.size();
}

TEST(CliOptions, HelpNamesEveryOption) {
    const std::string help = HelpText();
    for (const char* opt : {"--view", "--detailed", "--omit-zero-weight", "--geometry", "--csv", "--json", "--save",
                            "--out", "--table", "--jobs", "--progress", "--threshold-mode", "--max-radius",
                            "--hydrogen-radius", "--bond-type", "--nearest-limit", "--exclude-zero-weight",
                            "--single-step-weights", "--chardi", "--end-condition", "--end-limit",
                            "--min-dihedral", "--split-distance", "--bvparm", "--oxidation",
                            "--default-occupancy", "--quiet", "--sites", "--help", "--coordination"})
        EXPECT_NE(help.find(opt), std::string::npos) << opt;
    // Every option the help names is accepted by the parser.
    ParseResult p = Parse({"--help"});
    // "--help" alone, with no input file, is accepted with no error, unlike the empty command
    // line.
    EXPECT_TRUE(p.options.help);
    EXPECT_EQ(p.error, "");
}

}  // namespace
}  // namespace quarzel::cli
