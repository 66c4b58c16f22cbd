// Symmetry operators of a space group named by its Hermann-Mauguin symbol, its Hall symbol or
// its number in International Tables, for files that give no operator list.
#pragma once

#include <string>
#include <vector>

namespace quarzel {

// What a file says about its space group (each text as read, "" when absent).
struct SpaceGroupNames {
    std::string hermannMauguin;  // _space_group_name_H-M_alt, _symmetry_space_group_name_H-M
    std::string hall;            // _space_group_name_Hall, _symmetry_space_group_name_Hall
    std::string number;          // _space_group_IT_number, _symmetry_Int_Tables_number
    // Cell angles (degrees; 0 when unknown): a symbol or number of a rhombohedral group without
    // a setting means rhombohedral axes when the cell is rhombohedral, hexagonal axes otherwise.
    double alpha = 0;
    double gamma = 0;
};

// The operators of one space group, as operator texts ("x,y,z", "-y+1/2,x,z+3/4", ...), the
// identity first, every centring translation applied.
struct SpaceGroupOperators {
    bool found = false;
    std::vector<std::string> operators;
    std::string source;    // what was used: "space-group symbol P 42/m n m", "Hall symbol -P 4n 2n", ...
    std::string unknown;   // when not found: the name that could not be resolved ("" when none given)
};

// The Hall symbol is tried first (it fixes the setting), then the Hermann-Mauguin symbol (with a
// setting such as ":2", ":H", ":R", or an origin choice "S" / "Z" after it; blanks and the
// underscores of screw axes such as "P 4_2/m n m" do not matter), then the number (standard
// setting). The first name given that resolves is used.
SpaceGroupOperators OperatorsFromSpaceGroup(const SpaceGroupNames& names);

}  // namespace quarzel
