// Builds small models for the geometry tests: one centre with ligands at given positions in a large cubic cell.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "model/atoms.hpp"

namespace quarzel::test {

using Vec3 = std::array<double, 3>;

// Edge of the cubic test cell, Å; large enough that no ligand leaves the cell.
inline constexpr double kCell = 20.0;

// A model with cation centre "M1" at the cell centre and one anion ligand per offset (Å, from the
// centre), TM = diag(a, a, a). The centre can be moved off the cell centre by `centreShift` (Å).
std::unique_ptr<Model> OneCentre(const std::vector<Vec3>& offsets, Vec3 centreShift = {0, 0, 0},
                                 double a = kCell);

// Appends a cation centre with the given ligand offsets around fractional position `frac`.
void AddCentre(Model& m, const std::string& label, Vec3 frac, const std::vector<Vec3>& offsets);

// Regular shapes, vertices at distance r from the origin.
std::vector<Vec3> Octahedron(double r);
std::vector<Vec3> Tetrahedron(double r);
std::vector<Vec3> Cube(double r);
std::vector<Vec3> Icosahedron(double r);
std::vector<Vec3> Cuboctahedron(double r);
// Regular n-gon of radius rho in the plane z, first vertex at angle phase (radians).
std::vector<Vec3> Polygon(int n, double rho, double z, double phase = 0);
// n points spread over a sphere of radius r (Fibonacci lattice): a convex hull in general position.
std::vector<Vec3> SpherePoints(int n, double r);

// Area of the convex outline of points in a plane (Andrew's monotone chain); the points need no order.
double ConvexOutlineArea(std::vector<std::array<double, 2>> q);

// Volume of the convex hull of the points, by an independent route: every supporting plane's
// polygon (points sorted by angle) as a pyramid with apex `inside`.
double HullVolume(const std::vector<Vec3>& pts, Vec3 inside);

}  // namespace quarzel::test
