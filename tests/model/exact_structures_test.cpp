// Small structures that show the exactness of the pipeline: symmetry images at full precision, a
// neighbour search that reaches every lattice translation, one-sided bonds in the reports,
// hydrogen bonds under the nearest limit, the JSON faces.
#include <gtest/gtest.h>

#include <gemmi/symmetry.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "report/json_export.hpp"
#include "coordination/distance_search.hpp"
#include "geometry/pol_geometry.hpp"
#include "model/examples_support.hpp"
#include "report/charge_report.hpp"

namespace quarzel {
namespace {

struct Site {
    const char* label;
    const char* type;  // type symbol with its charge, e.g. "Ca2+"
    double x, y, z;
};

// A CIF text: the cell, the operators (the identity first) and the sites.
std::string Cif(double a, double b, double c, double gamma, const std::vector<std::string>& ops,
                const std::vector<Site>& sites) {
    std::ostringstream s;
    s.precision(10);
    s << "data_test\n_cell_length_a " << a << "\n_cell_length_b " << b << "\n_cell_length_c " << c
      << "\n_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma " << gamma
      << "\n_symmetry_space_group_name_H-M 'test'\nloop_\n_symmetry_equiv_pos_as_xyz\n";
    for (const std::string& op : ops) s << op << "\n";
    s << "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
         "_atom_site_fract_z\n_atom_site_occupancy\n";
    for (const Site& t : sites) s << t.label << " " << t.type << " " << t.x << " " << t.y << " " << t.z << " 1.0\n";
    return s.str();
}

std::vector<std::string> Operators(const char* spaceGroup) {
    std::vector<std::string> ops;
    for (const gemmi::Op& op : gemmi::find_spacegroup_by_name(spaceGroup)->operations()) ops.push_back(op.triplet());
    return ops;
}

std::vector<double> SortedDistances(const TAtoms& r) {
    std::vector<double> d;
    for (int k = 1; k <= r.Coor; ++k) d.push_back(r.Dist[k]);
    std::sort(d.begin(), d.end());
    return d;
}

TEST(ExactImages, CalciteWithTwoDecimalCoordinatesHasSixEqualCaOBonds) {
    // R-3c with the centring in the operators and O at (0.25, 0, 0.25): the images at 2/3 and
    // 1/3 were stored as 0.667 and 0.333, which gave Ca-O bonds of 2.3730, 2.3756 and 2.3769 Å.
    auto m = test::ReadExampleText(Cif(4.988, 4.988, 17.061, 120, Operators("R -3 c:H"),
                                       {{"Ca1", "Ca2+", 0, 0, 0}, {"C1", "C4+", 0, 0, 0.25}, {"O1", "O2-", 0.25, 0, 0.25}}),
                                   "calcite.cif");
    ASSERT_TRUE(m);
    ASSERT_TRUE(test::RunCalculation(*m, true));
    const TAtoms* ca = test::FindSite(*m, "Ca1");
    ASSERT_TRUE(ca);
    const std::vector<double> d = SortedDistances(*ca);
    ASSERT_GE(d.size(), 6u);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(d[static_cast<std::size_t>(k)], d[0], 1e-9);
    if (d.size() > 6) {
        EXPECT_GT(d[6], d[0] + 0.1);  // the octahedron is the six nearest
    }
    // Every Ca bond is listed back by the oxygen site.
    for (int k = 1; k <= ca->Coor; ++k) EXPECT_NE(ca->BondIndex[k][1], 0) << k;
}

// Na at the origin, Cl at (1/2, 0, 1/2) in a cell with c = 1.8 Å: the Cl 3.68 Å away lie one
// and two cells up and down along c. The same structure as a supercell along c (c = 3.6 Å, an
// operator z + 1/2) must give the same polyhedra, weights, bond valences and second spheres.
TEST(LatticeReach, ShortAxisGivesWhatItsSupercellGives) {
    const std::string shortCell =
        Cif(5.0, 5.0, 1.8, 90, {"x,y,z"}, {{"Na1", "Na1+", 0, 0, 0}, {"Cl1", "Cl1-", 0.5, 0, 0.5}});
    const std::string supercell = Cif(5.0, 5.0, 3.6, 90, {"x,y,z", "x,y,z+1/2"},
                                      {{"Na1", "Na1+", 0, 0, 0}, {"Cl1", "Cl1-", 0.5, 0, 0.25}});
    for (bool cations : {true, false}) {
        auto a = test::ReadExampleText(shortCell, "short.cif");
        auto b = test::ReadExampleText(supercell, "super.cif");
        ASSERT_TRUE(a && b);
        ASSERT_TRUE(test::RunCalculation(*a, cations));
        ASSERT_TRUE(test::RunCalculation(*b, cations));
        for (const char* label : {"Na1", "Cl1"}) {
            const TAtoms &p = *test::FindSite(*a, label), &q = *test::FindSite(*b, label);
            ASSERT_EQ(p.Coor, q.Coor) << label;
            const std::vector<double> dp = SortedDistances(p), dq = SortedDistances(q);
            for (std::size_t k = 0; k < dp.size(); ++k) EXPECT_NEAR(dp[k], dq[k], 1e-9) << label;
            EXPECT_NEAR(p.ECoN, q.ECoN, 1e-9) << label;
            EXPECT_NEAR(p.BVS, q.BVS, 1e-9) << label;
            if ((label[0] == 'N') == cations) {  // the second sphere of the view's centres
                ASSERT_EQ(p.SecSphereCoor, q.SecSphereCoor) << label;
                for (int k = 1; k <= p.SecSphereCoor; ++k) EXPECT_NEAR(p.SecSphereDist[k], q.SecSphereDist[k], 1e-6);
            }
        }
    }
}

TEST(LatticeReach, NearestAtomOfTheOwnKindTwoCellsAway) {
    // The nearest-limit rule needs the nearest Na farther than 1 Å: with c = 1.0 Å (the
    // shortest edge a file may give) the centre's own image one cell up is at exactly 1 Å, so the
    // nearest is the image two cells up, 2 Å away, not the Na of the next cell along a (5 Å).
    auto m = test::ReadExampleText(Cif(5.0, 5.0, 1.0, 90, {"x,y,z"}, {{"Na1", "Na1+", 0, 0, 0}, {"Cl1", "Cl1-", 0.5, 0, 0.5}}),
                                   "thin.cif");
    ASSERT_TRUE(m);
    m->TotACLength = m->AClength;  // P 1: no generated atoms
    m->TotAALength = m->AAlength;
    GetNearest(*m);
    EXPECT_NEAR(m->AC[1].Nearest, 2.0, 1e-9);
}

TEST(OneSidedBonds, ReportsTakeTheLigandSiteDataFromItsSite) {
    // Per-centre thresholds: Ti keeps its four nearest O, O keeps three Ti, so the third Ti-O
    // bond of O is listed by O only. Its rows used record 0: an empty site population, "n/a"
    // and "No QA at AA[0]" with no site named.
    auto m = test::ReadExample("rutile.cif");
    ASSERT_TRUE(m);
    m->ThresOption = kThresPerCentre;
    m->AC[1].Nearest = 1.96;
    m->AA[1].Nearest = 2.0;
    for (bool cations : {true, false}) {
        m->ShowCations = cations;
        RecordingSink sink;
        ASSERT_TRUE(Calculate(*m, sink));
        ASSERT_EQ(m->AC[1].Coor, 4);
        ASSERT_EQ(m->AA[1].Coor, 3);
        const ReportLines lines = cations ? DetCatList(*m, false, sink) : DetAnList(*m, false, sink);
        // A ligand row without its site population: the label, then only blanks up to the charge.
        const std::regex blankPopulation("(Ti1|O1) {15,}-?[0-9]\\.[0-9]{3}");
        for (const std::string& l : lines) {
            EXPECT_FALSE(std::regex_search(l, blankPopulation)) << l;
            EXPECT_EQ(l.find("n/a"), std::string::npos) << l;
            EXPECT_EQ(l.find("-0.0000"), std::string::npos) << l;
        }
        for (const std::string& s : sink.messages) EXPECT_EQ(s.find("[0]"), std::string::npos) << s;
    }
}

TEST(NearestLimit, HydrogenKeepsItsOxygen) {
    // The limit ignores atoms within 1 Å of a centre of the same kind as split positions; an O-H
    // bond of 0.99 Å is a bond all the same.
    auto m = test::ReadExample("brucite.cif");
    ASSERT_TRUE(m);
    m->NearestLimit = true;
    RecordingSink sink;
    ASSERT_TRUE(Calculate(*m, sink)) << (sink.messages.empty() ? "" : sink.messages[0]);
    const TAtoms* h = test::FindSite(*m, "H1");
    ASSERT_TRUE(h);
    ASSERT_GE(h->Coor, 1);
    EXPECT_NEAR(h->Dist[1], 0.9947, 1e-4);
}

TEST(JsonFaces, EveryFaceIsWritten) {
    // Rutile's Ti: eight faces, two of them quadrilaterals with a blank report line each.
    auto m = test::ReadExample("rutile.cif");
    ASSERT_TRUE(m);
    ASSERT_TRUE(test::RunCalculation(*m, true));
    RecordingSink sink;
    ASSERT_TRUE(RunPolyhedronGeometry(*m, sink));
    const auto doc = StructureJson(*m, true);
    const std::string text = JsonText(doc);
    const auto parsed = nlohmann::json::parse(text);
    bool seen = false;
    for (const auto& centre : parsed.at("cation_polyhedra")) {
        if (!centre.contains("geometry")) continue;
        const auto& faces = centre.at("geometry").at("faces");
        EXPECT_EQ(static_cast<int>(faces.size()), m->AC[1].FacesNo);
        for (const auto& f : faces) EXPECT_FALSE(f.get<std::string>().find_first_not_of(' ') == std::string::npos);
        seen = true;
    }
    EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace quarzel
