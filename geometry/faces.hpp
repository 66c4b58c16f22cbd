// Faces and volume of the coordination polyhedra: convex-hull face search, quadrilateral merging, triangulation.
#pragma once

#include "geometry/primitives.hpp"
#include "model/atoms.hpp"
#include "model/message_sink.hpp"

namespace quarzel {

// Clears the face fields of every centre of both kinds (asymmetric unit).
void InitializeFaces(Model& m);

// Face search for record `index` of side ca (1 cations, otherwise anions), on the positions
// w.LA[1..w.ligands] around w.LA[0]. cs = false: exact positions, results into the face fields;
// cs = true: split positions merged, the face count into IPFaces only. Returns true (and shows
// its message) when the triangulation needs more triangles than the face tables hold.
bool GetFaces(Model& m, GeomWork& w, int ca, int index, bool cs, MessageSink& sink);

// The triangulation of a coplanar quadrilateral with apexes i, j and shared edge k–l:
// {d1, d2, d3, d4}, the triangles being {d1, d3, d4} and {d2, d3, d4}.
std::array<int, 4> GetDiagonal(const GeomWork& w, int i, int j, int k, int l);

// Faces, triangles, partial volumes and volume of every centre of side cacentering, then the
// face count with split positions merged. Returns true when a face search overflowed (the
// geometry view must then be abandoned); the stage stops at the first centre that overflows.
bool GetVolume(Model& m, int cacentering, MessageSink& sink);

// Rewrites Faces of record `index` of side ca from working positions into bond numbers for display,
// with a blank line after each quadrilateral so that line k stands beside PartVolumes[k].
void FixFaces(Model& m, int ca, int index);

}  // namespace quarzel
