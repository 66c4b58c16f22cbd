// The steps of a run: each calls the stages in order on the model it is given.
#include "pipeline/calculate.hpp"

#include <chrono>

#include "charge/bond_valence.hpp"
#include "charge/charge_distribution.hpp"
#include "charge/formulas.hpp"
#include "coordination/distance_search.hpp"
#include "coordination/econ.hpp"
#include "coordination/polyhedra.hpp"
#include "geometry/pol_geometry.hpp"
#include "geometry/second_sphere.hpp"
#include "input/cif_reader.hpp"
#include "symmetry/cell.hpp"

namespace quarzel {

bool ReadStructure(Model& m, const std::string& path, MessageSink& sink) { return ReadCifFile(m, path, sink); }

bool Calculate(Model& m, const BVParmTable& table, MessageSink& sink) {
    const auto start = std::chrono::steady_clock::now();
    InitializeRecords(m);
    // The ligand lists have just been cleared: whatever the outcome, the records no longer match
    // an earlier report, so the model counts as calculated only after a complete run.
    m.Calculated = false;
    m.CalculatedWith = m.settings();
    if (!GetDistances(m, sink) || !m.IsCoordination) return false;
    Ortho(m);
    FixBondIndexes(m);
    FixPolyhedra(m);
    CalcFormula(m);
    m.NoBVS = false;
    IteratedECoN(m);
    if (!m.NoBVS && !CalculateBVS(m, table, sink)) return false;  // unusable parameter table
    m.ShowingPolGeom = false;
    const int ca = m.ShowCations ? 1 : 2;
    GreatIteration(m, ca, m.EndItOption, m.ChardiIT);
    LoadSiblings(m);
    CalcGlobalInstabilityIndex(m);
    ChargeBalance(m, ca);
    Distortions(m);
    CalcChargeFormula(m, ca);
    CalcBVSFormula(m);
    CalcMAPD(m, ca);
    SecondSphere(m, ca, sink);
    LigandsMAPD(m, ca);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    (ca == 1 ? m.timeelapsed1 : m.timeelapsed2) = seconds;
    m.Calculated = true;
    return true;
}

bool Geometry(Model& m, MessageSink& sink) { return RunPolyhedronGeometry(m, sink); }

}  // namespace quarzel
