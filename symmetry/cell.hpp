// Cell metrics (fractional <-> Cartesian matrices) and the expansion of the asymmetric unit into the unit cell.
#pragma once

#include <array>

#include "model/atoms.hpp"
#include "model/message_sink.hpp"

namespace quarzel {

// Reads the cell texts m.a .. m.gamma into va .. vgamma (a text that is not a number gives 0)
// and the angles into radians (ralpha, rbeta, rgamma).
void PrepareUnitCell(Model& m);

// Fills TM (fractional -> Cartesian, a along x, b in the x-y plane) and TMT (its inverse) from
// va .. vc and ralpha .. rgamma. Returns false with "Invalid unit-cell parameters." when the
// edges are not positive or the angles describe no cell; TM and TMT are then left unchanged.
bool TransformationMatrix(Model& m, MessageSink& sink);

// TM * (x, y, z) and TMT * (cx, cy, cz).
std::array<double, 3> FracToCart(const Model& m, double x, double y, double z);
std::array<double, 3> CartToFrac(const Model& m, double cx, double cy, double cz);

// Applies every operator of m.SymOpArray (entry 0, the identity, skipped) to every asymmetric-unit
// record AC[1..AClength], then AA[1..AAlength], reduces the images into [0, 1) and appends every
// image that matches no site-table row of its kind (within the rounding of the input coordinates)
// as a generated row; sets GACLength and GAALength. A generated row's coordinates are the exact
// images (shortest text that reads back as the same double), so every distance and angle sees the
// symmetry of the structure; the site table shows them rounded (ShownSiteTable). Rows beyond the asymmetric unit are removed
// first, so a second run gives the same table. Returns false with a message when an operator
// cannot be evaluated or the cell would need more records than MaxAtomRecords() (no row
// beyond the capacity is appended).
bool GenerateAtoms(Model& m, MessageSink& sink);

// Moves every asymmetric-unit record that an operator maps onto itself within the precision of
// the input coordinates (the duplicate test's tolerance) exactly onto its special position: the
// mean of those images. GenerateAtoms does it before generating; a caller that reloads the records
// from the site table afterwards calls it again. Operators that cannot be evaluated leave the
// records unchanged.
void SnapToSpecialPositions(Model& m);

// Column 4 of every row := the number of rows of its site (the asymmetric-unit row plus the
// generated rows whose label without "*" equals its label). Returns false with a message when a
// site has more than kMaxEquivalentPositions positions.
inline constexpr int kMaxEquivalentPositions = 200;
bool CalcMultiplicities(Model& m, MessageSink& sink);

// Cartesian coordinates of every ligand of every asymmetric-unit centre:
// BondCoorC* := TM * BondCoor*.
void Ortho(Model& m);

}  // namespace quarzel
