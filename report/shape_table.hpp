// Shape and distortion of every polyhedron of a structure, and the table of them (--shapes).
#pragma once

#include <string>
#include <vector>

#include "geometry/shape_measure.hpp"
#include "model/atoms.hpp"

namespace quarzel {

// The polyhedron of a centre record: its bonded ligands (weight above 0.001, those counted as
// effective bonds) around its own position, Cartesian by the model's TM.
PolyhedronShape CentreShape(const Model& m, const TAtoms& a);

// One row of the shape table.
struct ShapeRow {
    std::string structure;  // title of the structure
    bool cation = true;     // kind of the centre
    int index = 0;          // record of the centre within its kind
    std::string centre;     // label
    int coordination = 0;   // bonded ligands: the vertices of the polyhedron
    PolyhedronShape shape;
    double baur = 0;  // Baur's bond-length distortion index of all the centre's ligands (the model's)
    double econ = 0;  // effective coordination number
};

// The rows of every centre of the asymmetric unit with at least one ligand: cations, then
// anions, in record order. The model must be calculated.
std::vector<ShapeRow> ShapeRows(const Model& m);

// CSV lines (no line ends), the header first. sep is "," or ";"; numbers use "."; a field that
// holds sep, a quote or a line break is quoted. Values that do not apply are empty fields.
std::vector<std::string> ShapeCsvLines(const std::vector<ShapeRow>& rows, const std::string& sep);

}  // namespace quarzel
