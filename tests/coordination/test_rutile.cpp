// Coordination of rutile from search to weights, and its invariance under origin shift and atom order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "coord_models.hpp"
#include "coordination/distance_search.hpp"
#include "coordination/econ.hpp"
#include "coordination/polyhedra.hpp"

namespace quarzel {
namespace {

using test::Site;

// Rutile TiO2, P4_2/mnm, a = 4.594 Å, c = 2.959 Å, O at (u, u, 0) with u = 0.3048, the cell
// expanded by hand: Ti (0,0,0) and its image (1/2,1/2,1/2); O and its three images.
// Hand calculation: Ti-O = sqrt(2)·u·a = 1.98025 Å (2x) and
// sqrt(2·((1/2 - u)·a)² + (c/2)²) = 1.94865 Å (4x); each O has 2 short and 1 long bond.
// ECoN from a separate script of the weight iteration: Ti 5.988641, O 2.994321.
constexpr double kU = 0.3048;

Model Rutile(double sx = 0, double sy = 0, double sz = 0, bool reversedImages = false) {
    auto wrap = [](double v) { return v - std::floor(v); };
    auto site = [&](const char* l, const char* sp, double x, double y, double z, double q) {
        return Site{l, sp, wrap(x + sx), wrap(y + sy), wrap(z + sz), q};
    };
    std::vector<Site> oImages{site("*O1", "(O)", 1 - kU, 1 - kU, 0, -2),
                              site("*O1", "(O)", 0.5 + kU, 0.5 - kU, 0.5, -2),
                              site("*O1", "(O)", 0.5 - kU, 0.5 + kU, 0.5, -2)};
    if (reversedImages) std::reverse(oImages.begin(), oImages.end());
    std::vector<Site> anions{site("O1", "(O)", kU, kU, 0, -2)};
    anions.insert(anions.end(), oImages.begin(), oImages.end());
    Model m = test::MakeModel(4.594, 4.594, 2.959,
                              {site("Ti1", "(Ti)", 0, 0, 0, 4), site("*Ti1", "(Ti)", 0.5, 0.5, 0.5, 4)},
                              anions, 2.5);
    m.AC[1].Multiplicity = m.AC[2].Multiplicity = 2;
    for (int i = 1; i <= 4; ++i) m.AA[i].Multiplicity = 4;
    return m;
}

void Coordinate(Model& m) {
    RecordingSink sink;
    ASSERT_TRUE(GetDistances(m, sink));
    FixBondIndexes(m);
    FixPolyhedra(m);
    IteratedECoN(m);
}

TEST(Rutile, TiHasFourShortAndTwoLongBonds) {
    Model m = Rutile();
    Coordinate(m);
    const TAtoms& ti = m.AC[1];
    ASSERT_EQ(ti.Coor, 6);
    for (int k = 1; k <= 4; ++k) EXPECT_NEAR(ti.Dist[k], 1.9486500636601947, 1e-9);
    for (int k = 5; k <= 6; ++k) EXPECT_NEAR(ti.Dist[k], 1.980254237769201, 1e-9);
    EXPECT_NEAR(ti.ECoN, 5.988641277399234, 1e-6);
    EXPECT_NEAR(ti.BW[1], 1.0302656918422508, 1e-6);
    EXPECT_NEAR(ti.BW[6], 0.9337892550151159, 1e-6);
    const TAtoms& o = m.AA[1];
    ASSERT_EQ(o.Coor, 3);
    EXPECT_NEAR(o.Dist[3], 1.980254237769201, 1e-9);
    EXPECT_NEAR(o.ECoN, 2.994320638699615, 1e-6);
    EXPECT_EQ(o.BondMult[1], 2);
    EXPECT_EQ(ti.BondMult[1], 4);
}

TEST(Rutile, EveryBondLinksToTheSameBondSeenFromTheOtherSide) {
    Model m = Rutile();
    Coordinate(m);
    // Ti sees O1 six times and O1 sees Ti1 three times: links are many-to-one, but each points
    // to a bond of the same pair and length, whose own link leads back to that pair and length.
    for (int ca : {1, 2}) {
        const TAtoms& r = m.Side(ca)[1];
        for (int k = 1; k <= r.Coor; ++k) {
            SCOPED_TRACE(ca * 100 + k);
            const auto& l = r.BondIndex[k];
            ASSERT_EQ(l[1], 1);
            const TAtoms& o = m.Other(ca)[1];
            ASSERT_GE(l[2], 1);
            EXPECT_NEAR(o.Dist[l[2]], r.Dist[k], 1e-4);
            const auto& back = o.BondIndex[l[2]];
            EXPECT_EQ(back[1], 1);
            EXPECT_NEAR(r.Dist[back[2]], r.Dist[k], 1e-4);
        }
    }
}

TEST(Rutile, OriginShiftAndImageOrderChangeNothing) {
    Model ref = Rutile();
    Coordinate(ref);
    Model moved = Rutile(0.13, 0.71, 0.37, true);
    Coordinate(moved);
    for (int ca : {1, 2}) {
        const TAtoms& a = ref.Side(ca)[1];
        const TAtoms& b = moved.Side(ca)[1];
        ASSERT_EQ(a.Coor, b.Coor);
        for (int k = 1; k <= a.Coor; ++k) {
            EXPECT_NEAR(a.Dist[k], b.Dist[k], 1e-9);
            EXPECT_NEAR(a.BW[k], b.BW[k], 1e-9);
        }
        EXPECT_NEAR(a.ECoN, b.ECoN, 1e-9);
    }
}

}  // namespace
}  // namespace quarzel
