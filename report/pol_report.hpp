// Polyhedron geometry reports: detailed (kinds 5, 7) and summary (kinds 6, 8), cation- and anion-centred.
#pragma once

#include <string>
#include <vector>

#include "model/atoms.hpp"

namespace quarzel {

// Builds the geometry report of kind 5 (detailed, cation-centred), 6 (summary, cation-centred),
// 7 (detailed, anion-centred) or 8 (summary, anion-centred) from the results of the last
// geometry run; any other kind gives an empty list.
std::vector<std::string> LoadPolGeomResults(const Model& m, int kind);

}  // namespace quarzel
