// Geometric primitives of the polyhedron analysis: the working ligand table, determinants, sides, angles, face-string sets.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "model/atoms.hpp"
#include "model/vec3.hpp"

namespace quarzel {

// Fractional -> Cartesian matrix of the model (TM) or its inverse (TMT), 1-based and row-major.
using Matrix3 = Arr1<DArr<3>, 3>;

// A point; the angle procedures receive fractional coordinates in it.
struct TMPoint {
    double X = 0, Y = 0, Z = 0;
};

// A Cartesian centre, the result of the centroid fit.
using TCen = Vec3;

// One slot of the working ligand table.
struct TLigand {
    std::string FaceLabel;        // label under which the face search knows the position
    double X = 0, Y = 0, Z = 0;   // fractional
    double CX = 0, CY = 0, CZ = 0;  // Cartesian, Å
    Vec3 Frac() const { return {X, Y, Z}; }
    Vec3 Cart() const { return {CX, CY, CZ}; }
};

// Slots of the working table: as many ligand positions as a polyhedron record can hold.
inline constexpr int kWorkSlots = kMaxLigands;

// The working state of the geometry stages for the polyhedron being worked on. Each stage owns
// one for the duration of its call, so that several models can be analysed in parallel.
struct GeomWork {
    std::array<TLigand, kWorkSlots + 1> LA;  // slot 0: the central atom; 1..ligands: ligand positions
    TLigand CA;                              // the central atom (X..CZ)
    // Cartesian vector from the centre to ligand position i, Å (the volume stage).
    std::array<Vec3, kWorkSlots + 1> TH{};
    int ligands = 0;
    // Set by the face search for the volume stage: the size of the polyhedron (largest distance
    // of a position from their mean, Å), whether the positions lie in one plane (and its unit
    // normal), and whether the central atom lies inside their hull.
    double size = 0;
    bool flat = false;
    Vec3 planeNormal{};
    bool centreInside = true;
    // Set by the unmerged face search with CPFaces: the vertex numbers (working positions) of
    // each triangle, in the order of its text.
    std::vector<std::array<int, 3>> triangles;
    // Clears slots 0..kWorkSlots (all coordinates 0, labels empty).
    void ClearLA();
};

// Cartesian coordinates (Å) of a fractional point by TM.
TMPoint ToCartesian(const Matrix3& TM, double x, double y, double z);
Vec3 ToCartesian(const Matrix3& TM, const Vec3& f);

// 3x3 determinant of the rows r1, r2, r3, rule of Sarrus.
double Determinant(const Vec3& r1, const Vec3& r2, const Vec3& r3);

// Determinant of the centre-to-ligand vectors TH[i], TH[j], TH[k]; |value|/6 is the tetrahedron volume.
double VolumeDeterminant(const GeomWork& w, int i, int j, int k);

// Euclidean distance (used on Cartesian coordinates).
double DistanceXYZ(const Vec3& p1, const Vec3& p2);

// Side of P against the plane through p1, p2, p3: -1, 1, or 0 within the in-plane tolerance.
int WhichSide(const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& P);

// Triple product (h - k)·((i - k) × (j - k)) on the fractional coordinates of LA; 0 when coplanar.
double Coplanar(const GeomWork& w, int h, int i, int j, int k);

// True when no two of the other slots 0..ligands (central atom included) lie on opposite sides
// of the plane through the working positions i, j, k.
bool TrueFace(const GeomWork& w, int i, int j, int k);

// Angle at the edge R–S between the triangles (P, R, S) and (Q, R, S), degrees; 180 = flat.
// Points are fractional. Edge vectors and normals are held in single precision on purpose:
// the face merging relies on that resolution near 180 degrees.
double DihedralAngle(const Matrix3& TM, const TMPoint& P, const TMPoint& Q, const TMPoint& R,
                     const TMPoint& S);

// Angle at the centre between two ligands, degrees; all points fractional.
double BondAngle(const Matrix3& TM, const Vec3& centre, const Vec3& l1, const Vec3& l2);

// The edge two triangles share: the first two vertices of a that b also has (in a's order);
// nullopt when they share fewer than two.
std::optional<std::array<int, 2>> SharedEdge(const int (&a)[3], const int (&b)[3]);

// True when all three vertices of a triangle belong to the quadrilateral p1..p4.
bool InFace(const std::string& a1, const std::string& a2, const std::string& a3,
            const std::string& p1, const std::string& p2, const std::string& p3,
            const std::string& p4);

// The vertices of two faces that the other lacks: those of a, then those of b, each in its order.
std::vector<int> UnsharedVertices(const std::vector<int>& a, const std::vector<int>& b);

}  // namespace quarzel
