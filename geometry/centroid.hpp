// Centroid of the coordination polyhedra: least-squares sphere, eccentricity and sphericity.
#pragma once

#include "geometry/primitives.hpp"
#include "model/atoms.hpp"
#include "model/message_sink.hpp"

namespace quarzel {

// Marks a failed centroid fit (all three components).
inline constexpr double kNoCentroid = 999;

// Cartesian centre of the ligand positions given fractionally in BCX/BCY/BCZ[1..CN]: the centre
// of the least-squares sphere for CN > 3, the circumcentre for CN = 3. Leaves w.LA[1..CN] holding
// the ligands (fractional and Cartesian). Returns (999, 999, 999) when no centre exists.
TCen Centroid(const Matrix3& TM, GeomWork& w, const DList& BCX,
              const DList& BCY, const DList& BCZ, int CN);

// Centroid, fitted sphere, eccentricity and sphericity of every centre of side ca (1 cations,
// otherwise anions). A centre whose centroid cannot be found (no unique sphere) is named in a
// message and its centroid and sphere values are NaN; the other centres are computed. Returns
// false when any centre failed.
bool GetCentroids(Model& m, int ca, MessageSink& sink);

}  // namespace quarzel
