// Checks of the calculation settings: order of the checks, messages, limits and what OK writes.
#include <gtest/gtest.h>

#include "model/settings_validation.hpp"

namespace quarzel {
namespace {

// Each case edits a default SettingsEntries and names the message ValidateSettings must return;
// the captureless lambdas in kCases convert to the plain function pointer edit.
struct ValidationCase {
    const char* name;
    void (*edit)(SettingsEntries&);
    const char* message;  // "" = accepted
};

// Limits as the settings dialog states them: radius at most 5.0, dihedral 150..180, split
// distance 0.2..1.5; numbers with "." only.
const ValidationCase kCases[] = {
    {"defaults", [](SettingsEntries&) {}, ""},
    {"radius 5.0 accepted", [](SettingsEntries& e) { e.MaxR = "5.0"; }, ""},
    {"radius 5.01 too high", [](SettingsEntries& e) { e.MaxR = "5.01"; }, kMsgMaxRadiusTooHigh},
    {"radius decimal comma", [](SettingsEntries& e) { e.MaxR = "4,5"; }, kMsgInvalidMaxRadius},
    {"radius empty", [](SettingsEntries& e) { e.MaxR = ""; }, kMsgInvalidMaxRadius},
    {"radius nan", [](SettingsEntries& e) { e.MaxR = "nan"; }, kMsgInvalidMaxRadius},
    {"negative radius has no lower bound", [](SettingsEntries& e) { e.MaxR = "-1"; }, ""},
    {"hydrogen not a number", [](SettingsEntries& e) { e.MaxH = "x"; }, kMsgInvalidHydrogenRadius},
    {"dihedral 150", [](SettingsEntries& e) { e.MinDih = "150"; }, ""},
    {"dihedral 180", [](SettingsEntries& e) { e.MinDih = "180"; }, ""},
    {"dihedral 149.9", [](SettingsEntries& e) { e.MinDih = "149.9"; }, kMsgMinDihedralRange},
    {"dihedral text", [](SettingsEntries& e) { e.MinDih = "flat"; }, kMsgInvalidMinDihedral},
    {"split 0.2", [](SettingsEntries& e) { e.MaxSDist = "0.2"; }, ""},
    {"split 1.51", [](SettingsEntries& e) { e.MaxSDist = "1.51"; }, kMsgSplitDistanceRange},
    {"split text", [](SettingsEntries& e) { e.MaxSDist = "0.8a"; }, kMsgInvalidSplitDistance},
    {"delta checked for condition 0", [](SettingsEntries& e) { e.EndItOption = 0; e.Threshold = "?"; }, kMsgInvalidDeltaDj},
    {"delta ignored for condition 1", [](SettingsEntries& e) { e.EndItOption = 1; e.Threshold = "?"; }, ""},
    {"mapd checked for condition 1", [](SettingsEntries& e) { e.MAPDImprovement = "1..0"; }, kMsgInvalidMAPDImprovement},
    {"one cycle checks neither limit",
     [](SettingsEntries& e) { e.EndItOption = 2; e.Threshold = "?"; e.MAPDImprovement = "?"; }, ""},
    {"first failure wins", [](SettingsEntries& e) { e.MaxR = "9"; e.MinDih = "10"; }, kMsgMaxRadiusTooHigh},
};

// Every case starts from fresh entries, so each edit is checked alone; the last case sets both a
// bad radius and a bad dihedral and expects the radius message, which puts the radius check before
// the dihedral one.
TEST(SettingsValidation, DialogRulesAndMessages) {
    for (const auto& c : kCases) {
        SettingsEntries e;
        c.edit(e);
        EXPECT_EQ(ValidateSettings(e), c.message) << c.name;
    }
}

TEST(SettingsValidation, BondTypeRowNamedInMessage) {
    SettingsEntries e;
    // The message names the failing row by its symbols with the parentheses removed; the first
    // row's 1.6 is valid, so the second row is the one reported.
    e.BondTypes = {{"(Si)", "(O)", "1.6"}, {"(Fe-Mg)", "(O)", "long"}};
    EXPECT_EQ(ValidateSettings(e), "Invalid Fe-Mg : O bond length.");
    // The radius is checked before the rows.
    e.MaxR = "abc";
    EXPECT_EQ(ValidateSettings(e), kMsgInvalidMaxRadius);
}

// ApplySettings writes the checked entries into the model and returns an empty message on success.
TEST(SettingsValidation, ApplyWritesOnlyWhatTheDialogWrites) {
    Model m;
    SetDefaultSettings(m);
    m.MaxR = 4.0;
    m.MaxH = 2.0;
    SettingsEntries e;
    e.ThresOption = 1;
    e.MaxR = "3.5";
    e.BondTypes = {{"(Si)", "(O)", "1.8"}};
    e.EndItOption = 0;
    e.Threshold = "0.01";
    e.MAPDImprovement = "7";  // not written: its condition is not chosen
    e.ChardiIT = true;
    EXPECT_EQ(ApplySettings(m, e), "");
    EXPECT_EQ(m.ThresOption, 1);
    EXPECT_DOUBLE_EQ(m.MaxR, 3.5);
    // The entered length 1.8 is stored as the text 1.8000.
    EXPECT_EQ(m.MaxBondLengths[1][3], "1.8000");
    // The stored count follows the number of rows entered, here one.
    EXPECT_EQ(m.BondTypesNr, 1);
    EXPECT_DOUBLE_EQ(m.Threshold, 0.01);
    // 1.0 is the value SetDefaultSettings gave, since the 7 entered was not written.
    EXPECT_DOUBLE_EQ(m.MAPDImprovement, 1.0);
    EXPECT_TRUE(m.ChardiIT);

    // An invalid entry changes nothing.
    Model before = m;
    // 200 is above the dihedral limit of 180; ApplySettings returns the same message as
    // ValidateSettings and leaves the model as it was.
    e.MinDih = "200";
    EXPECT_EQ(ApplySettings(m, e), kMsgMinDihedralRange);
    EXPECT_EQ(m.MinDih, before.MinDih);
    EXPECT_EQ(m.ChardiIT, before.ChardiIT);
}

// EntriesFromModel writes whole numbers with one decimal, 4.0 as "4.0", with the threshold and
// dihedral taken from SetDefaultSettings; the texts it produces pass validation unchanged.
TEST(SettingsValidation, EntriesFromModelRoundTrip) {
    Model m;
    SetDefaultSettings(m);
    m.MaxR = 4.0;
    m.MaxH = 2.0;
    SettingsEntries e = EntriesFromModel(m);
    EXPECT_EQ(e.MaxR, "4.0");
    EXPECT_EQ(e.Threshold, "0.005");
    EXPECT_EQ(e.MinDih, "170.0");
    EXPECT_EQ(ValidateSettings(e), "");
}

}  // namespace
}  // namespace quarzel
