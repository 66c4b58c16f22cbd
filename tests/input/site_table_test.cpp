// The site-table loaders: the mapping of each column into the atom records.
#include <gtest/gtest.h>

#include "input/site_table.hpp"
#include "input_test_util.hpp"

namespace quarzel {
namespace {

// A 2 x 3 x 4 A orthogonal cell: TM is diagonal.
void OrthogonalCell(Model& m) {
    // TM is indexed from 1 here. All nine entries are zeroed before the diagonal is set, so no
    // off-diagonal value from the new model survives. Fractional coordinates then scale by 2, 3
    // and 4 Å on the three axes.
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) m.TM[r][c] = 0;
    m.TM[1][1] = 2;
    m.TM[2][2] = 3;
    m.TM[3][3] = 4;
}

TEST(SiteTableLoaders, ColumnsMappedIntoAsymmetricAndGeneratedRecords) {
    auto m = test::NewModel();
    OrthogonalCell(*m);
    m->SiteTable = {
        SiteTableHeader(),
        {"1", "Mg1-Fe1", "0.500.Mg:0.500.Fe", "2.500", "4", "0.1", "0.2", "0.3", "1.000", "Mg 2 0.500,Fe 3 0.500", "", "Mg-Fe"},
        {"2", "O1", "1.000.O", "-2.000", "", "0.5", "0.5", "0.5", "1.000", "O  -2 1.000", "", "O"},
        {"3", "*Mg1-Fe1", "0.500.Mg:0.500.Fe", "2.500", "4", "0.9", "0.8", "0.7", "1.000", "Mg 2 0.500,Fe 3 0.500", "-x,-y,-z", "Fe-Mg"},
        {"4", "*O1", "1.000.O", "-2.000", "2", "0.0", "0.0", "0.5", "1.000", "O  -2 1.000", "x+1/2,y+1/2,z", "O"},
    };
    // By these counts the table's rows are read in order as one asymmetric cation, one asymmetric
    // anion, one generated cation and one generated anion.
    m->AClength = 1;
    m->AAlength = 1;
    m->GACLength = 1;
    m->GAALength = 1;
    // The generated records are placed after the asymmetric ones, so the starred rows land in
    // AC[2] and AA[2].
    LoadRecords(*m);
    LoadGeneratedRecords(*m);

    const TAtoms& c = m->AC[1];
    EXPECT_EQ(c.Atomlabel, "Mg1-Fe1");
    EXPECT_EQ(c.symbol, "0.500.Mg:0.500.Fe");
    // The symbol column "Mg-Fe" comes back with its parts sorted, and the sorted form also
    // replaces the table cell.
    EXPECT_EQ(c.AtomSymbol, "Fe-Mg");  // sorted ...
    EXPECT_EQ(m->SiteTable[1][kColSymbol], "Fe-Mg");  // ... and written back
    EXPECT_DOUBLE_EQ(c.effcharge, 2.5);
    EXPECT_EQ(c.Multiplicity, 4);
    // An empty symmetry-operator cell in an asymmetric row is loaded as the identity.
    EXPECT_EQ(c.SymOp, "x,y,z");
    EXPECT_EQ(c.RoString, "Mg 2 0.500,Fe 3 0.500");
    EXPECT_DOUBLE_EQ(c.CX, 0.2);  // 0.1 x 2 A
    EXPECT_DOUBLE_EQ(c.CY, 0.6);
    EXPECT_DOUBLE_EQ(c.CZ, 1.2);

    const TAtoms& a = m->AA[1];
    EXPECT_DOUBLE_EQ(a.effcharge, -2.0);
    // An empty multiplicity cell loads as 0, not as an error.
    EXPECT_EQ(a.Multiplicity, 0);  // empty cell
    EXPECT_DOUBLE_EQ(a.occupancy, 1.0);

    const TAtoms& gc = m->AC[2];
    EXPECT_EQ(gc.Atomlabel, "*Mg1-Fe1");
    EXPECT_EQ(gc.SymOp, "-x,-y,-z");
    EXPECT_DOUBLE_EQ(gc.X, 0.9);
    EXPECT_DOUBLE_EQ(gc.effcharge, 2.5);
    const TAtoms& ga = m->AA[2];
    EXPECT_EQ(ga.Atomlabel, "*O1");
    EXPECT_EQ(ga.SymOp, "x+1/2,y+1/2,z");
    EXPECT_EQ(ga.Multiplicity, 2);
    EXPECT_DOUBLE_EQ(ga.effcharge, -2.0);
    // 0.5 x 4 Å along c.
    EXPECT_DOUBLE_EQ(ga.CZ, 2.0);
}

// The loaders take rows 1..AClength as cations: an anion row in that block is skipped.
TEST(SiteTableLoaders, RowOfTheOtherKindSkipped) {
    auto m = test::NewModel();
    OrthogonalCell(*m);
    // AC[2] is given a label first, so the check below proves the loader cleared it. The Cl row
    // sits in the cation block and is not copied there.
    m->AC[2].Atomlabel = "old";
    m->AClength = 2;  // clears AC[1..2] first
    m->AAlength = 0;
    m->SiteTable = {
        SiteTableHeader(),
        {"1", "Na1", "1.000.Na", "1.000", "", "0.0", "0.0", "0.0", "1.000", "Na 1 1.000", "", "Na"},
        {"2", "Cl1", "1.000.Cl", "-1.000", "", "0.5", "0.5", "0.5", "1.000", "Cl -1 1.000", "", "Cl"},
    };
    LoadRecords(*m);
    EXPECT_EQ(m->AC[1].Atomlabel, "Na1");
    EXPECT_EQ(m->AC[2].Atomlabel, "");
}

// The pattern is "0." followed by n zeros, empty for 0, and capped at 15 decimals, as the case for
// 40 shows.
TEST(SiteTableLoaders, CoordinatePatterns) {
    EXPECT_EQ(CoordPattern(0), "");
    EXPECT_EQ(CoordPattern(1), "0.0");
    EXPECT_EQ(CoordPattern(7), "0.0000000");
    EXPECT_EQ(CoordPattern(9), "0.000000000");
    EXPECT_EQ(CoordPattern(40), "0.000000000000000");
}

}  // namespace
}  // namespace quarzel
