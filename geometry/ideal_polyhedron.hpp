// Ideal polyhedron of each coordination polyhedron: its name, its volume and the volume distortion.
#pragma once

#include <string>

#include "model/atoms.hpp"
#include "model/vec3.hpp"

namespace quarzel {

// Name of the ideal polyhedron for CN positions and FN faces (empty where none applies).
// PV: polyhedron volume; SV: fitted-sphere volume; CP: coplanarity sign of four positions;
// Split: seven-position shape code (0 split octahedron, 1 monocapped trigonal prism, 2/4 neither).
std::string GetIdealPol(int CN, int FN, double PV, double SV, double CP, int Split);

// Volume of that ideal polyhedron inscribed in the fitted sphere (SV divided by the shape's ratio).
double GetIdealPolVol(int CN, int FN, double PV, double SV, double CP, int Split);

// Distance from P to the plane through p1, p2, p3; 99 when the three points are on a line.
double DistanceToPlane(const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& P);

// Tells a split octahedron (0) from a monocapped trigonal prism (1) among seven-position polyhedra
// with two quadrilateral faces; 2 when a plane is degenerate. CA > 0: cation centre CA, else anion −CA.
int SplitOctahedron(const Model& m, int CA);

// Ideal polyhedron, its volume and the distortion of every centre of side ca (1 cations,
// otherwise anions); ends each centre by rewriting its faces for display (FixFaces).
void GetIdealPolyhedra(Model& m, int ca);

}  // namespace quarzel
