// Reordering the per-ligand arrays of a centre: every field of a bond moves together.
#pragma once

#include <vector>

#include "model/atoms.hpp"

namespace quarzel {

// Rewrites positions 1..order.size() of every per-ligand array of r with new[k] := old[order[k-1]]
// (order holds 1-based old positions). Entries beyond order.size() are left as they are, so a
// shorter order compacts the chosen bonds to the front.
void PermuteLigands(TAtoms& r, const std::vector<int>& order);

}  // namespace quarzel
