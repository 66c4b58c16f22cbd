// Oxidation states from bond valences: for a structure whose file gives no oxidation states,
// the integer state of every site that best fits its bond-valence sum while the cell stays neutral.
#pragma once

#include <string>
#include <vector>

namespace quarzel {

// One species at one site of the asymmetric unit (a mixed site gives one entry per species).
struct OxidationSpecies {
    std::string label;    // the site's label in the file
    std::string element;  // "Fe"
    double x = 0, y = 0, z = 0;  // fractional coordinates
    double occupancy = 1;
    bool known = false;   // the state is given (file or user) and is kept
    double charge = 0;    // the given state when known
};

// The cell and its symmetry operators ("x,y,z", "-y+1/2,x,z+1/4", ...).
struct OxidationCell {
    double a = 0, b = 0, c = 0, alpha = 90, beta = 90, gamma = 90;
    std::vector<std::string> operators;
};

struct OxidationResult {
    bool ok = false;
    std::string message;       // why no assignment was made (when !ok)
    std::vector<int> states;   // per species, in input order (the given state, rounded, when known)
    double misfit = 0;         // the weighted sum of squared deviations of the assignment
};

// Assigns states to every species that is not known. bvLines are the lines of a bond-valence
// parameter file (empty: the built-in table). See docs/how-quarzel-computes.md for the method.
OxidationResult AssignOxidationStates(const std::vector<OxidationSpecies>& species, const OxidationCell& cell,
                                      const std::vector<std::string>& bvLines);

// The common oxidation states of an element (cations positive, anions negative; empty when unknown).
const std::vector<int>& CommonOxidationStates(const std::string& element);

// Pauling electronegativity of an element (0 when unknown).
double Electronegativity(const std::string& element);

// A state as reports write it: "3+", "2-", "0".
std::string StateText(int state);

}  // namespace quarzel
