// Hand-built models for the report tests: the fields the reports read, filled without the pipeline.
#pragma once

#include <string>

#include "model/atoms.hpp"

namespace quarzel::test {

// A rutile-like cell content: cation Ti1 (charge 4, six O1 ligands, one sub-polyhedron) and
// anion O1 (charge -2, three Ti1 ligands), after a cation-centred calculation with 2 iterations.
Model MiniRutile();

// Sets ligand j of record r (label as listed, link to record `link` of the other side).
void SetLigand(TAtoms& r, int j, const std::string& label, int link, double charge, int mult, double dist,
               double bw, double portion);

}  // namespace quarzel::test
