// Shape and distortion of every polyhedron of a structure, and the table of them (--shapes).
#pragma once

#include <string>
#include <vector>

#include "geometry/shape_measure.hpp"
#include "model/atoms.hpp"

namespace quarzel {

// The ligands (1-based positions in the record) that make the polyhedron of a centre: those of
// bond weight above 0.001, the bonds counted in ECoor. The weights are relative within each
// species' sub-polyhedron, so a far sub-polyhedron of another species counts as well (the F at
// 3.1 Å around Si in topaz), as it does in the centre's ECoN.
std::vector<int> PolyhedronLigands(const TAtoms& a);

// The shape of that polyhedron around the centre's own position, Cartesian by the model's TM.
PolyhedronShape CentreShape(const Model& m, const TAtoms& a);

// One row of the shape table.
struct ShapeRow {
    std::string structure;  // title of the structure
    bool cation = true;     // kind of the centre
    int index = 0;          // record of the centre within its kind
    std::string centre;     // label
    int coordination = 0;   // ligands of the polyhedron (PolyhedronLigands): its vertices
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
