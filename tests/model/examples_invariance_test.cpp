// Results that must not depend on how a structure is written: origin, setting, order of the atoms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "examples_support.hpp"

namespace quarzel {
namespace {

// The same quantity computed from two descriptions of one structure (rounding of shifted
// coordinates only).
constexpr double kSameTol = 1e-7;

const char* const kRutileCell =
    "_cell_length_a 4.5937(5)\n"
    "_cell_length_b 4.5937(5)\n"
    "_cell_length_c 2.9581(2)\n"
    "_cell_angle_alpha 90\n"
    "_cell_angle_beta 90\n"
    "_cell_angle_gamma 90\n";

const char* const kSiteLoop =
    "loop_\n"
    "_atom_site_label\n"
    "_atom_site_type_symbol\n"
    "_atom_site_fract_x\n"
    "_atom_site_fract_y\n"
    "_atom_site_fract_z\n"
    "_atom_site_occupancy\n";

constexpr double kRutileX = 0.30479;

// Rutile written in P1: the two Ti and four O of the cell (Baur & Khan 1971, positions of
// P4_2/mnm worked out by hand), moved by (dx, dy, dz), oxygen listed first and in reverse order.
std::string RutileP1(double dx, double dy, double dz) {
    const double x = kRutileX;
    struct P {
        const char* label;
        const char* type;
        double x, y, z;
    };
    const P sites[] = {
        {"O4", "O2-", 0.5 - x, 0.5 + x, 0.5},
        {"O3", "O2-", 0.5 + x, 0.5 - x, 0.5},
        {"O2", "O2-", -x, -x, 0},
        {"O1", "O2-", x, x, 0},
        {"Ti2", "Ti4+", 0.5, 0.5, 0.5},
        {"Ti1", "Ti4+", 0, 0, 0},
    };
    auto wrap = [](double v) { return v - std::floor(v); };
    std::string t = "data_rutile_p1\n";
    t += kRutileCell;
    t += "_symmetry_space_group_name_H-M 'P 1'\nloop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n";
    t += kSiteLoop;
    for (const P& s : sites)
        t += std::string(s.label) + " " + s.type + " " + FF("0.0000000000", wrap(s.x + dx)) + " " +
             FF("0.0000000000", wrap(s.y + dy)) + " " + FF("0.0000000000", wrap(s.z + dz)) +
             " 1.0\n";
    return t;
}

// rutile.cif with the origin moved by (0, 0, 1/2) (the operators of P4_2/mnm stay the same, since
// (0, 0, 1/2) is a point of the same symmetry as the origin) and the O site listed before Ti.
std::string RutileShiftedInItsSpaceGroup() {
    std::string t = test::ReadFile(test::ExamplePath("rutile.cif"));
    const std::size_t at = t.find("Ti1 Ti4+");
    if (at == std::string::npos) return "";
    t.erase(at);
    t += "O1 O2- 0.30479(10) 0.30479(10) 0.5 1.0\n"
         "Ti1 Ti4+ 0.0 0.0 0.5 1.0\n";
    return t;
}

std::vector<double> SortedDistances(const TAtoms& t) {
    std::vector<double> d;
    for (int k = 1; k <= t.Coor; ++k) d.push_back(t.Dist[k]);
    std::sort(d.begin(), d.end());
    return d;
}

// Every site of the given kind in the other description must match the reference site.
void ExpectSitesMatch(const Model& ref, const std::string& refLabel, const Model& other,
                      bool cation) {
    const TAtoms& r = *test::FindSite(ref, refLabel);
    const int n = cation ? other.AClength : other.AAlength;
    ASSERT_GE(n, 1);
    for (int i = 1; i <= n; ++i) {
        const TAtoms& t = (cation ? other.AC : other.AA)[i];
        SCOPED_TRACE(t.Atomlabel + " against " + refLabel);
        ASSERT_EQ(t.Coor, r.Coor);
        const auto dr = SortedDistances(r), dt = SortedDistances(t);
        for (std::size_t k = 0; k < dr.size(); ++k) EXPECT_NEAR(dt[k], dr[k], kSameTol);
        EXPECT_NEAR(t.ECoN, r.ECoN, kSameTol);
        EXPECT_NEAR(t.BVS, r.BVS, kSameTol);
        EXPECT_NEAR(test::ComputedCharge(other, t, cation), test::ComputedCharge(ref, r, cation),
                    kSameTol);
    }
}

class ExamplesRutileInvariance : public ::testing::TestWithParam<bool> {};

TEST_P(ExamplesRutileInvariance, OriginShiftAndAtomOrderInP1GiveTheSameResults) {
    const bool cations = GetParam();
    auto ref = test::ReadExample("rutile.cif");
    ASSERT_NE(ref, nullptr);
    ASSERT_TRUE(test::RunCalculation(*ref, cations));
    auto p1 = test::ReadExampleText(RutileP1(0.1, 0.2, 0.3), "rutile_p1.cif");
    ASSERT_NE(p1, nullptr);
    ASSERT_EQ(p1->AClength, 2);
    ASSERT_EQ(p1->AAlength, 4);
    ASSERT_TRUE(test::RunCalculation(*p1, cations));
    ExpectSitesMatch(*ref, "Ti1", *p1, true);
    ExpectSitesMatch(*ref, "O1", *p1, false);
    EXPECT_EQ(p1->iterations, ref->iterations);
    EXPECT_EQ(p1->StructureFormula, ref->StructureFormula);
    EXPECT_EQ(p1->ChargeFormula, ref->ChargeFormula);
    // GII is not compared: it averages over the asymmetric-unit sites without multiplicities, so
    // the P1 description (2 Ti, 4 O) weighs the sites differently from P4_2/mnm (1 Ti, 1 O).
}

TEST_P(ExamplesRutileInvariance, OriginShiftInTheSpaceGroupGivesTheSameResults) {
    const bool cations = GetParam();
    auto ref = test::ReadExample("rutile.cif");
    ASSERT_NE(ref, nullptr);
    ASSERT_TRUE(test::RunCalculation(*ref, cations));
    const std::string text = RutileShiftedInItsSpaceGroup();
    ASSERT_FALSE(text.empty());
    auto shifted = test::ReadExampleText(text, "rutile_shifted.cif");
    ASSERT_NE(shifted, nullptr);
    ASSERT_TRUE(test::RunCalculation(*shifted, cations));
    ASSERT_EQ(shifted->AA[1].Atomlabel, "O1");
    EXPECT_EQ(shifted->AC[1].Multiplicity, 2);
    EXPECT_EQ(shifted->AA[1].Multiplicity, 4);
    ExpectSitesMatch(*ref, "Ti1", *shifted, true);
    ExpectSitesMatch(*ref, "O1", *shifted, false);
    EXPECT_EQ(shifted->StructureFormula, ref->StructureFormula);
    EXPECT_EQ(shifted->ChargeFormula, ref->ChargeFormula);
    EXPECT_EQ(shifted->BVSFormula, ref->BVSFormula);
    EXPECT_NEAR(shifted->GII, ref->GII, kSameTol);
}

INSTANTIATE_TEST_SUITE_P(Examples, ExamplesRutileInvariance, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "CationCentred" : "AnionCentred");
                         });

}  // namespace
}  // namespace quarzel
