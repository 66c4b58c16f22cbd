// Tests of the charge-distribution reports on hand-built models; expected lines worked out by hand
// from the column rules (widths noted beside each case).
#include <gtest/gtest.h>

#include <algorithm>

#include "report/charge_report.hpp"
#include "report/report_fixture.hpp"
#include "report/results.hpp"

namespace quarzel {
namespace {

using test::MiniRutile;

std::string S(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
std::string H(int n) { return std::string(static_cast<std::size_t>(n), '-'); }

// Lines of section `index` (0 = I ... 5 = V) of a detailed report, title excluded.
ReportLines Section(const ReportLines& r, ReportKind kind, int index) {
    const auto items = SectionItems(kind);
    const int from = FindSection(r, items.at(index)) + 1;
    const int to = index + 1 < static_cast<int>(items.size()) ? FindSection(r, items.at(index + 1))
                                                              : static_cast<int>(r.size());
    return ReportLines(r.begin() + from, r.begin() + to);
}

bool Contains(const ReportLines& r, const std::string& line) { return std::find(r.begin(), r.end(), line) != r.end(); }

int CountPrefix(const ReportLines& r, const std::string& prefix) {
    return static_cast<int>(std::count_if(r.begin(), r.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

// Section I of the cation-centred report, labels of 3 (Ti1) and 2 (O1) characters:
// L = 14, S = 17, B = 8, W = 87; rule 84 hyphens, indent 44, summary lines right-aligned in 86.
TEST(DetCatList, MiniRutile_PolyhedronSectionByHand) {
    Model m = MiniRutile();
    NullSink sink;
    const ReportLines s = Section(DetCatList(m, false, sink), ReportKind::DetailedCation, 0);
    const ReportLines expected = {
        "  " + H(84),
        "  Central atom  Site population  CN   qX      Ligand    qA        Rij            wij",
        "\t",
        "  Ti1           1.000.Ti         6   4.000    O1      -2.000     1.9500         1.0000",
        S(46) + "O1      -2.000     1.9500         1.0000",
        S(46) + "O1      -2.000     1.9500         1.0000",
        S(46) + "O1      -2.000     1.9500         1.0000",
        S(46) + "O1      -2.000     1.9800         0.9500",
        S(46) + "O1      -2.000     1.9800         0.9500",
        "  " + H(84),
        S(55) + "    wRav: 1.9600  ECoNX: 5.9000",
        S(74) + "EDEV: 0.1000",
        "\t",
    };
    EXPECT_EQ(s, expected);
}

TEST(DetCatList, SingleStepWeightsLabelRav) {
    Model m = MiniRutile();
    m.NonIt = true;
    NullSink sink;
    EXPECT_TRUE(Contains(DetCatList(m, false, sink), S(55) + "     Rav: 1.9600  ECoNX: 5.9000"));
}

TEST(DetCatList, OneLigandPolyhedronHasNoEdev) {
    Model m = MiniRutile();
    m.AC[1].Coor = 1;
    m.AC[1].HSPCoor[1] = 1;
    NullSink sink;
    const ReportLines s = Section(DetCatList(m, false, sink), ReportKind::DetailedCation, 0);
    EXPECT_TRUE(Contains(s, S(74) + "EDEV:    -  "));
}

// Two subpolyhedra (4 + 2 ligands): a closing block per subpolyhedron (rule of B + 32 = 40,
// "wRav" right-aligned in B + 3 = 11) and a summary line with ECoNX only.
TEST(DetCatList, SubpolyhedraGetTheirOwnLines) {
    Model m = MiniRutile();
    TAtoms& ti = m.AC[1];
    ti.HSPCount = 2;
    ti.HSPCoor[1] = 4;
    ti.HSPCoor[2] = 2;
    ti.HSPFirstIndex[2] = 5;
    ti.HSPWAverageDist[1] = 1.95;
    ti.HSPECoN[1] = 3.9;
    ti.HSPWAverageDist[2] = 1.98;
    ti.HSPECoN[2] = 2;
    NullSink sink;
    const ReportLines s = Section(DetCatList(m, false, sink), ReportKind::DetailedCation, 0);
    ASSERT_EQ(s.size(), 19u);
    EXPECT_EQ(s[3], "  Ti1           1.000.Ti         6   4.000    O1      -2.000     1.9500         1.0000");
    EXPECT_EQ(s[7], S(46) + H(40));
    EXPECT_EQ(s[8], S(46) + "HSP1:       wRav1: 1.9500  ECoN1: 3.9000");
    EXPECT_EQ(s[9], "  ");
    EXPECT_EQ(s[10], S(46) + "O1      -2.000     1.9800         0.9500");
    EXPECT_EQ(s[13], S(46) + "HSP2:       wRav2: 1.9800  ECoN2: 2.0000");
    EXPECT_EQ(s[16], S(86 - 13) + "ECoNX: 5.9000");  // 15 spaces + 13 characters, right in 86
}

// In the anion-centred report the subpolyhedron distance column is 7 wide and the closing lines
// are one narrower (B + 31 rule, "wRav" in B + 2, summary in W - 2).
TEST(DetAnList, SubpolyhedronWidths) {
    Model m = MiniRutile();
    TAtoms& o = m.AA[1];
    o.HSPCount = 2;
    o.HSPCoor[1] = 2;
    o.HSPCoor[2] = 1;
    o.HSPFirstIndex[2] = 3;
    o.HSPWAverageDist[2] = 1.98;
    o.HSPECoN[2] = 1;
    NullSink sink;
    const ReportLines s = Section(DetAnList(m, false, sink), ReportKind::DetailedAnion, 0);
    // L = 14, S = 17, B = max(8, 3 + 3) = 8: first row charge left in 9, distance right in 7.
    EXPECT_EQ(s[3], "  O1            1.000.O          3   -2.000   Ti1     4.000     1.9500         1.0000");
    EXPECT_TRUE(Contains(s, S(46) + H(39)));
    EXPECT_TRUE(Contains(s, S(46) + "HSP2:      wRav2: 1.9800  ECoN2: 1.0000"));
    EXPECT_TRUE(Contains(s, S(85 - 13) + "ECoNX: 2.9500"));
}

// Zero-weight bonds (weight <= 0.001) vanish from sections I and III when omitted, except the
// first row, which carries the centre; sections II and IVa keep them.
TEST(DetCatList, OmitLeavesOutZeroWeightBondsButNotTheFirstRow) {
    struct Case {
        bool omit;
        int sectionI, sectionII, sectionIII, sectionIVa;  // ligand rows
    };
    for (const Case& c : {Case{false, 6, 3, 6, 6}, Case{true, 5, 3, 5, 6}}) {
        Model m = MiniRutile();
        m.AC[1].BW[1] = 0;
        m.AC[1].BW[5] = 0.001;
        NullSink sink;
        const ReportLines r = DetCatList(m, c.omit, sink);
        EXPECT_EQ(CountPrefix(Section(r, ReportKind::DetailedCation, 0), "  Ti1  ") + CountPrefix(Section(r, ReportKind::DetailedCation, 0), S(46) + "O1"), c.sectionI);
        EXPECT_EQ(CountPrefix(Section(r, ReportKind::DetailedCation, 1), "  O1 ") + CountPrefix(Section(r, ReportKind::DetailedCation, 1), S(22) + "Ti1"), c.sectionII);
        EXPECT_EQ(CountPrefix(Section(r, ReportKind::DetailedCation, 2), "  Ti1 ") + CountPrefix(Section(r, ReportKind::DetailedCation, 2), S(22) + "O1"), c.sectionIII);
        EXPECT_EQ(CountPrefix(Section(r, ReportKind::DetailedCation, 3), "  Ti1 ") + CountPrefix(Section(r, ReportKind::DetailedCation, 3), S(41) + "O1"), c.sectionIVa);
        EXPECT_TRUE(Contains(Section(r, ReportKind::DetailedCation, 0), "  Ti1           1.000.Ti         6   4.000    O1      -2.000     "
                                               "1.9500         0.0000"));
    }
}

// Section II lists an anion from its first ligand with a portion above 0.0001; with none, it
// prints the first ligand alone. Widths: plabAA 7, plabAC 8, pspAC 17, rule W + 5 = 63.
TEST(DetCatList, ChargeSectionStartsAtFirstRealPortion) {
    struct Case {
        double p1, p2, p3;
        ReportLines rows;
    };
    const Case cases[] = {
        {0, 0.5, 0.00005, {"  O1     -2.000   4   Ti1     1.000.Ti         4.000   2   0.5000"}},
        {0, 0, 0, {"  O1     -2.000   4   Ti1     1.000.Ti         4.000   2   0.0000"}},
        {0.5, 0, 0.25,
         {"  O1     -2.000   4   Ti1     1.000.Ti         4.000   2   0.5000",
          S(22) + "Ti1     1.000.Ti         4.000   2   0.2500"}},
    };
    for (const Case& c : cases) {
        Model m = MiniRutile();
        m.AA[1].deltaQa[1] = c.p1;
        m.AA[1].deltaQa[2] = c.p2;
        m.AA[1].deltaQa[3] = c.p3;
        NullSink sink;
        ReportLines expected = {"  " + H(63), "  Anion    qA     mA  Cation  Site population   qX     mX   Δqij", " "};
        expected.insert(expected.end(), c.rows.begin(), c.rows.end());
        expected.push_back("  " + H(63));
        expected.push_back(S(50) + "QA(O1): -2.0000");
        expected.push_back(" ");
        expected.push_back(" ");
        EXPECT_EQ(Section(DetCatList(m, false, sink), ReportKind::DetailedCation, 1), expected) << c.p1 << " " << c.p2;
    }
}

// An anion ligand with QA 0: "n/a" in the qA/QA cell (right-aligned in 9) and one message per
// row; the synopsis ratio reads "n/a" too. The anion-centred report shows no message.
TEST(DetCatList, ZeroReceivedChargeGivesNotAvailableAndMessage) {
    Model m = MiniRutile();
    m.AA[1].QA = 0;
    RecordingSink sink;
    const ReportLines r = DetCatList(m, false, sink);
    EXPECT_EQ(sink.messages, std::vector<std::string>(6, "No QA at AA[1] Ti1 O1"));
    EXPECT_TRUE(Contains(Section(r, ReportKind::DetailedCation, 2),
                         "  Ti1     4.000   2   O1     1.000.O          -2.000  3   0.6667      n/a   0.6667"));
    EXPECT_TRUE(Contains(Section(r, ReportKind::DetailedCation, 5), "  O1     1.000.O          Ti1,Ti1,Ti1    -2.000    0.000      n/a    2.050"));

    Model a = MiniRutile();
    a.AC[1].QA = 0;
    RecordingSink quiet;
    const ReportLines ra = DetAnList(a, false, quiet);
    EXPECT_TRUE(quiet.messages.empty());
    // plabAA 8, plabAC 7, pspAC 17: the multiplicity is appended without alignment.
    EXPECT_TRUE(Contains(Section(ra, ReportKind::DetailedAnion, 2),
                         "  O1      -2.000  4   Ti1    1.000.Ti         4.000   2   0.6667      n/a   0.6667"));
}

// A centre without bond-valence parameters: the "not found" line in section IVa and "  -  " in
// the synopsis BVS column.
TEST(DetCatList, MissingBondValenceParameters) {
    Model m = MiniRutile();
    m.AC[1].HasBVS = false;
    NullSink sink;
    const ReportLines r = DetCatList(m, false, sink);
    EXPECT_EQ(Section(r, ReportKind::DetailedCation, 3), (ReportLines{"  " + H(73),
                                             "  Central atom  Site population   qX     Ligand   Rij       sij       ERij",
                                             " ",
                                             "  Ti1           Ro and b parameters for Ti 4 not found. BVS not calculated.",
                                             "  " + H(73), " ", " "}));
    EXPECT_TRUE(Contains(Section(r, ReportKind::DetailedCation, 5), "  Ti1     1.000.Ti         O1,O1,O1,O1,O1,O1   6    5.900    0.100    "
                                           "4.000    4.000    1.000    0.500      -  "));
}

// Synopsis closing lines with NoBVS: " n/a " in the cation-centred report, "n/a " in the
// anion-centred one, and the instability line without a value.
TEST(DetailedReports, NoBvsClosingLines) {
    Model m = MiniRutile();
    m.NoBVS = true;
    NullSink sink;
    const ReportLines c = Section(DetCatList(m, false, sink), ReportKind::DetailedCation, 5);
    // Cation table W = 8 + 17 + 19 + 45 = 89; anion table W2 = 7 + 17 + 15 + 26 = 65.
    EXPECT_TRUE(Contains(c, S(73) + "MAPD: 0.50%" + S(22) + " n/a "));
    EXPECT_TRUE(Contains(c, S(45) + "MAPD: 0.25%" + S(13) + " n/a "));
    EXPECT_TRUE(Contains(c, S(45) + "Global instability Index: n/a    "));
    Model a = MiniRutile();
    a.NoBVS = true;
    const ReportLines an = Section(DetAnList(a, false, sink), ReportKind::DetailedAnion, 5);
    // Anion table W = 8 + 17 + 15 + 45 = 85; cation table W2 = 7 + 17 + 19 + 26 = 69.
    EXPECT_TRUE(Contains(an, S(69) + "MAPD: 0.00%" + S(23) + "n/a "));
    EXPECT_TRUE(Contains(an, S(48) + "MAPD: 0.00%" + S(14) + "n/a "));
    EXPECT_TRUE(Contains(an, S(47) + "Global instability Index: n/a    "));
}

// Label columns: section I at least 14, cation synopsis at least 8; the anion synopsis of the
// anion-centred report is 8 below a 5-character label and label + 2 from 5 on.
TEST(DetailedReports, LabelColumnsAtMinimumAndWider) {
    struct Case {
        std::string label;
        std::string synopsisHeading;
    };
    const Case cases[] = {{"O123", "  Anion   Site population"},
                          {"O1234", "  Anion  Site population"},
                          {"O123456", "  Anion    Site population"}};
    for (const Case& c : cases) {
        Model m = MiniRutile();
        m.AA[1].Atomlabel = c.label;
        NullSink sink;
        const ReportLines v = Section(DetAnList(m, false, sink), ReportKind::DetailedAnion, 5);
        EXPECT_EQ(CountPrefix(v, c.synopsisHeading), 1) << c.label;
    }
    Model m = MiniRutile();
    m.AC[1].Atomlabel = "Ti12345678901";  // 13 characters: section I label column 15
    NullSink sink;
    const ReportLines s = Section(DetCatList(m, false, sink), ReportKind::DetailedCation, 0);
    EXPECT_EQ(s[1], "  Central atom   Site population  CN   qX      Ligand    qA        Rij            wij");
    EXPECT_EQ(s[3].substr(0, 19), "  Ti12345678901  1.");
}

// Summary, cation-centred: label column max(8, longest + 2), rule W + 10 with W = label + 56.
TEST(ShortCatList, MiniRutileTablesByHand) {
    Model m = MiniRutile();
    const ReportLines r = ShortCatList(m);
    const int head = static_cast<int>(std::find(r.begin(), r.end(), "  Global coordination radius threshold: 3.000 Å") - r.begin());
    const ReportLines body(r.begin() + head + 2, r.end());
    // Legend (12 lines, no charge-contribution line), then the tables.
    ASSERT_EQ(body.size(), 29u);
    EXPECT_EQ(body[0], "  " + H(74));
    EXPECT_EQ(body[11], "  " + H(74) + "  ");
    EXPECT_EQ(body[12], "  Cation  CN    ECoN     EDEV      qX       QX      qX/QX    MAPDL     BVS");
    EXPECT_EQ(body[13], " ");
    EXPECT_EQ(body[14], "  Ti1      6    5.900    0.100    4.000    4.000    1.000    0.500    4.100");
    EXPECT_EQ(body[15], "  " + H(74));
    // MAPD right-aligned in W - 16 = 48, BVS deviation in 27.
    EXPECT_EQ(body[16], S(37) + "MAPD: 0.50%" + S(22) + "2.50%");
    EXPECT_EQ(body[17], " ");
    // Anion table: plabAA 7, W2 = 44, rule 41; MAPD in plabAA + 17 = 24, deviation in 18.
    EXPECT_EQ(body[18], "  " + H(41));
    EXPECT_EQ(body[19], "  Anion    qA       QA      qA/QA     BVS");
    EXPECT_EQ(body[21], "  O1     -2.000   -2.000    1.000    2.050");
    EXPECT_EQ(body[22], "  " + H(41));
    EXPECT_EQ(body[23], S(13) + "MAPD: 0.25%" + S(13) + "1.25%");
    EXPECT_EQ(body[25], S(9) + "Global Instability Index: 0.12 v.u.");
    EXPECT_EQ(body[26], "  " + H(41));
    EXPECT_EQ(body[27], "  Elapsed time: 0.013 seconds");
    EXPECT_EQ(body[28], " ");
}

TEST(ShortCatList, LabelWidthsAndPositiveAnionCharge) {
    struct Case {
        std::string label;
        std::string row;
    };
    const Case cases[] = {
        {"Ti1234", "  Ti1234   6    5.900"},       // 6 characters: column of 8
        {"Ti1234567A", "  Ti1234567A   6    5.900"},  // 10 characters: column of 12
    };
    for (const Case& c : cases) {
        Model m = MiniRutile();
        m.AC[1].Atomlabel = c.label;
        EXPECT_EQ(CountPrefix(ShortCatList(m), c.row), 1) << c.label;
    }
    Model m = MiniRutile();
    m.AA[1].effcharge = 1;  // a positive charge leaves one space in the 6-wide qA column
    EXPECT_EQ(CountPrefix(ShortCatList(m), "  O1     1.000    -2.000   -0.500    2.050"), 1);
}

TEST(ShortCatList, NoBvsAndZeroReceivedCharge) {
    Model m = MiniRutile();
    m.NoBVS = true;
    m.AC[1].QX = 0;
    const ReportLines r = ShortCatList(m);
    EXPECT_EQ(CountPrefix(r, "  Ti1      6    5.900    0.100    4.000    0.000      n/a    0.500    4.100"), 1);
    EXPECT_EQ(CountPrefix(r, S(37) + "MAPD: 0.50%" + S(23) + "n/a "), 1);
    EXPECT_EQ(CountPrefix(r, S(13) + "MAPD: 0.25%" + S(14) + "n/a "), 1);
    EXPECT_EQ(CountPrefix(r, S(11) + "Global instability Index: n/a    "), 1);
}

// Summary, anion-centred: the cation rows are left-aligned fields (9, 11, 10) and the BVS
// appended as it is; rule W2 - 1 = 43 with W2 = 7 + 37.
TEST(ShortAnList, MiniRutileTablesByHand) {
    Model m = MiniRutile();
    const ReportLines r = ShortAnList(m);
    EXPECT_EQ(CountPrefix(r, "  Anion   CN    ECoN     EDEV     qA        QA      qA/QA    MAPDL     BVS"), 1);
    EXPECT_EQ(CountPrefix(r, "  O1       3    2.950    0.050   -2.000   -2.000    1.000    0.250    2.050"), 1);
    EXPECT_EQ(CountPrefix(r, "  Cation  qX       QX        qX/QX      BVS"), 1);
    EXPECT_EQ(CountPrefix(r, "  Ti1    4.000    4.000      1.000     4.100"), 1);
    EXPECT_EQ(CountPrefix(r, S(12) + "MAPD: 0.00%" + S(16) + "2.50%"), 1);
    EXPECT_EQ(CountPrefix(r, S(12) + "Global Instability Index: 0.12 v.u."), 1);
    EXPECT_EQ(std::count(r.begin(), r.end(), "  " + H(43)), 3);
    EXPECT_EQ(r[r.size() - 2], "  Elapsed time: 0.500 seconds");

    m.AC[1].HasBVS = false;
    m.AC[1].QA = 0;
    EXPECT_EQ(CountPrefix(ShortAnList(m), "  Ti1    4.000    0.000      n/a         -  "), 1);
}

}  // namespace
}  // namespace quarzel
