// The polyhedron geometry run: faces and volume, centroid, ideal polyhedron and dihedral angles in order.
#pragma once

#include "model/atoms.hpp"
#include "model/message_sink.hpp"

namespace quarzel {

// Analyses the polyhedra of the last calculation for the centres of the current direction
// (m.ShowCations). Returns false, with the face-limit messages shown, when a polyhedron has too
// many faces; otherwise stores the duration in timeelapsed3 and marks the geometry results shown.
bool RunPolyhedronGeometry(Model& m, MessageSink& sink);

}  // namespace quarzel
