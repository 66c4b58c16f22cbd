// Tests of the polyhedron bookkeeping: bond links, sub-polyhedra, zero-weight removal, siblings.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "coord_models.hpp"
#include "coordination/distance_search.hpp"
#include "coordination/polyhedra.hpp"
#include "symmetry/cell.hpp"

namespace quarzel {
namespace {

using test::MakeModel;

// One ligand as SetLigands takes it: its label, its species symbol in parentheses and its distance
// in Å.
struct Lig {
    std::string label, species;
    double dist;
};

// Gives record r the ligands in this (search) order, each with distinct per-ligand data derived
// from its search position k, so that a test can see that every field moved along.
void SetLigands(TAtoms& r, const std::vector<Lig>& ligs) {
    // The bond arrays are indexed from 1, so the ligand at vector index k-1 fills slot k and slot
    // 0 is left alone.
    r.Coor = static_cast<int>(ligs.size());
    for (int k = 1; k <= r.Coor; ++k) {
        const Lig& l = ligs[static_cast<std::size_t>(k - 1)];
        r.BondingAtoms[k] = l.label;
        r.BondSymbol[k] = l.species;
        r.Dist[k] = l.dist;
        // Each field is a different function of k (charge -k, multiplicity 10+k, text "op"+k and
        // so on), so after reordering a test can recover the old position p from any single field.
        r.BondCharge[k] = -k;
        r.BondCoorX[k] = 0.1 * k;
        r.BondCoorCX[k] = 1.0 * k;
        r.BondMult[k] = 10 + k;
        r.BondSymOp[k] = "op" + std::to_string(k);
        r.BondSymTrans[k] = "(" + std::to_string(k) + ",0,0)";
        r.BondBVS[k] = "bvs" + std::to_string(k);
        r.BondIndex[k] = {0, 100 + k, 0};
    }
}

// A 10 Å cell with one cation M1 and no anions; the ligands are written straight into its record
// without a distance search.
Model OneCation(const std::vector<Lig>& ligs) {
    Model m = MakeModel(10, 10, 10, {{"M1", "(M)", 0, 0, 0}}, {});
    SetLigands(m.AC[1], ligs);
    return m;
}

TEST(FixPolyhedra, MixedFluorideOxide_SubPolyhedraContiguousAndSortedByDistance) {
    Model m = OneCation({{"O1", "(O)", 2.10}, {"F1", "(F)", 1.90}, {"O2", "(O)", 2.00},
                         {"O3", "(O)", 1.95}});
    // Expected: two sub-polyhedra, F first (1 ligand from slot 1) then O (3 ligands from slot 2),
    // each sorted by distance.
    FixPolyhedra(m);
    const TAtoms& r = m.AC[1];
    ASSERT_EQ(r.HSPCount, 2);
    EXPECT_EQ(r.HSPsymb[1], "(F)");
    EXPECT_EQ(r.HSPsymb[2], "(O)");
    EXPECT_EQ(r.HSPCoor[1], 1);
    EXPECT_EQ(r.HSPCoor[2], 3);
    EXPECT_EQ(r.HSPFirstIndex[1], 1);
    EXPECT_EQ(r.HSPFirstIndex[2], 2);
    // New order F1 1.90, O3 1.95, O2 2.00, O1 2.10 = old search positions 2, 4, 3, 1.
    const int old[] = {2, 4, 3, 1};
    const char* labels[] = {"F1", "O3", "O2", "O1"};
    const double dists[] = {1.90, 1.95, 2.00, 2.10};
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        const int p = old[k - 1];
        EXPECT_EQ(r.BondingAtoms[k], labels[k - 1]);
        EXPECT_DOUBLE_EQ(r.Dist[k], dists[k - 1]);
        EXPECT_DOUBLE_EQ(r.BondCharge[k], -p);
        EXPECT_DOUBLE_EQ(r.BondCoorX[k], 0.1 * p);
        EXPECT_DOUBLE_EQ(r.BondCoorCX[k], 1.0 * p);
        EXPECT_EQ(r.BondMult[k], 10 + p);
        EXPECT_EQ(r.BondSymOp[k], "op" + std::to_string(p));
        EXPECT_EQ(r.BondSymTrans[k], "(" + std::to_string(p) + ",0,0)");
        EXPECT_EQ(r.BondBVS[k], "bvs" + std::to_string(p));
    }
}

TEST(FixPolyhedra, EqualDistancesRunBySearchPositionAsText) {
    // Positions 2 and 10 share the shortest distance; as text "10" sorts before "2".
    std::vector<Lig> ligs;
    for (int k = 1; k <= 12; ++k)
        ligs.push_back({"O" + std::to_string(k), "(O)", (k == 2 || k == 10) ? 1.9 : 2.0 + 0.01 * k});
    Model m = OneCation(ligs);
    FixPolyhedra(m);
    EXPECT_EQ(m.AC[1].BondingAtoms[1], "O10");
    EXPECT_EQ(m.AC[1].BondingAtoms[2], "O2");
    EXPECT_EQ(m.AC[1].BondingAtoms[3], "O1");
}

// A text comparison would put "10.5" before "9.5"; the expected order here is by numeric value.
TEST(FixPolyhedra, DistancesOfTenAngstromAndMoreSortByValue) {
    Model m = OneCation({{"O1", "(O)", 10.5}, {"O2", "(O)", 9.5}, {"O3", "(O)", 2.0}});
    FixPolyhedra(m);
    EXPECT_DOUBLE_EQ(m.AC[1].Dist[1], 2.0);
    EXPECT_DOUBLE_EQ(m.AC[1].Dist[2], 9.5);
    EXPECT_DOUBLE_EQ(m.AC[1].Dist[3], 10.5);
}

// Two cations sharing O1, each bond found once from each side, all at distinct distances:
// Ti1: O1 1.90, O2 2.00, O3 2.10 Å; Ti2: O1 1.95, O4 2.05 Å (positions in Å of a 20 Å cell).
Model SharedCorner() {
    // Converts Å to fractional coordinates of the 20 Å cubic cell.
    auto at = [](const char* l, const char* s, double x, double y, double z) {
        return test::Site{l, s, x / 20, y / 20, z / 20};
    };
    // Ti2 at y = 13.85 lies 1.95 Å from O1 (y = 11.9) and 2.05 Å from O4 (y = 15.9); every other
    // cation–anion pair is more than 2.2 Å apart.
    return MakeModel(20, 20, 20, {at("Ti1", "(Ti)", 5, 10, 10), at("Ti2", "(Ti)", 5, 13.85, 10)},
                     {at("O2", "(O)", 3, 10, 10), at("O1", "(O)", 5, 11.9, 10),
                      at("O3", "(O)", 7.1, 10, 10), at("O4", "(O)", 5, 15.9, 10)},
                     2.2);
}

TEST(FixBondIndexes, SharedCorner_LinksPointBackToEachOther) {
    Model m = SharedCorner();
    RecordingSink sink;
    ASSERT_TRUE(GetDistances(m, sink));
    // Ortho runs after the distance search and before FixPolyhedra, ahead of the Cartesian bond
    // positions checked below.
    Ortho(m);
    FixPolyhedra(m);
    int links = 0;
    for (int c = 1; c <= m.AClength; ++c) {
        for (int k = 1; k <= m.AC[c].Coor; ++k) {
            // Entry 1 of a link is the anion record number and entry 2 is the bond slot there; the
            // checks then follow that bond's own link back to (c, k).
            const auto& l = m.AC[c].BondIndex[k];
            ASSERT_GE(l[1], 1);
            const TAtoms& a = m.AA[l[1]];
            EXPECT_EQ(a.Atomlabel, m.AC[c].BondingAtoms[k]);
            EXPECT_NEAR(a.Dist[l[2]], m.AC[c].Dist[k], 1e-9);
            EXPECT_EQ(a.BondIndex[l[2]][1], c);
            EXPECT_EQ(a.BondIndex[l[2]][2], k);
            // The Cartesian position moved along with the ligand: it lies Dist away.
            const TAtoms& ti = m.AC[c];
            // The cell is cubic with 20 Å edges, so Cartesian coordinates are 20 times the
            // fractional ones.
            const double dx = ti.BondCoorCX[k] - 20 * ti.X, dy = ti.BondCoorCY[k] - 20 * ti.Y,
                         dz = ti.BondCoorCZ[k] - 20 * ti.Z;
            EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), ti.Dist[k], 1e-9);
            ++links;
        }
    }
    // Five bonds: three from Ti1 and two from Ti2.
    EXPECT_EQ(links, 5);
    // O1 has both cations, sorted: Ti1 1.90 then Ti2 1.95.
    const TAtoms& o1 = m.AA[2];
    ASSERT_EQ(o1.Coor, 2);
    EXPECT_EQ(o1.BondingAtoms[1], "Ti1");
    EXPECT_EQ(o1.BondIndex[1][1], 1);
    EXPECT_EQ(o1.BondIndex[2][1], 2);
}

// Ti1 at the centre of a 4 Å cube and each O at a face centre: every O and its periodic image on
// the opposite face are 2 Å away, giving six bonds.
TEST(FixBondIndexes, EquivalentBondsLinkToABondOfTheSameLengthAndPair) {
    // The octahedron: Ti1 sees each oxygen twice and each oxygen sees Ti1 twice, all at 2 Å.
    Model m = MakeModel(4, 4, 4, {{"Ti1", "(Ti)", 0.5, 0.5, 0.5}},
                        {{"O1", "(O)", 0, 0.5, 0.5}, {"O2", "(O)", 0.5, 0, 0.5},
                         {"O3", "(O)", 0.5, 0.5, 0}},
                        2.5);
    RecordingSink sink;
    ASSERT_TRUE(GetDistances(m, sink));
    FixPolyhedra(m);
    for (int k = 1; k <= 6; ++k) {
        const auto& l = m.AC[1].BondIndex[k];
        ASSERT_GE(l[1], 1);
        EXPECT_EQ(m.AA[l[1]].Atomlabel, m.AC[1].BondingAtoms[k]);
        const auto& back = m.AA[l[1]].BondIndex[l[2]];
        EXPECT_EQ(back[1], 1);
        // The back link must reach a bond of Ti1 to the same label, which need not be slot k
        // itself.
        EXPECT_EQ(m.AC[1].BondingAtoms[back[2]], m.AC[1].BondingAtoms[k]);
    }
}

TEST(FixBondIndexes, GeneratedLigandLinksToItsAsymmetricUnitAtom) {
    // *O1 is an image of O1; Ti1 bonds to it, and O1 bonds to the image *Ti1 of Ti1.
    auto at = [](const char* l, const char* s, double x, double y, double z) {
        return test::Site{l, s, x / 20, y / 20, z / 20};
    };
    // *O1 at x = 7 is 2 Å from Ti1 and O2 at x = 3.1 is 1.9 Å, so after sorting O2 is slot 1 and
    // *O1 is slot 2.
    Model m = MakeModel(20, 20, 20, {at("Ti1", "(Ti)", 5, 10, 10), at("*Ti1", "(Ti)", 15, 10, 10)},
                        {at("O1", "(O)", 13, 10, 10), at("*O1", "(O)", 7, 10, 10),
                         at("O2", "(O)", 3.1, 10, 10)},
                        2.5);
    RecordingSink sink;
    ASSERT_TRUE(GetDistances(m, sink));
    FixPolyhedra(m);
    const TAtoms& ti = m.AC[1];
    ASSERT_EQ(ti.Coor, 2);
    EXPECT_EQ(ti.BondingAtoms[2], "*O1");
    EXPECT_EQ(ti.BondIndex[2][1], 1);  // O1, not the image record 2
    // O1 at x = 13 bonds to *Ti1 at x = 15. The link names record 1 (Ti1), slot 2, which is Ti1's
    // bond to *O1.
    EXPECT_EQ(m.AA[1].BondingAtoms[1], "*Ti1");
    EXPECT_EQ(m.AA[1].BondIndex[1][1], 1);
    EXPECT_EQ(m.AA[1].BondIndex[1][2], 2);
}

TEST(FixZeroWPolyhedra, DropsWeightsUpToOneThousandthAndKeepsEmptySubPolyhedra) {
    Model m = OneCation({{"F1", "(F)", 2.5}, {"O1", "(O)", 1.9}, {"O2", "(O)", 2.0},
                         {"O3", "(O)", 2.1}, {"O4", "(O)", 2.2}});
    // After this call the slots are F1, then O1 1.9, O2 2.0, O3 2.1, O4 2.2 Å, and the weights
    // below are assigned in that order.
    FixPolyhedra(m);  // F1 | O1 O2 O3 O4
    TAtoms& r = m.AC[1];
    // Expected: F1 (0.0005), O2 (0.001) and O4 (0.0009) are dropped, so a weight equal to 0.001
    // also goes; O1 (1.0) and O3 (0.0011) remain.
    const double bw[] = {0.0005, 1.0, 0.001, 0.0011, 0.0009};
    for (int k = 1; k <= 5; ++k) r.BW[k] = bw[k - 1];
    FixZeroWPolyhedra(m);
    ASSERT_EQ(r.Coor, 2);
    EXPECT_EQ(r.HSPCount, 2);
    // The emptied F sub-polyhedron is still counted, with zero ligands, and its start index is 1.
    EXPECT_EQ(r.HSPCoor[1], 0);
    EXPECT_EQ(r.HSPCoor[2], 2);
    EXPECT_EQ(r.HSPFirstIndex[1], 1);
    EXPECT_EQ(r.HSPFirstIndex[2], 1);
    EXPECT_EQ(r.BondingAtoms[1], "O1");
    EXPECT_EQ(r.BondingAtoms[2], "O3");
    EXPECT_DOUBLE_EQ(r.BW[2], 0.0011);
    EXPECT_DOUBLE_EQ(r.Dist[2], 2.1);
    EXPECT_EQ(r.BondSymTrans[2], "(4,0,0)");  // O3 was search position 4
}

TEST(TestHetero, FlagsFollowTheSpeciesCounts) {
    struct Case {
        int catSpecies, anSpecies;
        bool hc, ha, hh;
    };
    const Case cases[] = {{1, 1, false, false, false}, {1, 2, false, true, false},
                          {2, 1, true, false, false}, {2, 2, true, true, true}};
    for (const auto& c : cases) {
        // The model is rebuilt for each case, so flags from one case cannot carry into the next.
        Model m = MakeModel(10, 10, 10, {{"M1", "(M)", 0, 0, 0}, {"M2", "(M)", 0.5, 0, 0}},
                            {{"X1", "(O)", 0.2, 0, 0}});
        m.AC[1].HSPCount = 1;
        // AC[1] always has one sub-polyhedron, so the cation count comes from AC[2] and the anion
        // count from AA[1].
        m.AC[2].HSPCount = c.catSpecies;
        m.AA[1].HSPCount = c.anSpecies;
        TestHetero(m);
        EXPECT_EQ(m.HC, c.hc);
        EXPECT_EQ(m.HA, c.ha);
        EXPECT_EQ(m.HH, c.hh);
    }
}

TEST(LoadSiblings, GeneratedImagesReceiveTheChargesOfTheirAtom) {
    Model m = MakeModel(10, 10, 10,
                        {{"Fe1", "(Fe)", 0, 0, 0}, {"Mg1", "(Mg)", 0.5, 0, 0},
                         {"*Fe1", "(Fe)", 0.5, 0.5, 0}, {"*Mg1", "(Mg)", 0, 0.5, 0}},
                        {{"O1", "(O)", 0.2, 0, 0}, {"*O1", "(O)", 0.7, 0, 0}});
    // The totals count the starred image records as well, four cations and two anions.
    m.TotACLength = 4;
    m.TotAALength = 2;
    m.AC[1].QA = 1.5;
    m.AC[1].QX = -2.5;
    m.AC[1].effcharge = 3;
    m.AC[2].QA = 7;
    m.AA[1].QA = -2.1;
    m.AA[1].QX = 2.2;
    m.AA[1].effcharge = -2;
    // Expected: each starred record gets QA, QX and effcharge of the record whose label matches it
    // without the star.
    LoadSiblings(m);
    EXPECT_DOUBLE_EQ(m.AC[3].QA, 1.5);
    EXPECT_DOUBLE_EQ(m.AC[3].QX, -2.5);
    EXPECT_DOUBLE_EQ(m.AC[3].effcharge, 3);
    EXPECT_DOUBLE_EQ(m.AC[4].QA, 7);
    EXPECT_DOUBLE_EQ(m.AA[2].QA, -2.1);
    EXPECT_DOUBLE_EQ(m.AA[2].QX, 2.2);
    EXPECT_DOUBLE_EQ(m.AA[2].effcharge, -2);
}

}  // namespace
}  // namespace quarzel
