// Tests of the report frame: alignment, header, footer, legends, bond strings, section list.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>

#include "report/charge_report.hpp"
#include "report/report_fixture.hpp"
#include "report/results.hpp"

namespace quarzel {
namespace {

// Index of the first line equal to text, or -1.
int IndexOf(const ReportLines& r, const std::string& text) {
    // Linear search from the front, so with repeated lines the first match wins.
    auto it = std::find(r.begin(), r.end(), text);
    return it == r.end() ? -1 : static_cast<int>(it - r.begin());
}

TEST(ReportAlign, CountsCharactersNotBytesAndNeverTruncates) {
    // "Δ" takes two bytes in UTF-8, so this 7-byte string counts as 6 characters; widths and
    // padding all work on this count.
    EXPECT_EQ(TextWidth("ΔR(Ba)"), 6);
    EXPECT_EQ(TextWidth("Å"), 1);
    // Padding to 6 adds two spaces after the four characters of "Δqij", where a byte count would
    // add only one.
    EXPECT_EQ(AlignLeft("Δqij", 6), "Δqij  ");
    EXPECT_EQ(AlignRight("Å", 3), "  Å");
    // A text wider than its field is returned whole in both directions, never cut.
    EXPECT_EQ(AlignRight("toolong", 3), "toolong");
    EXPECT_EQ(AlignLeft("toolong", 3), "toolong");
}

TEST(ReportRatio, ZeroDivisorGivesNotAvailable) {
    // The second and third arguments are dividend and divisor: a zero divisor yields "n/a", and -4
    // over -4 prints as 1.000.
    EXPECT_EQ(RatioText("0.000", 4, 0), "n/a");
    EXPECT_EQ(RatioText("0.000", -4, -4), "1.000");
}

TEST(ReportHeader, FixedLinesAndCreditsCentredUnderProgramLine) {
    Model m = test::MiniRutile();
    ReportLines h;
    Header(m, h, false);
    ASSERT_GE(h.size(), 16u);
    // The rule line is two spaces and 96 dashes; h[9] repeats it to close the title block.
    EXPECT_EQ(h[0], "  " + std::string(96, '-'));
    EXPECT_EQ(h[2], std::string(43, ' ') + "Q u a r z e l");
    EXPECT_EQ(h[3], "        Program for computing charge distributions and bond valence sums in crystal structures");
    // The program line spans columns 8..93 (86 characters); centred: 8 + (86 - 18) / 2 = 42 and
    // 8 + (86 - 29) / 2 = 36 spaces.
    EXPECT_EQ(h[5], std::string(42, ' ') + "Quarzel developers");
    EXPECT_EQ(h[6], std::string(36, ' ') + "Open-source crystal chemistry");
    EXPECT_EQ(h[8], std::string(32, ' ') + "version 1 release 7, November 2021");
    EXPECT_EQ(h[9], h[0]);
    EXPECT_EQ(h[11], "  Input file: rutile.cif");
    // Cell lengths stay as read, while the angles read as "90" come out with four decimals.
    EXPECT_EQ(h[13], "  a: 4.5937  b: 4.5937  c: 2.9587  alpha: 90.0000  beta: 90.0000  gamma: 90.0000");
    EXPECT_EQ(h[15], "  Space group: P 42/m n m");
    EXPECT_EQ(h[17], "  Structure-derived formula: TiO2");
    // The relative charge error is printed without its sign; the negative charge with it.
    EXPECT_EQ(h[18], "  Overall charge balance:    8.000:-8.000    Relative charge error: 0.250%");
    EXPECT_EQ(h[20], "  CD-derived formula:        Ti4.00O2.00");
    EXPECT_EQ(h[21], "  BVS-derived formula:       Ti4.10O2.05");
    EXPECT_EQ(h.back(), "  ");
}

TEST(ReportHeader, IterationLineOnlyWhenIterated) {
    struct Case {
        int iterations;
        bool chardi;
        std::vector<std::string> tail;  // lines after the BVS formula line
    };
    const std::string global = "  Global coordination radius threshold: 3.000 Å";
    // Zero iterations leave out the iteration line and its spacer; a nonzero count adds both, with
    // the method name chosen by ChardiIT.
    const Case cases[] = {
        {0, false, {" ", global, "  "}},
        {2, false, {" ", "  Iterations: 2 (Quarzel method)", " ", global, "  "}},
        {12, true, {" ", "  Iterations: 12 (CHARDI2015 method)", " ", global, "  "}},
    };
    for (const Case& c : cases) {
        Model m = test::MiniRutile();
        m.iterations = c.iterations;
        m.ChardiIT = c.chardi;
        ReportLines h;
        Header(m, h, false);
        const int bvs = IndexOf(h, "  BVS-derived formula:       Ti4.10O2.05");
        ASSERT_GE(bvs, 0);
        EXPECT_EQ(ReportLines(h.begin() + bvs + 1, h.end()), c.tail) << c.iterations;
    }
}

TEST(ReportHeader, NoBvsAndHydrogenAndLimits) {
    Model m = test::MiniRutile();
    m.NoBVS = true;
    m.IsHydrogen = true;
    m.NearestLimit = true;
    m.ExZeroW = true;
    ReportLines h;
    Header(m, h, false);
    // NoBVS turns the BVS formula into "n/a"; the hydrogen threshold (MaxH 2 from the fixture) and
    // the two limit lines then follow the global threshold in this order.
    EXPECT_GE(IndexOf(h, "  BVS-derived formula:       n/a"), 0);
    const int g = IndexOf(h, "  Global coordination radius threshold: 3.000 Å");
    ASSERT_GE(g, 0);
    const ReportLines tail(h.begin() + g + 1, h.end());
    EXPECT_EQ(tail, (ReportLines{"  Hydrogen coordination radius threshold:  2.000 Å",
                                 "  Coordination limited by the distance to the nearest central atom.",
                                 "  Zero-weight bonds excluded from coordination.", "  "}));
}

TEST(ReportHeader, BondTypeThresholdsPadPairsOnKeysWithParentheses) {
    Model m = test::MiniRutile();
    m.ThresOption = 1;
    m.MaxBondLengths[1] = {"", "(Ti)", "(O)", "2.5"};
    m.MaxBondLengths[3] = {"", "(H)", "(O)", "1.10"};  // row 2 empty: skipped
    ReportLines h;
    Header(m, h, false);
    const int t = IndexOf(h, "  Coordination radius thresholds:");
    ASSERT_GE(t, 0);
    // Longest key pair "(Ti)" + "(O)" = 7 characters, so the pair field is 10 wide although
    // "Ti:O" has 4; the threshold text stands right-aligned in 6.
    EXPECT_EQ(h[t + 1], "  Ti:O      -      2.5 Å");
    EXPECT_EQ(h[t + 2], "  H:O       -     1.10 Å");
    EXPECT_EQ(h[t + 3], "  ");
}

TEST(ReportHeader, PolyhedronSpecificThresholds) {
    Model m = test::MiniRutile();
    m.ThresOption = 2;
    ReportLines h;
    Header(m, h, false);
    // The polyhedron-specific sentence is the last line before the closing "  " line.
    EXPECT_EQ(h[h.size() - 2], "  Coordination polyhedra built on polyhedron specific thresholds.");
}

TEST(ReportHeader, GeometryReportSkipsFormulas) {
    Model m = test::MiniRutile();
    ReportLines h;
    // With true as the third argument the header goes from the space group straight to the global
    // threshold, leaving out formulas, charge balance and iterations.
    Header(m, h, true);
    const int sg = IndexOf(h, "  Space group: P 42/m n m");
    ASSERT_GE(sg, 0);
    EXPECT_EQ(ReportLines(h.begin() + sg + 1, h.end()),
              (ReportLines{"  Global coordination radius threshold: 3.000 Å", "  "}));
}

TEST(ReportHeader, UnreadableCellParameterShownAsRead) {
    Model m = test::MiniRutile();
    m.b = "?";
    ReportLines h;
    Header(m, h, false);
    // A cell parameter that is not a number is printed as read, while its neighbours keep their
    // formatting.
    EXPECT_EQ(h[13], "  a: 4.5937  b: ?  c: 2.9587  alpha: 90.0000  beta: 90.0000  gamma: 90.0000");
}

TEST(ReportFooter, ElapsedTimeWithThreeDecimals) {
    ReportLines f;
    // 0.0126 seconds rounds to 0.013; the footer closes with a line of one space.
    Footer(f, 0.0126);
    EXPECT_EQ(f, (ReportLines{"  Elapsed time: 0.013 seconds", " "}));
}

TEST(ReportLegend, AnionCentredPutsAnionPairFirst) {
    ReportLines c, a;
    // The third argument picks the view (1 cation-centred, 2 anion-centred) and the fourth a
    // detailed report, which alone gets the charge-contribution line; the rule passed in closes
    // the legend as "  ---  ".
    SynopsisHeader(c, "---", 1, true);
    SynopsisHeader(a, "---", 2, false);
    ASSERT_EQ(c.size(), 13u);
    ASSERT_EQ(a.size(), 12u);  // no charge-contribution line in a summary
    EXPECT_EQ(c[1], "  Charge contributions: ()<0.1; []<0.01");
    EXPECT_EQ(c[5], "  QX       - Charge received by cations");
    EXPECT_EQ(a[4], "  QA       - Charge received by anions");
    EXPECT_EQ(a[7], "  qX       - Oxidation number of cations");
    EXPECT_EQ(a[9], "  MAPDL    - Mean absolute percentage deviation of QX for local ligands");
    EXPECT_EQ(a[10], "  MAPD     - Mean absolute percentage deviation of QA, QX and BVS");
    EXPECT_EQ(a.back(), "  ---  ");
}

TEST(ReportLegend, GeometryLegendCentroidLinesOnlyWhenDetailed) {
    ReportLines d, s;
    BondsSynopsisHeader(d, "--", true);
    BondsSynopsisHeader(s, "--", false);
    // The detailed legend has two more lines, so index 4 holds the centroid coordinates there and
    // the displacement line in the summary.
    EXPECT_EQ(d.size(), 18u);
    EXPECT_EQ(s.size(), 16u);
    EXPECT_EQ(d[4], "  Xo,Yo,Zo   - Coordinates of centroid");
    EXPECT_EQ(s[4], "  Δ          - Displacement of central atom from centroid");
    EXPECT_EQ(s[13], "  ΔR         - Distortion indexes - (Ba)ur, (Br)own");
}

TEST(ReportBondString, MarksByChargePortion) {
    TAtoms r;
    r.Coor = 4;
    const double portions[] = {0, 0.1, 0.01, 0.0099, -0.5};
    const char* labels[] = {"", "*O1", "O2", "*O3", "O4"};
    // The loop fills indices 1 to Coor; entry 0 of both local arrays is never copied into the
    // record.
    for (int j = 1; j <= 4; ++j) {
        r.BondingAtoms[j] = labels[j];
        r.deltaQx[j] = portions[j];
        r.deltaQa[j] = portions[5 - j];  // other view: reversed order of portions
    }
    // 0.1 exactly is a major contribution, 0.01 exactly a minor one; "*" is dropped.
    EXPECT_EQ(BondString(r, true), "O1,(O2),[O3],O4");
    // The false view reads deltaQa, where O2 has 0.0099 and O3 0.01, so the two brackets swap.
    EXPECT_EQ(BondString(r, false), "O1,[O2],(O3),O4");
    TAtoms empty;
    // A default record with no ligands gives an empty string.
    EXPECT_EQ(BondString(empty, true), "");
}

TEST(ReportBondString, LayoutHoldsStringsByViewAndMeasuresCharacters) {
    Model m = test::MiniRutile();
    // Symbol widths are counted in characters, so "Δ" counts once and symAA comes out as 15.
    m.AA[1].symbol = "0.500.Δ:0.500.O";  // 15 characters, 16 bytes
    const ReportLayout cat = Getmaxlengths(m, 1);
    // The "*" on five of the six labels is dropped, leaving six "O1" and five commas, 17
    // characters, which is bondAC; "Ti1,Ti1,Ti1" gives the 11 of bondAA.
    EXPECT_EQ(cat.Bonds(1, 1), "O1,O1,O1,O1,O1,O1");
    EXPECT_EQ(cat.Bonds(2, 1), "Ti1,Ti1,Ti1");
    EXPECT_EQ(cat.lengths.bondAC, 17);
    EXPECT_EQ(cat.lengths.bondAA, 11);
    EXPECT_EQ(cat.lengths.symAA, 15);
    EXPECT_EQ(cat.lengths.labelAC, 3);
    // Switching to view 2 changes neither string: the layout holds the strings of both sides in
    // either view.
    const ReportLayout an = Getmaxlengths(m, 2);
    EXPECT_EQ(an.Bonds(2, 1), "Ti1,Ti1,Ti1");
    EXPECT_EQ(an.Bonds(1, 1), "O1,O1,O1,O1,O1,O1");
}

// Every kind: its number (the Python module's 1..8), what it is, and its autosave suffix.
TEST(ReportKinds, NumbersPropertiesAndSuffixes) {
    struct Case {
        int number;
        bool geometry, anion, detailed;
        const char* suffix;
    };
    // Kinds 1 to 4 are charge reports (.out) and 5 to 8 geometry reports (.pol); within each,
    // cation comes before anion and detailed before summary, as CC/AC and D/S in the suffixes
    // show.
    const Case cases[] = {{1, false, false, true, "-CC-D.out"}, {2, false, false, false, "-CC-S.out"},
                          {3, false, true, true, "-AC-D.out"},  {4, false, true, false, "-AC-S.out"},
                          {5, true, false, true, "-CC-D.pol"},  {6, true, false, false, "-CC-S.pol"},
                          {7, true, true, true, "-AC-D.pol"},   {8, true, true, false, "-AC-S.pol"}};
    // Index c.number - 1 is compared below, so kAllReportKinds must hold exactly these eight kinds
    // in number order.
    ASSERT_EQ(std::size(kAllReportKinds), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const std::optional<ReportKind> kind = ReportKindFromNumber(c.number);
        ASSERT_TRUE(kind.has_value());
        EXPECT_EQ(*kind, kAllReportKinds[c.number - 1]);
        EXPECT_EQ(ReportNumber(*kind), c.number);
        EXPECT_EQ(MakeReportKind(c.geometry, c.anion, c.detailed), *kind);
        EXPECT_EQ(IsGeometryReport(*kind), c.geometry);
        EXPECT_EQ(IsAnionCentred(*kind), c.anion);
        EXPECT_EQ(IsDetailedReport(*kind), c.detailed);
        EXPECT_EQ(ReportSuffix(*kind), c.suffix);
    }
    Model m;
    m.OutPath = "/data/";
    m.Title = "topaz";
    // The path is OutPath, Title and suffix joined as they are, so "/data/" plus "topaz" plus
    // "-AC-S.out".
    EXPECT_EQ(AutosavePath(m, ReportKind::SummaryAnion), "/data/topaz-AC-S.out");
}

// A number from outside (the Python module) that names no report is refused before any report is built.
TEST(ReportKinds, NumbersOutsideOneToEightNameNoKind) {
    // Both ends just outside the range and values far from it give an empty optional rather than a
    // kind.
    for (int n : {0, 9, -1, 100}) EXPECT_FALSE(ReportKindFromNumber(n).has_value()) << n;
}

TEST(ReportSections, ItemsOfEachKind) {
    const auto cat = SectionItems(ReportKind::DetailedCation);
    // A detailed charge report lists six sections, with bond valences split into IVa and IVb.
    ASSERT_EQ(cat.size(), 6u);
    EXPECT_EQ(cat[0], "   I. POLYHEDRA, SUBPOLYHEDRA - HSPj, DISTANCES - Rij, BOND WEIGHTS - wij, ECoN");
    EXPECT_EQ(cat[1], "  II. DISTRIBUTION OF CATION CHARGES - Δqij AND CHARGES RECEIVED BY ANIONS - QA");
    EXPECT_EQ(cat[2], " III. DISTRIBUTION OF ANION CHARGES - ΔQij AND CHARGES RECEIVED BY CATIONS - QX");
    EXPECT_EQ(cat[3], " IVa. DISTRIBUTION OF BOND VALENCES - sij AND THE BOND VALENCE SUMS - BVS AROUND CATIONS");
    EXPECT_EQ(cat[4], " IVb. DISTRIBUTION OF BOND VALENCES - sij AND THE BOND VALENCE SUMS - BVS AROUND ANIONS");
    EXPECT_EQ(cat[5], "   V. SYNOPSIS");
    const auto an = SectionItems(ReportKind::DetailedAnion);
    // In the anion-centred list the contents of II and III swap, and IVa covers the anions.
    EXPECT_EQ(an[1], "  II. DISTRIBUTION OF ANION CHARGES - Δqij AND CHARGES RECEIVED BY CATIONS - QX");
    EXPECT_EQ(an[2], " III. DISTRIBUTION OF CATION CHARGES - ΔQij AND CHARGES RECEIVED BY ANIONS - QA");
    EXPECT_EQ(an[3], " IVa. DISTRIBUTION OF BOND VALENCES - sij AND THE BOND VALENCE SUMS - BVS AROUND ANIONS");
    const auto geo = SectionItems(ReportKind::GeometryDetailedAnion);
    EXPECT_EQ(geo, (std::vector<std::string>{"   I. COORDINATIONS, BOND LENGTHS, CENTROIDS, VOLUMES, DISTORTIONS",
                                             "  II. BOND ANGLES", " III. DIHEDRAL ANGLES",
                                             "  IV. INTERLIGAND DISTANCES",
                                             "   V. DISTANCES TO THE NEAREST CENTRAL ATOMS", "  VI. SYNOPSIS"}));
    // Every summary kind returns an empty list, and every detailed kind a non-empty one.
    for (ReportKind k : kAllReportKinds) EXPECT_EQ(SectionItems(k).empty(), !IsDetailedReport(k)) << ReportNumber(k);
    EXPECT_EQ(SectionItems(ReportKind::GeometryDetailedCation), geo);
}

TEST(ReportSections, EveryItemFindsItsTitleInTheDetailedReports) {
    for (ReportKind kind : {ReportKind::DetailedCation, ReportKind::DetailedAnion}) {
        Model m = test::MiniRutile();
        NullSink sink;
        const ReportLines r = LoadResults(m, kind, sink);
        // Each title line starts with its numeral, a dot and two spaces, followed by the text
        // SectionSearchText derives from the menu item.
        const char* titles[] = {"  I.  ", "  II.  ", "  III.  ", "  IVa.  ", "  IVb.  ", "  V.  "};
        int previous = -1;
        const auto items = SectionItems(kind);
        for (std::size_t i = 0; i < items.size(); ++i) {
            const int at = FindSection(r, items[i]);
            // Each section is found after the previous one, so the titles appear in list order.
            ASSERT_GT(at, previous) << items[i];
            EXPECT_EQ(r[at].rfind(titles[i], 0), 0u) << r[at];
            EXPECT_EQ(r[at], titles[i] + SectionSearchText(items[i]));
            previous = at;
        }
    }
}

TEST(ReportSections, TitleMissingFromASummaryIsNotFound) {
    Model m = test::MiniRutile();
    NullSink sink;
    const ReportLines summary = LoadResults(m, ReportKind::SummaryCation, sink);
    // FindSection gives -1 when no line holds the title; an empty item also matches nothing rather
    // than the first line.
    for (const std::string& item : SectionItems(ReportKind::DetailedCation)) EXPECT_EQ(FindSection(summary, item), -1) << item;
    EXPECT_EQ(FindSection(summary, ""), -1);
}

}  // namespace
}  // namespace quarzel
