// Continuous shape measures of a coordination polyhedron against reference shapes, and the
// distortion indices of Robinson, Gibbs & Ribbe (quadratic elongation, bond-angle variance).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace quarzel {

using ShapePoint = std::array<double, 3>;

// One reference shape ML_n: n vertices on the unit sphere around the centre M at the origin.
struct ReferenceShape {
    std::string code;   // "OC-6"
    std::string name;   // "octahedron"
    std::vector<ShapePoint> vertices;
    // Only for the regular shapes on which the distortion indices are defined (T-4, OC-6,
    // CU-8, CO-12, IC-12): the edges (vertex pairs) and the faces split into triangles, wound
    // outwards; the angle at the centre subtended by every edge (degrees); the volume (unit
    // circumradius).
    std::vector<std::array<int, 2>> edges;
    std::vector<std::array<int, 3>> triangles;
    double edgeAngle = 0;
    double volume = 0;
    // One vertex of each orbit of the shape's rotation group (0-based indices), and for each
    // of those vertices j one vertex of each orbit of the rotations that keep j in place.
    std::vector<int> orbitRepresentatives;
    std::vector<std::vector<int>> secondRepresentatives;
};

// Every reference shape, grouped by vertex count from 2 to 12 (built once, never changed).
const std::vector<ReferenceShape>& ReferenceShapes();
// The reference shapes with n vertices, in table order; empty for other n.
std::vector<const ReferenceShape*> ReferenceShapesFor(int n);
// The reference shape of that code, or nullptr.
const ReferenceShape* FindReferenceShape(std::string_view code);

// How the vertex assignment is searched.
enum class ShapeSearch {
    Auto,    // Exact for up to 8 ligands, Seeded above
    Exact,   // branch and bound over all assignments: the global minimum (any n; slow for large n)
    Seeded,  // alignment of two ligands on every pair of vertices, then alternating optimal
             // assignment (Hungarian method) and optimal rotation until neither changes
};

// The fit of one polyhedron to one reference shape.
struct ShapeFit {
    double measure = 100;         // S, 0 (the shape itself) to 100
    std::vector<int> assignment;  // ligand i (0-based) -> reference vertex assignment[i]
};

// S(P) = 100 · min Σ|q_i − p_i|² / Σ|q_i − q_0|² over rotation, scale, translation of the
// reference and assignment of its vertices to the ligands; the centre is one of the points of
// both sets and is always paired with the reference centre; q_0 is the centroid of the
// polyhedron's points (centre and ligands). ligands.size() must equal the vertex count.
ShapeFit FitShape(const ReferenceShape& shape, const ShapePoint& centre, const std::vector<ShapePoint>& ligands,
                  ShapeSearch search = ShapeSearch::Auto);

// The measure for one given assignment (ligand i -> vertex assignment[i]), optimal only over
// rotation, scale and translation; 100 when the sizes do not match.
double AssignedShapeMeasure(const ReferenceShape& shape, const ShapePoint& centre,
                            const std::vector<ShapePoint>& ligands, const std::vector<int>& assignment);

struct ShapeMeasure {
    std::string code;
    double measure = 0;
};

// Shape and distortion of one polyhedron. Numbers that do not apply are NaN.
struct PolyhedronShape {
    int coordination = 0;
    std::vector<ShapeMeasure> measures;  // every reference shape of that coordination, table order
    std::string best, next;              // codes of the lowest and second-lowest measure ("" if none)
    double bestMeasure, nextMeasure;
    // The regular shape the distortion indices refer to: T-4 for 4 ligands, OC-6 for 6, CU-8
    // for 8, for 12 the lower of CO-12 and IC-12; "" otherwise.
    std::string distortionReference;
    double quadraticElongation;  // <λ> = Σ(l_i/l_0)²/n, l_0 the centre-vertex distance of the
                                 // regular shape of equal volume
    double angleVariance;        // σ² = Σ(θ_e − θ_0)²/(m − 1) over the m edges, degrees²
    double offCentring;          // distance of the centre from the mean ligand position, Å
    double bondLengthDistortion;  // Baur's Δ = Σ|l_i − l_av|/(n·l_av) over these ligands
    PolyhedronShape();
};

// Shape of the polyhedron of ligand positions around centre (Cartesian, Å). Any number of
// ligands: shapes are measured for 2 to 12 ligands; with fewer, or with every ligand on the
// centre, only the off-centring is given.
PolyhedronShape AnalyseShape(const ShapePoint& centre, const std::vector<ShapePoint>& ligands);

}  // namespace quarzel
