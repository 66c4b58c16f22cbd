// Composition formulas of the cell content: structural, from charges, from bond valence sums.
#pragma once

#include "model/atoms.hpp"

namespace quarzel {

// StructureFormula from occupancies and multiplicities.
void CalcFormula(Model& m);

// ChargeFormula for the direction ca of the charge distribution.
void CalcChargeFormula(Model& m, int ca);

// NoBVS from the cation centres; BVSFormula rebuilt only when NoBVS is false.
void CalcBVSFormula(Model& m);

}  // namespace quarzel
