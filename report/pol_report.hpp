// Polyhedron geometry reports: detailed and summary, cation- and anion-centred.
#pragma once

#include <string>
#include <vector>

#include "model/atoms.hpp"
#include "report/results.hpp"

namespace quarzel {

// Builds a geometry report (detailed or summary, cation- or anion-centred) from the results of
// the last geometry run; a charge-distribution kind gives an empty list.
std::vector<std::string> LoadPolGeomResults(const Model& m, ReportKind kind);

}  // namespace quarzel
