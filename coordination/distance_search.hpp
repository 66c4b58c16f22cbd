// Distance search: builds the raw cation- and anion-centred polyhedra under the chosen threshold.
#pragma once

#include <string>

#include "model/atoms.hpp"
#include "model/message_sink.hpp"
#include "model/vec3.hpp"

namespace quarzel {

// Values of Model::ThresOption: which limit decides whether a centre/ligand distance is a bond.
inline constexpr int kThresGlobal = 0;     // MaxR, or MaxH when the cation of the pair is "(H)"
inline constexpr int kThresBondType = 1;   // the MaxBondLengths row of the pair's species keys
inline constexpr int kThresPerCentre = 2;  // the centre's own Nearest (manual coordination)

// Messages of a failed search, followed by the centre's label and ".".
inline constexpr const char* kRadiusTooLow = "Maximum coordination radius too low for ";
inline constexpr const char* kRadiusTooHigh = "Maximum coordination radius too high for ";

// The duplicate test of the distance search treats two images as one when their fractional
// coordinates read the same to four decimals. FourDecimalText is that text (the 15-digit text of
// the number, rounded half away from zero to four decimals); CoordKey is a key with the same
// equality, made without text for all but the rare values next to a rounding tie.
std::string FourDecimalText(double v);

struct CoordKey {
    long long units = 0;  // the four-decimal text's value in units of 0.0001, when it fits
    std::string text;     // the text itself where it does not (huge or non-finite values), else ""
    bool operator==(const CoordKey&) const = default;
};
CoordKey MakeCoordKey(double v);

// The metric of the model's cell (va..vc, cosines of rgamma, rbeta, ralpha).
CellMetric CellMetricOf(const Model& m);

// Distance in Å between two points in fractional coordinates; the model's form computes the
// metric on each call, the other takes it computed once.
double CalcDistance(const CellMetric& g, const Vec3& p1, const Vec3& p2);
double CalcDistance(const Model& m, const Vec3& p1, const Vec3& p2);

// Nearest of every asymmetric-unit centre: distance to the nearest atom of the same kind
// farther than 1 Å (cations over all cations of the cell, anions over the asymmetric-unit anions).
void GetNearest(Model& m);

// Builds every polyhedron (anions first, then cations). Sets TotACLength, TotAALength and
// IsCoordination; on an impossible polyhedron shows one message, stops and returns false.
bool GetDistances(Model& m, MessageSink& sink);

// Builds the bond-type table MaxBondLengths (longest bond of every cation/anion species pair of
// the current cation-centred polyhedra), BondTypesNr and GotMaxLengths.
void GetMaxBondLengths(Model& m);

// Sets the bond-type threshold of a cation/anion species pair (keys such as "(Si)", "(O)"):
// replaces the length of its row, or appends a row. False when the table is full.
bool SetBondTypeThreshold(Model& m, const std::string& cation, const std::string& anion,
                          double length);

}  // namespace quarzel
