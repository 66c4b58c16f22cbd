// Tests of the CSV summary table: separators by locale, placeholders, both directions.
#include <gtest/gtest.h>

#include "report/csv_export.hpp"
#include "report/report_fixture.hpp"

namespace quarzel {
namespace {

using Rows = std::vector<std::string>;

// The column separator depends only on the decimal separator passed in: "." gives "," and any
// other separator, including a multi-byte one, gives ";".
TEST(CsvSeparator, CommaOnlyForPointDecimalSeparator) {
    EXPECT_EQ(CsvSeparator("."), ",");
    EXPECT_EQ(CsvSeparator(","), ";");
    EXPECT_EQ(CsvSeparator("\xD9\xAB"), ";");  // Arabic decimal separator
}

// An unknown locale name falls back to "." just as "C" does; the form without an argument reads
// the current locale and must still return a non-empty separator.
TEST(CsvSeparator, LocaleDecimalSeparatorOfKnownAndUnknownLocales) {
    EXPECT_EQ(LocaleDecimalSeparator("C"), ".");
    EXPECT_EQ(LocaleDecimalSeparator("xx_NOWHERE.bogus"), ".");
    EXPECT_FALSE(LocaleDecimalSeparator().empty());
}

// Whole cation-centred table of the hand-built rutile model, written out by hand.
TEST(SaveCSV, MiniRutileCationCentred) {
    // The expected rows follow from the fixture values: EV -0.25 shows as -0.250%, MaxR 3 as
    // 3.0000, GII 0.123 rounded to 0.12, and the MAPD rows carry DevQXCC, DevQACC, devBVSC and
    // devBVSA as percentages.
    Model m = test::MiniRutile();
    const Rows expected = {
        "Input file: rutile.cif,,,,,,,,,",
        ",,,,,,,,,",
        "Relative charge error:,,,-0.250%",  // signed, unlike the text report
        "Coordination radius threshold: ,,,3.0000",
        ",,,,,,,,,",
        "Cation,CN,ECoN,EDEV,qX,QX,qX/QX,MAPDL,BVS",
        ",,,,,,,,,",
        "Ti1,6,5.900,0.100,4.000,4.000,1.000,0.500,4.100",
        ",,,,MAPD:,0.50%,,,2.50%",
        ",,,,,,,,,",
        "Anion,qA,QA,qA/QA,BVS",
        ",,,,,,,,,",
        "O1,-2.000,-2.000,1.000,2.050",
        ",MAPD:,0.25%,,1.25%",
        ",,,,,,,,,",
        ",Global Instability Index:,,,0.12 v.u.",
    };
    // The third argument is the decimal separator, not the column separator; with "." the fields
    // are joined by ",".
    EXPECT_EQ(BuildCSV(m, 1, "."), expected);
}

// Anion-centred, decimal comma: ";" between fields, "." in numbers; "v.u." in a field of its
// own followed by three separators; an empty row after each list of atoms.
TEST(SaveCSV, MiniRutileAnionCentredUnderDecimalComma) {
    Model m = test::MiniRutile();
    // Setting the anion-centred deviations to values unlike the cation-centred ones shows which
    // field each MAPD row reads: 1.5 lands under the anion list and 0.75 under the cation list.
    m.DevQAAC = 1.5;
    m.DevQXAC = 0.75;
    const Rows expected = {
        "Input file: rutile.cif;;;;;;;;;",
        ";;;;;;;;;",
        "Relative charge error:;;;-0.250%",
        "Coordination radius threshold: ;;;3.0000",
        ";;;;;;;;;",
        "Anion;CN;ECoN;EDEV;qA;QA;qA/QA;MAPDL;BVS",
        ";;;;;;;;;",
        "O1;3;2.950;0.050;-2.000;-2.000;1.000;0.250;2.050",
        ";;;;;;;;;",
        ";;;;MAPD:;1.50%;;;1.25%",
        ";;;;;;;;;",
        "Cation;qX;QX;qX/QX;BVS",
        ";;;;;;;;;",
        "Ti1;4.000;4.000;1.000;4.100",
        ";;;;;;;;;",
        ";MAPD:;0.75%;;2.50%",
        ";;;;;;;;;",
        ";Global Instability Index:;;;0.12;v.u.;;;",
    };
    EXPECT_EQ(BuildCSV(m, 2, ","), expected);
}

TEST(SaveCSV, PlaceholdersWithoutBondValences) {
    Model m = test::MiniRutile();
    // NoBVS, a cation without BVS and an anion with QA zero together reach each placeholder: "  -
    // " for the missing BVS, "n/a" for a ratio with a zero divisor and for the unavailable BVS
    // deviations and index.
    m.NoBVS = true;
    m.AC[1].HasBVS = false;
    m.AA[1].QA = 0;
    // Row indices count from 0, so 7 is the cation row and 12 the anion row of the cation-centred
    // layout shown in the first test.
    const Rows c = BuildCSV(m, 1, ".");
    EXPECT_EQ(c[7], "Ti1,6,5.900,0.100,4.000,4.000,1.000,0.500,  -  ");
    EXPECT_EQ(c[8], ",,,,MAPD:,0.50%,,,n/a ");
    EXPECT_EQ(c[12], "O1,-2.000,0.000,n/a,2.050");
    EXPECT_EQ(c[13], ",MAPD:,0.25%,,n/a");
    EXPECT_EQ(c[15], ",Global instability Index:,,,n/a");
    const Rows a = BuildCSV(m, 2, ".");
    // In the anion-centred table the index row still ends with three extra separators after "n/a".
    EXPECT_EQ(a.back(), ",Global instability Index:,,,n/a,,,");
}

TEST(SaveCSV, ThresholdRows) {
    Model m = test::MiniRutile();
    m.IsHydrogen = true;
    m.MaxH = 1.2;
    m.NearestLimit = true;
    m.ExZeroW = true;
    // Each of the three flags adds its own row after the threshold row, pushing the first empty
    // row from index 4 to index 7.
    Rows c = BuildCSV(m, 1, ".");
    EXPECT_EQ(Rows(c.begin() + 3, c.begin() + 8),
              (Rows{"Coordination radius threshold: ,,,3.0000", "Hydrogen coordination radius threshold:  1.200",
                    "Coordination limited by the distance to the nearest central atom.",
                    "Zero-weight bonds excluded from coordination.", ",,,,,,,,,"}));
    m = test::MiniRutile();
    // ThresOption 1 replaces the single threshold row with a heading and one row per filled
    // MaxBondLengths entry, its fields joined by ";" here because the decimal separator is ",".
    m.ThresOption = 1;
    m.MaxBondLengths[2] = {"", "(Ti)", "(O)", "2.5"};
    c = BuildCSV(m, 1, ",");
    EXPECT_EQ(Rows(c.begin() + 3, c.begin() + 6), (Rows{"Coordination radius thresholds:", "(Ti);(O);2.5", ";;;;;;;;;"}));
    // ThresOption 2 leaves only a heading at index 3, with no threshold value.
    m.ThresOption = 2;
    c = BuildCSV(m, 1, ".");
    EXPECT_EQ(c[3], "Coordination built on polyhedron specific thresholds:");
}

}  // namespace
}  // namespace quarzel
