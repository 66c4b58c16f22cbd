// Effective coordination: bond weights, ECoN, weighted average distances, distance statistics.
#pragma once

#include "model/atoms.hpp"

namespace quarzel {

// Bonds of weight at most this are negligible (not counted in ECoor, removed under ExZeroW).
inline constexpr double kZeroWeight = 0.001;

// Cap on the cycles of the weight iteration of one sub-polyhedron. Ordinary polyhedra converge in
// a few cycles; a sub-polyhedron that has not converged after this many keeps the last cycle.
inline constexpr int kMaxWeightCycles = 1000;

// The stage: IteratedWi(NonIt); under ExZeroW FixZeroWPolyhedra and GetEDEV; AverageDistance;
// DistortionIndex. The bond valence sums (CalculateBVS) are run by the pipeline right after it.
void IteratedECoN(Model& m);

// Weights, sub-polyhedron ECoN and weighted average distances of every centre; IT true keeps the
// single-step (first-cycle) results, false the converged ones. Also ECoN, ECoor and EDEV.
void IteratedWi(Model& m, bool IT);

// ECoN, ECoor and EDEV of every centre from the stored HSPECoN and BW.
void GetEDEV(Model& m);

// AvDist, AvDistSel, Variance and BondSD of every centre.
void AverageDistance(Model& m);

// PolDistortion of every centre.
void DistortionIndex(Model& m);

}  // namespace quarzel
