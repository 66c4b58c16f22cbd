// Tests of the polyhedron geometry reports and the geometry CSV table on a hand-built octahedron.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "geometry/pol_geometry.hpp"
#include "polyhedron_fixture.hpp"
#include "report/pol_csv.hpp"
#include "report/pol_report.hpp"
#include "support/test_support.hpp"

namespace quarzel {
namespace {

using Lines = std::vector<std::string>;

// Scans from index from onward and returns the first index whose line equals text exactly,
// trailing blanks included, or -1 when none does or from is past the end.
int Find(const Lines& l, const std::string& text, int from = 0) {
    for (int i = from; i < static_cast<int>(l.size()); ++i)
        if (l[static_cast<std::size_t>(i)] == text) return i;
    return -1;
}

// True when any line of the report equals text exactly; substring matches do not count.
bool Has(const Lines& l, const std::string& text) { return Find(l, text) >= 0; }

// An octahedron of O1..O6 at 2 Å around M1 in the middle of a 20 Å cubic cell, plus a
// dumb-bell M2 (two ligands), analysed as the geometry view does.
std::unique_ptr<Model> OctahedronModel() {
    // Ligand offsets are in Å. In the 20 Å cell, 2 Å is 0.1 in fractional units, so O1 is expected
    // at 0.6000 beside M1 at 0.5000.
    auto m = test::OneCentre(test::Octahedron(2.0));
    // M2 has two ligands at ±2 Å along x, so its O1 prints at 0.25 + 0.1 = 0.3500. Having fewer
    // than three ligands, it supplies the placeholder rows checked below.
    test::AddCentre(*m, "M2", {0.25, 0.25, 0.25}, {{2, 0, 0}, {-2, 0, 0}});
    RecordingSink sink;
    // EXPECT rather than ASSERT, because an ASSERT cannot return from a function with a value. A
    // failed run is recorded and the model is still returned.
    EXPECT_TRUE(RunPolyhedronGeometry(*m, sink));
    // Set after the run so the report's closing time line is fixed at 0.250 seconds.
    m->timeelapsed3 = 0.25;
    return m;
}

// Lines below worked out by hand from the column widths of the report: longest label 2 → ML 8.
TEST(OctahedronReport, DetailedCationSectionOneLines) {
    auto m = OctahedronModel();
    const Lines l = LoadPolGeomResults(*m, ReportKind::GeometryDetailedCation);
    const int s1 = Find(l, "  I.  COORDINATIONS, BOND LENGTHS, CENTROIDS, VOLUMES, DISTORTIONS");
    ASSERT_GE(s1, 0);
    // The heading is followed directly by a rule of 93 dashes behind the same two-space indent.
    EXPECT_EQ(l[static_cast<std::size_t>(s1 + 1)], "  " + std::string(93, '-'));
    EXPECT_TRUE(Has(l, "  M1             0.5000  0.5000  0.5000                            (0,0,0) + (x,y,z)"));
    EXPECT_TRUE(Has(l, "   1. O1         0.6000  0.5000  0.5000     2.0000      2.0000     (0,0,0) + (x,y,z)"));
    EXPECT_TRUE(Has(l, "  Centroid       0.5000  0.5000  0.5000"));
    EXPECT_TRUE(Has(l, "  Average distance                          2.0000      2.0000"));
    EXPECT_TRUE(Has(l, "  Number of polyhedron faces                   8"));
    // Eight triangles, each with a tetrahedron of r³/6 = 1.3333 Å³.
    EXPECT_TRUE(Has(l, "  Faces  Partial volumes"));
    // The face 1 3 5 with the centre forms a tetrahedron of 2³/6 = 1.3333 Å³.
    EXPECT_TRUE(Has(l, "  1 3 5     1.3333"));
    // Eight such tetrahedra: 8 × 1.3333 = 10.6667 = 4/3 · 2³.
    EXPECT_TRUE(Has(l, "  Volume of coordination polyhedron        10.6667"));
    EXPECT_TRUE(Has(l, "  Ideal polyhedron approximation           octahedron"));
    // The dumb-bell: placeholders for the centroid, its stored volume and name.
    EXPECT_TRUE(Has(l, "   1. O1         0.3500  0.2500  0.2500     2.0000         -       (0,0,0) + (x,y,z)"));
    EXPECT_TRUE(Has(l, "  Centroid          -       -       -  "));
    EXPECT_TRUE(Has(l, "  Ideal polyhedron approximation           dumb-bell"));
    EXPECT_TRUE(Has(l, "  Ideal polyhedron volume                      -"));
}

TEST(OctahedronReport, DetailedCationAnglesAndDihedrals) {
    auto m = OctahedronModel();
    const Lines l = LoadPolGeomResults(*m, ReportKind::GeometryDetailedCation);
    ASSERT_TRUE(Has(l, "  II.  BOND ANGLES"));
    // LW = FW = 8; the first row: ligand 1 against 2..6 (180 to its opposite, 90 to the others).
    EXPECT_TRUE(Has(l, "  M1            O2      O3      O4      O5      O6"));
    // Only columns O2..O6 appear, so each row holds the angles to higher-numbered ligands. O1
    // faces O2 at 180°.
    EXPECT_TRUE(Has(l, "  O1        180.00   90.00   90.00   90.00   90.00  "));
    // The last row, O5, has only the O6 column left, so the value sits at the right.
    EXPECT_TRUE(Has(l, "  O5                                        180.00  "));
    ASSERT_TRUE(Has(l, "  III.  DIHEDRAL ANGLES"));
    EXPECT_TRUE(Has(l, "  M1       1-O1, 2-O2, 3-O3, 4-O4, 5-O5, 6-O6,"));
    // Each triangle lists one angle per neighbouring triangle; all three are arccos(−1/3).
    EXPECT_TRUE(Has(l, "  1 3 5         109.47      109.47      109.47"));
    EXPECT_TRUE(Has(l, "            n/a"));  // the dumb-bell has no triangles
    ASSERT_TRUE(Has(l, "  IV.  INTERLIGAND DISTANCES"));
    // Opposite ligands 4 Å apart, neighbours 2√2 = 2.8284 Å.
    EXPECT_TRUE(Has(l, "  O1        4.0000  2.8284  2.8284  2.8284  2.8284  "));
    EXPECT_TRUE(Has(l, "  VI.  SYNOPSIS "));
    // The report ends with the elapsed-time line followed by a single-blank line.
    EXPECT_EQ(l.back(), " ");
    EXPECT_EQ(l[l.size() - 2], "  Elapsed time: 0.250 seconds");
}

TEST(OctahedronReport, SummaryRows) {
    auto m = OctahedronModel();
    const Lines l = LoadPolGeomResults(*m, ReportKind::GeometrySummaryCation);
    ASSERT_TRUE(Has(l, "  COORDINATION GEOMETRY"));
    // SVol = 4π/3·8 = 33.510; IPVol = 33.510/3.1416 = 10.667; regular: Δ 0, LEcc 0, VEcc 0, sphericity 1.
    EXPECT_TRUE(Has(l, "  M1       6  2.000  0.000  0.000  2.000   33.510  0.000  0.000  0.000  1.000  1.000   "
                       "10.667   10.667  0.000  0.000  0.000   0.000  octahedron"));
    EXPECT_TRUE(Has(l, "  M2       2  2.000  0.000    -      -        -      -      -      -      -      -      "
                       "0.000      -      -    0.000  0.000   0.000  dumb-bell"));
}

TEST(OctahedronReport, DetailedAnionCentredWording) {
    auto m = test::OneCentre(test::Octahedron(2.0));
    // Copies the octahedron's centre into the anion table and empties the cation table, so only
    // the anion record can be analysed.
    m->AA[1] = m->AC[1];
    m->AA[1].Atomlabel = "X1";
    m->AAlength = 1;
    m->AClength = 0;
    // With cations hidden, the run works on the AA records instead.
    m->ShowCations = false;
    RecordingSink sink;
    ASSERT_TRUE(RunPolyhedronGeometry(*m, sink));
    const Lines l = LoadPolGeomResults(*m, ReportKind::GeometryDetailedAnion);
    // The centroid line is followed directly by the average distance.
    const int c = Find(l, "  Centroid       0.5000  0.5000  0.5000");
    ASSERT_GE(c, 0);
    // Checked by position, so no other line may come between the centroid and the average
    // distance.
    EXPECT_EQ(l[static_cast<std::size_t>(c + 1)], "  Average distance                          2.0000      2.0000");
    EXPECT_TRUE(Has(l, "  Standard deviation of distances           0.0000      0.0000"));
    EXPECT_TRUE(Has(l, "  Central atom to centroid vector           0.0000  0.0000  0.0000"));
    EXPECT_TRUE(Has(l, "  Linear and volume-based sphericity        1.0000      1.0000"));
    // The anion view words this line without "coordination", unlike the cation view's volume line.
    EXPECT_TRUE(Has(l, "  Volume of polyhedron                     10.6667"));
    EXPECT_TRUE(Has(l, "  X1       1-O1, 2-O2, 3-O3, 4-O4, 5-O5, 6-O6,"));
    const Lines s = LoadPolGeomResults(*m, ReportKind::GeometrySummaryAnion);
    EXPECT_TRUE(Has(s, "  Anion   CN   AV    AVsd     Δ    SRad    SVol    SAVsd  LEcc   VEcc   LSph   VSph     PVol     "
                       "IPVol  PDist  ΔR(Ba) ΔR(Br)  EDEV   Ideal polyhedron type"));
}

TEST(OctahedronReport, ChargeDistributionKindGivesNothing) {
    auto m = OctahedronModel();
    // Charge-distribution report kinds yield no lines from this loader.
    EXPECT_TRUE(LoadPolGeomResults(*m, ReportKind::DetailedCation).empty());
    EXPECT_TRUE(LoadPolGeomResults(*m, ReportKind::SummaryAnion).empty());
}

TEST(OctahedronCsv, RowsWithCommaOrSemicolon) {
    auto m = OctahedronModel();
    m->MaxR = 3.5;
    // The threshold row below shows MaxR with four decimals after three empty cells, padded to ten
    // cells like the other rows.
    const Lines t = BuildPolGeomCSV(*m, 1, ".");
    ASSERT_GE(t.size(), 7u);
    EXPECT_EQ(t[0], "Input file: test.cif,,,,,,,,,");
    EXPECT_EQ(t[1], ",,,,,,,,,");
    EXPECT_EQ(t[2], "Coordination radius threshold: ,,,3.5000");
    EXPECT_EQ(t[4], "Cation,CN,AV,AVsd,Δ,SRad,SVol,LEcc,VEcc,LSph,VSph,SAVsd,PVol,IPVol,PDist,ΔR(Ba),ΔR(Br),EDEV,"
                    "Ideal polyhedron type");
    EXPECT_EQ(t[6], "M1,6,2.000,0.000,0.000,2.000,33.510,0.000,0.000,1.000,1.000,0.000,10.667,10.667,0.000,0.000,"
                    "0.000,0.000,octahedron");
    // Fewer than three ligands: the stored values, no placeholders (centroid stage left zeros).
    EXPECT_EQ(t[7], "M2,2,2.000,0.000,0.000,0.000,0.000,0.000,0.000,0.000,0.000,0.000,0.000,0.000,0.000,0.000,"
                    "0.000,0.000,dumb-bell");
    // The table closes with an empty row of nine separators.
    EXPECT_EQ(t.back(), ",,,,,,,,,");
    // With 2 and a decimal comma, cells are split by semicolons.
    const Lines semi = BuildPolGeomCSV(*m, 2, ",");
    EXPECT_EQ(semi[4].substr(0, 9), "Anion;CN;");
    // Threshold option 2 replaces the radius row with a fixed sentence.
    m->ThresOption = 2;
    EXPECT_EQ(BuildPolGeomCSV(*m, 1, ".")[2], "Coordination built on polyhedron specific thresholds");
}

TEST(OctahedronCsv, SavedWithByteOrderMarkAndCrLf) {
    auto m = OctahedronModel();
    const std::string path = ::testing::TempDir() + "octahedron-CC-SP.csv";
    RecordingSink sink;
    ASSERT_TRUE(SavePolGeomCSV(*m, 1, path, ".", sink));
    const std::string text = test::ReadFile(path);
    // The saved file starts with the UTF-8 byte order mark.
    EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
    // 32 characters: the 29-character first row, CR LF, then the leading comma of the empty row.
    EXPECT_EQ(text.substr(3, 32), "Input file: test.cif,,,,,,,,,\r\n,");
    // Removes the temporary file so repeated runs start clean.
    std::remove(path.c_str());
}

}  // namespace
}  // namespace quarzel
