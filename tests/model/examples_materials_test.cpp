// Hand-checked results of the whole calculation on the bundled examples, material by material.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "charge/charge_distribution.hpp"
#include "examples_support.hpp"

namespace quarzel {
namespace {

namespace fs = std::filesystem;
using test::BVTable;

// Distances hand-computed from the published cell and coordinates, against the program's.
constexpr double kDistTol = 2e-4;
// Weights and ECoN of polyhedra whose bonds are equal by symmetry.
constexpr double kExactTol = 1e-9;
// ECoN, BVS and weights hand-computed (to 5-6 digits) against the program's.
constexpr double kHandTol = 1e-4;
// Spread and distortion of a regular polyhedron (distances carry 15 significant digits).
constexpr double kZeroSpreadTol = 1e-6;
// Weights against the self-consistent definition: the iteration stops on a 1e-4 change of their
// sum.
constexpr double kFixedPointTol = 1e-3;
// A charge near its formal value where a distribution loses or gains charge.
constexpr double kNearFormalTol = 0.05;
using test::kCdevTol;
using test::kRoundingTol;

const TAtoms& Site(const Model& m, const std::string& label) {
    const TAtoms* t = test::FindSite(m, label);
    if (t == nullptr) throw std::runtime_error("no site " + label);
    return *t;
}

// A regular polyhedron of n bonds of length d: every weight 1, ECoN n, no spread, no distortion
// (R. Hoppe, Z. Kristallogr. 150 (1979) 23: w = exp(1 - (l/lav)^6) is 1 for l = lav), equal bond
// valences and so no bond-length distortion after Brown (ln(s/mean s) = 0).
void ExpectRegular(const TAtoms& t, int n, double d) {
    SCOPED_TRACE(t.Atomlabel);
    ASSERT_EQ(t.Coor, n);
    for (int k = 1; k <= n; ++k) {
        EXPECT_NEAR(t.Dist[k], d, kDistTol);
        EXPECT_NEAR(t.BW[k], 1.0, kExactTol);
    }
    EXPECT_NEAR(t.ECoN, n, kExactTol);
    EXPECT_NEAR(t.EDEV, 0.0, kExactTol);
    EXPECT_NEAR(t.BondSD, 0.0, kZeroSpreadTol);
    EXPECT_NEAR(t.PolDistortion, 0.0, kZeroSpreadTol);
    EXPECT_TRUE(t.HasBVS);
    for (int k = 2; k <= n; ++k) EXPECT_NEAR(t.deltaBVS[k], t.deltaBVS[1], kZeroSpreadTol);
    EXPECT_NEAR(t.deltaR, 0.0, kZeroSpreadTol);
}

TEST(ExamplesMaterials, Halite_NaAndClHaveRegularOctahedra) {
    // Abrahams & Bernstein (1965): a = 5.6402 Å, Na-Cl = a/2 = 2.8201 Å; the next Cl lies at
    // a*sqrt(3)/2 = 4.88 Å, beyond the 4 Å default limit.
    for (bool cations : {true, false}) {
        auto m = test::ReadExample("halite.cif");
        ASSERT_NE(m, nullptr);
        ASSERT_TRUE(test::RunCalculation(*m, cations));
        ExpectRegular(Site(*m, "Na1"), 6, 2.8201);
        ExpectRegular(Site(*m, "Cl1"), 6, 2.8201);
        EXPECT_EQ(m->iterations, 0);
    }
}

TEST(ExamplesMaterials, Perovskite_TiOctahedronAndSrCuboctahedronAreRegular) {
    // a = 3.9050 Å (Abramov et al. 1995): Ti-O = a/2 = 1.9525 Å, Sr-O = a/sqrt(2) = 2.7613 Å.
    auto m = test::ReadExample("perovskite_srtio3.cif");
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(test::RunCalculation(*m, true));
    ExpectRegular(Site(*m, "Ti1"), 6, 1.9525);
    ExpectRegular(Site(*m, "Sr1"), 12, 2.7613);
    // Homoligand cation polyhedra: no cycle, and every site gets its formal charge.
    EXPECT_EQ(m->iterations, 0);
    EXPECT_NEAR(Site(*m, "Ti1").QX, -4.0, kRoundingTol);
    EXPECT_NEAR(Site(*m, "Sr1").QX, -2.0, kRoundingTol);
    EXPECT_NEAR(Site(*m, "O1").QA, 2.0, kRoundingTol);
}

TEST(ExamplesMaterials, Fluorite_CaHasARegularCube) {
    // a = 5.4630 Å: Ca-F = a*sqrt(3)/4 = 2.3655 Å.
    auto m = test::ReadExample("fluorite.cif");
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(test::RunCalculation(*m, true));
    ExpectRegular(Site(*m, "Ca1"), 8, 2.3655);
    ExpectRegular(Site(*m, "F1"), 4, 2.3655);
}

// Rutile after Baur & Khan (1971): a = 4.5937, c = 2.9581 Å, x(O) = 0.30479. Hand calculation:
// Ti-O = 1.94830 Å (x4, equatorial) and 1.98006 Å (x2, apical), then 8 O at 3.487 and 3.560 Å
// inside the 4 Å limit. Hoppe's iteration on these 14 distances converges to a weighted mean
// distance of 1.95820 Å, weights 1.03041 (equatorial) and 0.93344 (apical), ECoN 5.98852.
TEST(ExamplesMaterials, Rutile_TiHasEConNearSixAndBVSNearFour) {
    auto m = test::ReadExample("rutile.cif");
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(test::RunCalculation(*m, true));
    const TAtoms& ti = Site(*m, "Ti1");
    ASSERT_EQ(ti.Coor, 14);
    for (int k = 1; k <= 4; ++k) EXPECT_NEAR(ti.Dist[k], 1.94830, kDistTol);
    for (int k = 5; k <= 6; ++k) EXPECT_NEAR(ti.Dist[k], 1.98006, kDistTol);
    for (int k = 1; k <= 4; ++k) EXPECT_NEAR(ti.BW[k], 1.03041, kHandTol);
    for (int k = 5; k <= 6; ++k) EXPECT_NEAR(ti.BW[k], 0.93344, kHandTol);
    EXPECT_EQ(ti.ECoor, 6);
    EXPECT_GT(ti.ECoN, 5.8);
    EXPECT_LT(ti.ECoN, 6.0);
    EXPECT_NEAR(ti.ECoN, 5.98852, kHandTol);
    EXPECT_NEAR(ti.HSPWAverageDist[1], 1.95820, kHandTol);
    // Built-in table: R0(Ti-O) = 1.814 Å from the element parameters of Brese & O'Keeffe (1991),
    // B = 0.37 Å; the 14 bond valences add up to 4.13844.
    EXPECT_NEAR(ti.BVS, 4.0, 0.2);
    EXPECT_NEAR(ti.BVS, 4.13844, kHandTol);
    EXPECT_EQ(m->iterations, 0);
    EXPECT_NEAR(ti.QX, -4.0, kRoundingTol);
}

TEST(ExamplesMaterials, Rutile_TiBVSNearFourWithSharedTable) {
    if (test::SharedDir().empty()) GTEST_SKIP() << "../shared is absent";
    auto m = test::ReadExample("rutile.cif");
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(test::RunCalculation(*m, true, BVTable::Shared));
    const TAtoms& ti = Site(*m, "Ti1");
    EXPECT_GT(ti.ECoN, 5.8);
    EXPECT_LT(ti.ECoN, 6.0);
    EXPECT_NEAR(ti.BVS, 4.0, 0.2);
    EXPECT_TRUE(ti.HasBVS);
}

// A parameter file whose first table line (index 170) on is read: Brown & Altermatt (1985),
// B = 0.37 Å: Fe(II)-O 1.734, Mg-O 1.693, Si-O 1.624 Å.
std::string WriteOlivineParameterFile() {
    // One folder per process: several checkouts may run their tests at the same time.
    const fs::path dir =
        fs::temp_directory_path() / ("quarzel_examples_olivine_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path p = dir / "olivine_bvparm.cif";
    std::ofstream out(p, std::ios::binary);
    for (int i = 0; i < 170; ++i) out << "#\n";
    out << "Fe 2   O  -2   1.734   0.37   ba85\n"
           "Mg 2   O  -2   1.693   0.37   ba85\n"
           "Si 4   O  -2   1.624   0.37   ba85\n";
    return p.string();
}

// The mixed site Fe1-Mg1 (Fe 0.5, Mg 0.5) bonds every O with both species: the bond valence is
// the occupancy-weighted sum 0.5 exp((1.734 - d)/0.37) + 0.5 exp((1.693 - d)/0.37), and the
// effective R0 the mean (1.734 + 1.693)/2 = 1.7135 Å.
TEST(ExamplesMaterials, Olivine_MixedSiteGivesOccupancyWeightedBondValence) {
    auto m = test::ReadExample("olivine_fe_mg.cif");
    ASSERT_NE(m, nullptr);
    m->BVParmPath = WriteOlivineParameterFile();
    m->ShowCations = true;
    RecordingSink sink;
    ASSERT_TRUE(Calculate(*m, sink));
    for (const char* label : {"Fe1-Mg1", "Fe2-Mg2"}) {
        const TAtoms& t = Site(*m, label);
        SCOPED_TRACE(label);
        EXPECT_EQ(t.AtomSymbol, "(Fe-Mg)");
        EXPECT_NEAR(t.effcharge, 2.0, kExactTol);
        EXPECT_TRUE(t.HasBVS);
        double sum = 0;
        for (int k = 1; k <= t.Coor; ++k) {
            const double d = t.Dist[k];
            const double s =
                0.5 * std::exp((1.734 - d) / 0.37) + 0.5 * std::exp((1.693 - d) / 0.37);
            EXPECT_NEAR(t.deltaBVS[k], s, kExactTol) << "bond " << k;
            EXPECT_NEAR(t.effRo[k], 1.7135, kExactTol);
            EXPECT_NEAR(t.effB[k], 0.37, kExactTol);
            sum += s;
        }
        EXPECT_NEAR(t.BVS, sum, kExactTol);
        // The mixed-site octahedra are those of olivine: BVS within 15 % of 2 (Brown 2002).
        EXPECT_NEAR(t.BVS, 2.0, 0.15 * 2.0);
    }
    // From the O side the same bond carries the same valence.
    const TAtoms& o1 = Site(*m, "O1");
    for (int k = 1; k <= o1.Coor; ++k) {
        if (o1.BondSymbol[k] != "(Fe-Mg)") continue;
        const auto& c = m->AC[o1.BondIndex[k][1]];
        EXPECT_NEAR(o1.deltaBVS[k], c.deltaBVS[o1.BondIndex[k][2]], kExactTol);
    }
    fs::remove_all(fs::path(m->BVParmPath).parent_path());
}

// Brucite after Zigan & Rothbauer (1967): c = 4.766 Å, z(O) = 0.2216, z(H) = 0.4303. Hand
// calculation: O-H = 0.99466 Å; the nearest O of the next layer lies at 2.45828 Å (three of them).
TEST(ExamplesMaterials, Brucite_HydrogenKeepsItsOHBondWithinTheHydrogenLimit) {
    auto m = test::ReadExample("brucite.cif");
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(test::RunCalculation(*m, true));
    const TAtoms& h = Site(*m, "H1");
    // The interlayer O lie beyond the 2 Å hydrogen limit: a single ligand, which a hydrogen
    // centre may have.
    ASSERT_EQ(h.Coor, 1);
    EXPECT_NEAR(h.Dist[1], 0.99466, kDistTol);
    EXPECT_NEAR(h.ECoN, 1.0, kExactTol);
    // The anion-centred search met a hydrogen ligand under the global limits.
    EXPECT_TRUE(m->IsHydrogen);
}

// With the hydrogen limit raised to 2.5 Å, H finds four O (0.99466 Å and 3 x 2.45828 Å) and keeps
// two: its own O1 and one of the interlayer O. Its weights use the exponent n = 1.6: Hoppe's
// iteration on (0.99466, 2.45828) with n = 1.6 converges to w = 1.11953 and 0.06247, ECoN 1.18199,
// mean 1.07202 Å (with n = 6 the long bond would weigh 3e-99).
TEST(ExamplesMaterials, Brucite_HydrogenKeepsTwoLigandsWeightedWithExponent16) {
    auto m = test::ReadExample("brucite.cif");
    ASSERT_NE(m, nullptr);
    m->MaxH = 2.5;
    ASSERT_TRUE(test::RunCalculation(*m, true));
    const TAtoms& h = Site(*m, "H1");
    ASSERT_EQ(h.Coor, 2);
    EXPECT_EQ(h.BondingAtoms[1], "O1");
    EXPECT_NEAR(h.Dist[1], 0.99466, kDistTol);
    EXPECT_NEAR(h.Dist[2], 2.45828, kDistTol);
    EXPECT_NEAR(h.BW[1], 1.11953, kHandTol);
    EXPECT_NEAR(h.BW[2], 0.06247, kHandTol);
    EXPECT_NEAR(h.ECoN, 1.18199, kHandTol);
    EXPECT_NEAR(h.HSPWAverageDist[1], 1.07202, kHandTol);

    // From the O side, the hydrogen ligands (no cap there: one at 0.99 Å, three at 2.46 Å) are
    // weighted with n = 1.6 too, and the Mg ligands with n = 6: check the fixed point
    // w = exp(1 - (d/D)^n), D = sum(d w)/sum(w) of each sub-polyhedron.
    const TAtoms& o = Site(*m, "O1");
    ASSERT_EQ(o.HSPCount, 2);
    for (int s = 1; s <= o.HSPCount; ++s) {
        const double n = o.HSPsymb[s] == "(H)" ? 1.6 : 6.0;
        const double D = o.HSPWAverageDist[s];
        double sw = 0, sdw = 0;
        for (int k = o.HSPFirstIndex[s]; k < o.HSPFirstIndex[s] + o.HSPCoor[s]; ++k) {
            EXPECT_NEAR(o.BW[k], std::exp(1 - std::pow(o.Dist[k] / D, n)), kFixedPointTol)
                << o.HSPsymb[s] << " bond " << k;
            sw += o.BW[k];
            sdw += o.BW[k] * o.Dist[k];
        }
        EXPECT_NEAR(sdw / sw, D, kFixedPointTol) << o.HSPsymb[s];
    }
    EXPECT_EQ(o.HSPsymb[1], "(H)");
    EXPECT_EQ(o.HSPCoor[1], 4);
}

// Brucite in P1 with the interlayer O2 listed before O1: H1 meets the three O2 images (2.458 Å)
// before its own O1 (0.995 Å). Of its four O within 2.5 Å it must keep the O-H bond.
TEST(ExamplesMaterials, Brucite_HydrogenKeepsItsOHBondWhenAnAcceptorIsListedFirst) {
    const std::string text =
        "data_brucite_p1\n"
        "_cell_length_a 3.142\n_cell_length_b 3.142\n_cell_length_c 4.766\n"
        "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 120\n"
        "_symmetry_space_group_name_H-M 'P 1'\nloop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n"
        "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
        "_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_occupancy\n"
        "Mg1 Mg2+ 0 0 0 1.0\n"
        "H1 H1+ 0.33333 0.66667 0.4303 1.0\n"
        "H2 H1+ 0.66667 0.33333 0.5697 1.0\n"
        "O2 O2- 0.66667 0.33333 0.7784 1.0\n"
        "O1 O2- 0.33333 0.66667 0.2216 1.0\n";
    auto m = test::ReadExampleText(text, "brucite_p1.cif");
    ASSERT_NE(m, nullptr);
    m->MaxH = 2.5;
    ASSERT_TRUE(test::RunCalculation(*m, true));
    for (const char* label : {"H1", "H2"}) {
        const TAtoms& h = Site(*m, label);
        SCOPED_TRACE(label);
        ASSERT_EQ(h.Coor, 2);
        EXPECT_NEAR(h.Dist[1], 0.99466, kDistTol);
        EXPECT_NEAR(h.Dist[2], 2.45828, kDistTol);
        EXPECT_NEAR(h.ECoN, 1.18199, kHandTol);
    }
    EXPECT_EQ(Site(*m, "H1").BondingAtoms[1], "O1");
    EXPECT_EQ(Site(*m, "H2").BondingAtoms[1], "O2");
}

// The cap is one-sided: with the 2.5 Å hydrogen limit, O1 keeps four H ligands (0.995 Å and three
// interlayer H at 2.458 Å) while each H keeps two O. The three interlayer O1-H bonds all link to
// the one kept H-O bond of that length, so that bond's charge reaches O1 three times in the
// cation-centred run (O1 receives 2.106, CDEV -5.3 %), and the charge O1 sends over the two
// unmatched bonds is lost in the anion-centred run (H1 receives 0.750, CDEV -14.3 %). Disabled
// until capped hydrogen bonds are dropped from both sides or delivered once.
TEST(ExamplesMaterials, DISABLED_Brucite_HydrogenCapKeepsTheChargeBalance) {
    for (bool cations : {true, false}) {
        auto m = test::ReadExample("brucite.cif");
        ASSERT_NE(m, nullptr);
        m->MaxH = 2.5;
        ASSERT_TRUE(test::RunCalculation(*m, cations));
        SCOPED_TRACE(cations ? "cation-centred" : "anion-centred");
        EXPECT_NEAR(m->CDEV, 0.0, kCdevTol);
        EXPECT_NEAR(test::ComputedCharge(*m, Site(*m, "O1"), false), -2.0, kNearFormalTol);
        EXPECT_NEAR(test::ComputedCharge(*m, Site(*m, "H1"), true), 1.0, kNearFormalTol);
    }
}

// ---- Topaz: Al has O and F ligands, so the charge distribution iterates. ----

// Values of one cycle of the iteration, replayed from the documented steps.
struct Cycle {
    double devC, devA, diffMax;
};

double DevC(const Model& m, int ca) {
    return ca == 1 ? m.DevQXCC : m.DevQXAC;
}
double DevA(const Model& m, int ca) {
    return ca == 1 ? m.DevQACC : m.DevQAAC;
}

// Replays the program's own method on the polyhedra of the last calculation: the start (cycle 0)
// and the cycles 1..n; returns the deviations and the largest ΔDj after each.
std::vector<Cycle> ReplayOwnMethod(Model& m, int ca, int n) {
    std::vector<Cycle> out;
    Calculateqij(m, ca);
    CollectQACharges(m, ca);
    CalculateQx(m, ca);
    CalculateQj(m, ca);
    CalcMAPD(m, ca);
    out.push_back({DevC(m, ca), DevA(m, ca), 0});
    for (int r = 1; r <= n; ++r) {
        RecalculateDeltaqij(m, ca);
        CollectQACharges(m, ca);
        CalculateQx(m, ca);
        CalculateQj(m, ca);
        CalcMAPD(m, ca);
        CalcDeltaMax(m, ca);
        out.push_back({DevC(m, ca), DevA(m, ca), m.DiffMax});
    }
    return out;
}

bool EndConditionHolds(const Model& m, int eio, const std::vector<Cycle>& c, int r) {
    switch (eio) {
        case 0:
            return c[r].diffMax <= m.Threshold;
        case 1:
            return c[r - 1].devC - c[r].devC < m.MAPDImprovement &&
                   c[r - 1].devA - c[r].devA < m.MAPDImprovement;
        default:
            return r == 1;
    }
}

class ExamplesTopazIteration : public ::testing::TestWithParam<std::tuple<int, bool>> {};

// The iteration runs until the chosen end condition first holds: not one cycle earlier, not one
// later; the charges left are those of that cycle.
TEST_P(ExamplesTopazIteration, EndsAtTheFirstCycleThatMeetsTheEndCondition) {
    const auto [eio, cations] = GetParam();
    const int ca = cations ? 1 : 2;
    auto m = test::ReadExample("topaz.cif");
    ASSERT_NE(m, nullptr);
    m->EndItOption = eio;
    ASSERT_TRUE(test::RunCalculation(*m, cations));
    ASSERT_TRUE(ca == 1 ? m->HC : m->HA);
    const int n = m->iterations;
    ASSERT_GE(n, 1);
    ASSERT_LT(n, kMaxChargeCycles) << "the end condition never held";
    if (eio == 2) {
        EXPECT_EQ(n, 1);
    } else if (eio == 0) {
        EXPECT_LE(m->DiffMax, m->Threshold);
    }
    std::vector<double> charges;
    for (int i = 1; i <= m->Length(ca); ++i) charges.push_back(m->Side(ca)[i].QX);
    const double devC = DevC(*m, ca), devA = DevA(*m, ca);

    const auto cycles = ReplayOwnMethod(*m, ca, n);
    for (int r = 1; r < n; ++r)
        EXPECT_FALSE(EndConditionHolds(*m, eio, cycles, r)) << "cycle " << r;
    EXPECT_TRUE(EndConditionHolds(*m, eio, cycles, n)) << "cycle " << n;
    for (int i = 1; i <= m->Length(ca); ++i)
        EXPECT_DOUBLE_EQ(m->Side(ca)[i].QX, charges[static_cast<std::size_t>(i - 1)]);
    EXPECT_DOUBLE_EQ(cycles[static_cast<std::size_t>(n)].devC, devC);
    EXPECT_DOUBLE_EQ(cycles[static_cast<std::size_t>(n)].devA, devA);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ExamplesTopazIteration,
    ::testing::Combine(::testing::Values(0, 1, 2), ::testing::Bool()),
    [](const ::testing::TestParamInfo<ExamplesTopazIteration::ParamType>& info) {
        return "EndItOption" + std::to_string(std::get<0>(info.param)) +
               (std::get<1>(info.param) ? "_CationCentred" : "_AnionCentred");
    });

// Topaz with CHARDI2015: the same end options end the iteration; one cycle when forced.
TEST(ExamplesMaterials, Topaz_Chardi2015IterationEndsByEachCondition) {
    for (int eio : {0, 1, 2}) {
        auto m = test::ReadExample("topaz.cif");
        ASSERT_NE(m, nullptr);
        m->ChardiIT = true;
        m->EndItOption = eio;
        ASSERT_TRUE(test::RunCalculation(*m, true));
        SCOPED_TRACE(eio);
        EXPECT_GE(m->iterations, 1);
        EXPECT_LT(m->iterations, kMaxChargeCycles);
        if (eio == 2) {
            EXPECT_EQ(m->iterations, 1);
        } else if (eio == 0) {
            EXPECT_LE(m->DiffMax, m->Threshold);
        }
        // An iterated distribution balances within a few tenths of a percent.
        if (eio != 2) {
            EXPECT_NEAR(m->CDEV, 0.0, test::kCdevTolHetero);
        }
    }
}

// With the nearest-central-atom limit, Si (limit 3.18 Å, the Si-Si distance) takes the two F at
// 3.12 Å, but F (limit 2.32 Å, the F-O2 distance) does not take Si: the two bonds are seen from
// one side only and have no link. The charge Si sends over them (0.4 of its 4) reaches no anion:
// F receives 0.600 instead of about 1 and CDEV is 8.0 %. Disabled until one-sided bonds either
// deliver their charge or are left out of the distributing polyhedron.
TEST(ExamplesMaterials, DISABLED_Topaz_NearestLimitKeepsTheChargeBalance) {
    auto m = test::ReadExample("topaz.cif");
    ASSERT_NE(m, nullptr);
    m->NearestLimit = true;
    ASSERT_TRUE(test::RunCalculation(*m, true));
    EXPECT_NEAR(m->CDEV, 0.0, kCdevTol);
    EXPECT_NEAR(Site(*m, "F1").QA, 1.0, kNearFormalTol);
}

}  // namespace
}  // namespace quarzel
