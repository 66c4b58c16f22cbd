// Tests of the second coordination sphere: distance window, own translations, the 50-atom limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/second_sphere.hpp"

namespace quarzel {
namespace {

// A cubic cell of edge a with the given cation and anion positions (all asymmetric unit).
Model CubicCell(double a) {
    Model m;
    m.va = m.vb = m.vc = a;
    m.valpha = m.vbeta = m.vgamma = 90;
    m.ralpha = m.rbeta = m.rgamma = std::numbers::pi / 2;
    return m;
}

int AddAtom(Model& m, int ca, const std::string& label, double x, double y, double z) {
    int& n = ca == 1 ? m.AClength : m.AAlength;
    ++n;
    (ca == 1 ? m.TotACLength : m.TotAALength) = n;
    TAtoms& t = m.Side(ca)[n];
    t.Atomlabel = label;
    t.SymOp = "x,y,z";
    t.X = x;
    t.Y = y;
    t.Z = z;
    return n;
}

TEST(SecondSphere, CubicCell4A_OwnTranslationsListedWithTranslationText) {
    Model m = CubicCell(4.0);
    AddAtom(m, 1, "Ca1", 0, 0, 0);
    RecordingSink sink;
    SecondSphere(m, 1, sink);
    const TAtoms& c = m.AC[1];
    // Six translations at 4 Å; the face diagonals (5.66 Å) are beyond 5 Å.
    ASSERT_EQ(c.SecSphereCoor, 6);
    EXPECT_DOUBLE_EQ(c.SecSphereDist[1], 4.0);
    EXPECT_EQ(c.SecSphereAtoms[1], "Ca1");
    // Equal distances are ordered by the rest of the line: "-4.0000000 ..." < "0.0000000 ...".
    EXPECT_EQ(c.SecSphereSymTrans[1], "(-1,0,0)");
    EXPECT_DOUBLE_EQ(c.SecSphereX[1], -1.0);
    EXPECT_EQ(c.SecSphereSymTrans[6], "(1,0,0)");
    EXPECT_EQ(c.SecSphereSymOp[1], "x,y,z");
    EXPECT_TRUE(sink.messages.empty());
}

TEST(SecondSphere, DistanceWindowDiffersForCationsAndAnions) {
    Model m = CubicCell(10.0);
    AddAtom(m, 1, "Na1", 0.5, 0.5, 0.5);
    AddAtom(m, 1, "Na2", 0.69, 0.5, 0.5);  // 1.9 Å: a split position, not a neighbour
    AddAtom(m, 1, "Na3", 0.5, 0.8, 0.5);   // 3.0 Å
    AddAtom(m, 2, "O1", 0.5, 0.5, 0.5);
    AddAtom(m, 2, "O2", 0.55, 0.5, 0.5);  // 0.5 Å: listed for anions
    RecordingSink sink;
    SecondSphere(m, 1, sink);
    ASSERT_EQ(m.AC[1].SecSphereCoor, 1);
    EXPECT_EQ(m.AC[1].SecSphereAtoms[1], "Na3");
    EXPECT_NEAR(m.AC[1].SecSphereDist[1], 3.0, 1e-7);
    SecondSphere(m, 2, sink);
    ASSERT_EQ(m.AA[1].SecSphereCoor, 1);
    EXPECT_EQ(m.AA[1].SecSphereAtoms[1], "O2");
    EXPECT_NEAR(m.AA[1].SecSphereDist[1], 0.5, 1e-7);
}

TEST(SecondSphere, DenseCell_MoreThanFiftyGivesOneMessageAndKeepsNearest) {
    // 2 x 2 x 2 grid of cations in a 4.2 Å cell: spacing 2.1 Å. Within 5 Å of a grid point:
    // 6 at 2.1, 12 at 2.97, 8 at 3.64, 6 at 4.2 and 24 at 4.70 Å (2.1 * sqrt(5)): 56 in all.
    Model m = CubicCell(4.2);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k)
                AddAtom(m, 1, "M" + std::to_string(i * 4 + j * 2 + k + 1), 0.5 * i, 0.5 * j, 0.5 * k);
    m.AClength = 1;  // one centre, the other seven are ligand candidates only
    RecordingSink sink;
    SecondSphere(m, 1, sink);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0], "Second coordination sphere limit exceeded.");
    const TAtoms& c = m.AC[1];
    EXPECT_EQ(c.SecSphereCoor, 50);
    EXPECT_NEAR(c.SecSphereDist[1], 2.1, 1e-7);
    for (int q = 2; q <= 50; ++q) EXPECT_LE(c.SecSphereDist[q - 1], c.SecSphereDist[q]);
    EXPECT_NEAR(c.SecSphereDist[32], 4.2, 1e-7);
    EXPECT_NEAR(c.SecSphereDist[50], 2.1 * std::sqrt(5.0), 1e-7);
}

}  // namespace
}  // namespace quarzel

namespace quarzel {
namespace {

TEST(SecondSphere, TriclinicCell_SkippingFarTranslationsLosesNoNeighbour) {
    // Oblique cell: the per-axis skip must keep every image that lies within 5 Å. Reference count
    // by the plain triclinic metric over all 27 translations.
    Model m;
    m.va = 4.1, m.vb = 4.7, m.vc = 5.3;
    const double deg = std::numbers::pi / 180;
    m.ralpha = 70 * deg, m.rbeta = 100 * deg, m.rgamma = 115 * deg;
    const double pos[4][3] = {{0.1, 0.2, 0.3}, {0.9, 0.05, 0.7}, {0.45, 0.6, 0.95}, {0.7, 0.85, 0.1}};
    for (int i = 0; i < 4; ++i) AddAtom(m, 1, "M" + std::to_string(i + 1), pos[i][0], pos[i][1], pos[i][2]);
    auto dist = [&](const TAtoms& a, double x, double y, double z) {
        const double dx = a.X - x, dy = a.Y - y, dz = a.Z - z;
        return std::sqrt(dx * dx * m.va * m.va + dy * dy * m.vb * m.vb + dz * dz * m.vc * m.vc +
                         2 * dx * dy * m.va * m.vb * std::cos(m.rgamma) +
                         2 * dx * dz * m.va * m.vc * std::cos(m.rbeta) +
                         2 * dy * dz * m.vb * m.vc * std::cos(m.ralpha));
    };
    RecordingSink sink;
    SecondSphere(m, 1, sink);
    for (int i = 1; i <= 4; ++i) {
        int expected = 0;
        for (int j = 1; j <= 4; ++j)
            for (int a = -1; a <= 1; ++a)
                for (int b = -1; b <= 1; ++b)
                    for (int c = -1; c <= 1; ++c) {
                        const double d = dist(m.AC[i], m.AC[j].X + a, m.AC[j].Y + b, m.AC[j].Z + c);
                        if (d > 2.0 && d < 5.0) ++expected;
                    }
        ASSERT_LE(expected, 50);
        EXPECT_EQ(m.AC[i].SecSphereCoor, expected) << "centre " << i;
    }
}

// A cell several 5 Å windows wide, sheared, with atoms written up to a cell away: the cell list
// must pick every neighbour that the exhaustive search over translations -3..3 finds, for
// cations (from 2 Å) and anions (from coincidence).
TEST(SecondSphere, LargeShearedCell_CellListMatchesTheExhaustiveSearch) {
    Model m;
    m.va = 27, m.vb = 25, m.vc = 29;
    const double deg = std::numbers::pi / 180;
    m.ralpha = 80 * deg, m.rbeta = 104 * deg, m.rgamma = 97 * deg;
    unsigned seed = 99;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<double>((seed >> 8) & 0xffff) / 0xffff;
    };
    for (int ca : {1, 2})
        for (int i = 1; i <= 150; ++i) {
            double x = next(), y = next(), z = next();
            if (i % 6 == 0) x -= 1;
            if (i % 10 == 0) y += 1;
            AddAtom(m, ca, (ca == 1 ? "M" : "X") + std::to_string(i), x, y, z);
        }
    const double ca = std::cos(m.ralpha), cb = std::cos(m.rbeta), cg = std::cos(m.rgamma);
    auto dist = [&](const TAtoms& a, double x, double y, double z) {
        const double dx = a.X - x, dy = a.Y - y, dz = a.Z - z;
        return std::sqrt(dx * dx * m.va * m.va + dy * dy * m.vb * m.vb + dz * dz * m.vc * m.vc +
                         2 * dx * dy * m.va * m.vb * cg + 2 * dx * dz * m.va * m.vc * cb + 2 * dy * dz * m.vb * m.vc * ca);
    };
    RecordingSink sink;
    for (int side : {1, 2}) {
        SecondSphere(m, side, sink);
        const double lo = side == 1 ? 2.0 : 2e-8;
        const Records& recs = m.Side(side);
        for (int i = 1; i <= m.Length(side); ++i) {
            std::vector<std::string> expected, found;
            for (int j = 1; j <= m.Length(side); ++j)
                for (int a = -3; a <= 3; ++a)
                    for (int b = -3; b <= 3; ++b)
                        for (int c = -3; c <= 3; ++c) {
                            const double d = dist(recs[i], recs[j].X + a, recs[j].Y + b, recs[j].Z + c);
                            if (d > lo && d < 5.0)
                                expected.push_back(recs[j].Atomlabel + " (" + std::to_string(a) + "," +
                                                   std::to_string(b) + "," + std::to_string(c) + ")");
                        }
            for (int q = 1; q <= recs[i].SecSphereCoor; ++q)
                found.push_back(recs[i].SecSphereAtoms[q] + " " + recs[i].SecSphereSymTrans[q]);
            std::sort(expected.begin(), expected.end());
            std::sort(found.begin(), found.end());
            EXPECT_EQ(found, expected) << recs[i].Atomlabel;
        }
    }
    EXPECT_TRUE(sink.messages.empty());
}

}  // namespace
}  // namespace quarzel
