// Oxidation states from bond valences: the examples' states found again once stripped, mixed
// valence on distinct sites, and the cases that must give a message instead of a guess.
#include <gtest/gtest.h>

#include <memory>

#include "charge/oxidation_states.hpp"
#include "input/cif_reader.hpp"
#include "model/atoms.hpp"
#include "model/text_helpers.hpp"
#include "support/test_support.hpp"
#include "symmetry/space_group.hpp"

namespace quarzel {
namespace {

std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t p; (p = s.find(sep, start)) != std::string::npos; start = p + 1) parts.push_back(s.substr(start, p - start));
    parts.push_back(s.substr(start));
    return parts;
}

// The species of an opened example with their states from the file, and its cell.
void SpeciesOf(const Model& m, std::vector<OxidationSpecies>& species, OxidationCell& cell) {
    cell = {m.va, m.vb, m.vc, m.valpha, m.vbeta, m.vgamma, m.SymOpArray};
    for (int side = 1; side <= 2; ++side) {
        for (int i = 1; i <= m.Length(side); ++i) {
            const TAtoms& r = m.Side(side)[static_cast<std::size_t>(i)];
            const std::vector<std::string> labels = Split(r.Atomlabel, '-');
            const std::vector<std::string> parts = Split(r.symbol, ':');  // "0.500.Fe:0.500.Mg"
            ASSERT_EQ(labels.size(), parts.size()) << r.Atomlabel;
            for (std::size_t k = 0; k < parts.size(); ++k) {
                OxidationSpecies sp;
                const std::size_t dot = parts[k].find('.', parts[k].find('.') + 1);
                sp.label = labels[k];
                sp.element = parts[k].substr(dot + 1);
                sp.occupancy = xStrToFloat(parts[k].substr(0, dot));
                sp.x = r.X;
                sp.y = r.Y;
                sp.z = r.Z;
                for (const Model::SiteOxidation& o : m.OxidationStates)
                    if (o.label == sp.label) sp.charge = o.state;
                species.push_back(sp);
            }
        }
    }
}

class ExampleStates : public ::testing::TestWithParam<const char*> {};

TEST_P(ExampleStates, AreFoundAgainWithoutTheFilesStates) {
    auto m = std::make_unique<Model>();
    SetDefaultSettings(*m);
    NullSink quiet;
    ASSERT_TRUE(ReadCifFile(*m, test::ExamplePath(GetParam()), quiet));
    std::vector<OxidationSpecies> species;
    OxidationCell cell;
    SpeciesOf(*m, species, cell);
    ASSERT_FALSE(species.empty());
    std::vector<OxidationSpecies> stripped = species;
    for (OxidationSpecies& sp : stripped) sp.known = false;
    const OxidationResult r = AssignOxidationStates(stripped, cell, {});
    ASSERT_TRUE(r.ok) << r.message;
    for (std::size_t i = 0; i < species.size(); ++i) EXPECT_EQ(r.states[i], species[i].charge) << species[i].label;
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleStates,
                         ::testing::Values("rutile.cif", "alpha_quartz.cif", "corundum.cif", "spinel.cif",
                                           "forsterite.cif", "calcite.cif", "halite.cif", "fluorite.cif",
                                           "perovskite_srtio3.cif", "olivine_fe_mg.cif", "brucite.cif", "topaz.cif"),
                         [](const auto& info) {
                             std::string n = info.param;
                             return n.substr(0, n.find('.'));
                         });

OxidationCell SpinelCell(double a) {
    OxidationCell cell{a, a, a, 90, 90, 90, {}};
    cell.operators = OperatorsFromSpaceGroup({"F d -3 m :2", "", ""}).operators;
    return cell;
}

OxidationSpecies Species(const char* label, const char* element, double x, double y, double z, double occ = 1) {
    OxidationSpecies s;
    s.label = label;
    s.element = element;
    s.x = x;
    s.y = y;
    s.z = z;
    s.occupancy = occ;
    return s;
}

TEST(MixedValence, DistinctSitesOfOneElementGetTheirOwnStates) {
    // Co3O4, a normal spinel: Co2+ on the tetrahedral site 8a, Co3+ on the octahedral site 16d.
    const std::vector<OxidationSpecies> sp = {Species("Co1", "Co", 0.125, 0.125, 0.125), Species("Co2", "Co", 0.5, 0.5, 0.5),
                                              Species("O1", "O", 0.2631, 0.2631, 0.2631)};
    const OxidationResult r = AssignOxidationStates(sp, SpinelCell(8.084), {});
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.states, (std::vector<int>{2, 3, -2}));
}

TEST(MixedValence, GivenStatesAreKeptAndCountForNeutrality) {
    // The same spinel with O given as -2 and Co1 given as 2: Co2 must be 3.
    std::vector<OxidationSpecies> sp = {Species("Co1", "Co", 0.125, 0.125, 0.125), Species("Co2", "Co", 0.5, 0.5, 0.5),
                                        Species("O1", "O", 0.2631, 0.2631, 0.2631)};
    sp[0].known = sp[2].known = true;
    sp[0].charge = 2;
    sp[2].charge = -2;
    const OxidationResult r = AssignOxidationStates(sp, SpinelCell(8.084), {});
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.states, (std::vector<int>{2, 3, -2}));
}

TEST(MixedValence, OneElementOnOnePositionInTwoRowsIsNoTie) {
    // Magnetite's octahedral site written as Fe2+ and Fe3+ rows of occupancy 0.5 at one position:
    // either row may take either state, which is one assignment, not two.
    const std::vector<OxidationSpecies> sp = {
        Species("Fe1", "Fe", 0.125, 0.125, 0.125), Species("Fe2", "Fe", 0.5, 0.5, 0.5, 0.5),
        Species("Fe3", "Fe", 0.5, 0.5, 0.5, 0.5), Species("O1", "O", 0.2549, 0.2549, 0.2549)};
    const OxidationResult r = AssignOxidationStates(sp, SpinelCell(8.396), {});
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.states[3], -2);
    // 8 x Fe1 + 8 x (Fe2 + Fe3) = 64.
    EXPECT_EQ(r.states[0] + r.states[1] + r.states[2], 8);
    EXPECT_EQ(r.states[0], 3) << "the tetrahedral site of magnetite holds Fe3+";
}

TEST(MixedValence, ASharedValenceWrittenAsOneRowIsRefused) {
    // Magnetite with one octahedral row: only Fe2+ tetrahedral + Fe3+ octahedral is neutral, but
    // the tetrahedral site has the clearly higher sum (the octahedral site holds 2.5+ on average).
    const std::vector<OxidationSpecies> sp = {Species("FeT", "Fe", 0.125, 0.125, 0.125), Species("FeM", "Fe", 0.5, 0.5, 0.5),
                                              Species("O", "O", 0.2549, 0.2549, 0.2549)};
    const OxidationResult r = AssignOxidationStates(sp, SpinelCell(8.394), {});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message.rfind("Oxidation states cannot be assigned from bond valences: neutrality needs FeT 2+ and FeM 3+, "
                              "against their bond-valence sums ", 0),
              0u)
        << r.message;
}

TEST(Refusals, GiveAMessageInsteadOfAGuess) {
    const OxidationCell cubic{4.2, 4.2, 4.2, 90, 90, 90, {"x,y,z"}};
    struct Case {
        const char* name;
        std::vector<OxidationSpecies> species;
        std::string message;
    };
    const std::vector<Case> cases = {
        // Two Fe sites with the same surroundings (related by a translation the file does not
        // give as an operator) where neutrality needs one Fe2+ and one Fe3+.
        {"Tie",
         {Species("Fe1", "Fe", 0, 0, 0), Species("Fe2", "Fe", 0.5, 0.5, 0.5), Species("O1", "O", 0.5, 0, 0),
          Species("O2", "O", 0, 0.5, 0.5), Species("F1", "F", 0, 0.5, 0, 0.5), Species("F2", "F", 0.5, 0, 0.5, 0.5)},
         "Oxidation states cannot be assigned from bond valences: two assignments fit equally well "
         "(Fe1 3+ or 2+, Fe2 2+ or 3+)."},
        {"NotNeutral",
         {Species("Na1", "Na", 0, 0, 0), Species("O1", "O", 0.5, 0.5, 0.5)},
         "Oxidation states cannot be assigned from bond valences: no combination of common oxidation states "
         "keeps the cell neutral."},
        {"NoCommonState",
         {Species("Xe1", "Xe", 0, 0, 0), Species("F1", "F", 0.5, 0.5, 0.5)},
         "Oxidation states cannot be assigned from bond valences: no common oxidation state is known for Xe."},
        {"Alloy",
         {Species("Na1", "Na", 0, 0, 0), Species("Mg1", "Mg", 0.5, 0.5, 0.5)},
         "Oxidation states cannot be assigned from bond valences: no element of the structure forms anions "
         "(Mg is its most electronegative element)."},
        {"Element",
         {Species("S1", "S", 0, 0, 0), Species("S2", "S", 0.5, 0.5, 0.5)},
         "Oxidation states cannot be assigned from bond valences: the structure holds one element only."},
    };
    for (const Case& c : cases) {
        const OxidationResult r = AssignOxidationStates(c.species, cubic, {});
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.message, c.message) << c.name;
    }
}

TEST(Neutrality, VacanciesAllowTheChargeTheyLeaveOpen) {
    // Rock salt NiO with 5 % of the O positions vacant: no integer states make the cell exactly
    // neutral (4 Ni2+ against 3.8 O2-); the vacant part of the O positions may carry the rest.
    const OxidationCell cell{4.18, 4.18, 4.18, 90, 90, 90, OperatorsFromSpaceGroup({"F m -3 m", "", ""}).operators};
    const OxidationResult vacant =
        AssignOxidationStates({Species("Ni1", "Ni", 0, 0, 0), Species("O1", "O", 0.5, 0.5, 0.5, 0.95)}, cell, {});
    ASSERT_TRUE(vacant.ok) << vacant.message;
    EXPECT_EQ(vacant.states, (std::vector<int>{2, -2}));
    // A full cell that cannot be neutral is still refused (Na2+ does not exist).
    const OxidationResult full =
        AssignOxidationStates({Species("Na1", "Na", 0, 0, 0), Species("O1", "O", 0.5, 0.5, 0.5)}, cell, {});
    EXPECT_FALSE(full.ok);
    // A site split over two positions 0.4 Å apart (0.6 + 0.4) is full, not vacant: MgCl has no
    // vacancy that could excuse its imbalance.
    const OxidationCell p1{4, 4, 4, 90, 90, 90, {"x,y,z"}};
    const OxidationResult split = AssignOxidationStates(
        {Species("Mg1", "Mg", 0, 0, 0), Species("Cl1", "Cl", 0.5, 0.5, 0.5, 0.6), Species("Cl2", "Cl", 0.5, 0.5, 0.6, 0.4)}, p1, {});
    EXPECT_FALSE(split.ok);
}

TEST(Neutrality, ACationWithoutParametersTakesTheStateNeutralityLeaves) {
    // Rutile-type PtO2: the built-in table has no Pt parameters; of Pt2+ and Pt4+ only 4+ is neutral.
    OxidationCell cell{4.49, 4.49, 3.14, 90, 90, 90, OperatorsFromSpaceGroup({"P 42/m n m", "", ""}).operators};
    const std::vector<OxidationSpecies> sp = {Species("Pt1", "Pt", 0, 0, 0), Species("O1", "O", 0.3, 0.3, 0)};
    const OxidationResult r = AssignOxidationStates(sp, cell, {});
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.states, (std::vector<int>{4, -2}));
}

TEST(Roles, TheMoreElectronegativeElementIsTheAnion) {
    // A sulfate: O is the anion, S a cation (6+); a sulfide: S the anion.
    EXPECT_GT(Electronegativity("O"), Electronegativity("S"));
    EXPECT_EQ(StateText(6), "6+");
    EXPECT_EQ(StateText(-2), "2-");
    EXPECT_EQ(StateText(0), "0");
    // Zinc blende, F -4 3 m, a = 5.41: Zn2+ and S2-.
    OxidationCell cell{5.41, 5.41, 5.41, 90, 90, 90, OperatorsFromSpaceGroup({"F -4 3 m", "", ""}).operators};
    const OxidationResult r = AssignOxidationStates({Species("Zn1", "Zn", 0, 0, 0), Species("S1", "S", 0.25, 0.25, 0.25)}, cell, {});
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.states, (std::vector<int>{2, -2}));
}

}  // namespace
}  // namespace quarzel
