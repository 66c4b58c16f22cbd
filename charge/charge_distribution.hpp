// Charge distribution: formal charges spread over the bonds by weight, returned, and iterated.
#pragma once

#include "model/atoms.hpp"

namespace quarzel {

// Upper bound on the cycles of the heteroligand iteration. Ordinary structures end within a few
// dozen cycles; the cap only stops an end condition that never holds (e.g. a Threshold below what
// the structure can reach). The values of the last cycle run are kept.
inline constexpr int kMaxChargeCycles = 1000;

// The whole charge distribution in direction ca (1 cation-centred, 2 anion-centred), with end
// option eio (0 largest deviation, 1 MAPD improvement, 2 one cycle) and the CHARDI2015 method
// when c2015 is true. Sets m.iterations, m.DiffMax and the per-bond/per-centre charge fields.
void GreatIteration(Model& m, int ca, int eio, bool c2015);

// Mean absolute percentage deviations of the received charges and of the bond valence sums, and
// the mean distortion indices.
void CalcMAPD(Model& m, int ca);

// MAPDLig of every centre of side ca.
void LigandsMAPD(Model& m, int ca);

// CDPosCharge, CDNegCharge, CDEV and EV.
void ChargeBalance(Model& m, int ca);

// The single steps of the distribution, on the centres of side s (exposed for tests).
void Calculateqij(Model& m, int s);
void CollectQACharges(Model& m, int s);
void CalculateQx(Model& m, int s);
void CalculateQj(Model& m, int s);
void CollectQij(Model& m, int s);
void CalculateQjCH(Model& m, int s);
void RecalculateDeltaqij(Model& m, int s);
void CalcDeltaMax(Model& m, int s);

}  // namespace quarzel
