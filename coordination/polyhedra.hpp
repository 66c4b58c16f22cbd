// Polyhedron bookkeeping: bond links across the two views, sub-polyhedra, zero-weight removal.
#pragma once

#include "model/atoms.hpp"

namespace quarzel {

// Links every bond of a cation-centred polyhedron to the same bond seen from the anion side and
// back: BondIndex[k] = (asymmetric-unit record in the opposite array, ligand position there).
// A bond without a partner in the opposite polyhedron gets (0, 0): the link is absent and the
// charge stage skips it.
void FixBondIndexes(Model& m);

// Groups the ligands of every centre into sub-polyhedra (one per species, species in text
// order), each a contiguous run sorted by distance; then rebuilds the links.
void FixPolyhedra(Model& m);

// Removes the bonds of weight 0.001 or less (used when ExZeroW is on) and rebuilds the links.
void FixZeroWPolyhedra(Model& m);

// HC / HA: some cation / anion polyhedron has other than one ligand species; HH: both.
void TestHetero(Model& m);

// Copies QA, QX and effcharge of every asymmetric-unit atom to its generated images.
void LoadSiblings(Model& m);

}  // namespace quarzel
