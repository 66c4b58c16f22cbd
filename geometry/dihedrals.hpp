// Dihedral angles between adjacent triangles of the triangulated coordination polyhedra.
#pragma once

#include "model/atoms.hpp"

namespace quarzel {

// For every triangle of every centre of side ca (1 cations, otherwise anions): the triangles that
// share an edge with it (AdjacentFaces) and the dihedral angles to them (DAngles).
void GetDihedrals(Model& m, int ca);

}  // namespace quarzel
