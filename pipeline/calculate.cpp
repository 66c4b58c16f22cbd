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
#include "pipeline/step.hpp"
#include "symmetry/cell.hpp"

namespace quarzel {

namespace {

bool CalculateStages(Model& m, const BVParmTable& table, MessageSink& sink) {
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

}  // namespace

Status ReadStructure(Model& m, const std::string& path, MessageSink& sink,
                     const ReaderLimits& limits) {
    return RunStep(sink, "The file could not be read.",
                   [&](MessageSink& s) { return ReadCifFile(m, path, s, limits); });
}

Status SearchDistances(Model& m, MessageSink& sink) {
    return RunStep(sink, "The distance search failed.", [&](MessageSink& s) {
        InitializeRecords(m);
        return GetDistances(m, s);
    });
}

Status Calculate(Model& m, const BVParmTable& table, MessageSink& sink) {
    // Not calculated until the stages complete, also when one of them throws before the
    // records are cleared.
    m.Calculated = false;
    return RunStep(sink, "The calculation failed.", [&](MessageSink& s) { return CalculateStages(m, table, s); });
}

Status Geometry(Model& m, MessageSink& sink) {
    return RunStep(sink, "The polyhedron geometry failed.", [&](MessageSink& s) { return RunPolyhedronGeometry(m, s); });
}

}  // namespace quarzel
