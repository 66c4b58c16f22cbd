// Built-in bond-valence parameter table, used when no parameter file is found.
#pragma once

#include <string>
#include <vector>

namespace quarzel {

// Caption recorded in Model::BVParmSource when the built-in table is used.
inline constexpr const char* kBuiltInBVSource = "built-in table (Brese & O'Keeffe 1991)";

// Element parameters r and c of Brese & O'Keeffe (1991).
struct BVElementParm {
    const char* symbol;
    double r;
    double c;
};

// R0 of a cation-anion pair from the element parameters (Brese & O'Keeffe 1991, eq. 2):
// R0 = r1 + r2 - r1*r2*(sqrt(c1) - sqrt(c2))^2 / (c1*r1 + c2*r2). Returns false for an unknown element.
bool BreseOKeeffeR0(const std::string& cation, const std::string& anion, double& r0);

// The built-in table in the layout of a parameter file: 170 header lines, then one line per
// cation element and valence and anion element and valence, with R0 and B = 0.37 in fields 5 and 6.
// Built once; immutable afterwards.
const std::vector<std::string>& DefaultBVTableLines();

}  // namespace quarzel
