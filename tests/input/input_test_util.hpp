// Helpers of the input tests: a small CIF text builder and a heap-held model.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "input/cif_reader.hpp"
#include "model/atoms.hpp"
#include "model/message_sink.hpp"
#include "model/text_helpers.hpp"

namespace quarzel::test {

// The model is large (two arrays of 1000 records): keep it off the stack.
inline std::unique_ptr<Model> NewModel() {
    auto m = std::make_unique<Model>();
    SetDefaultSettings(*m);
    return m;
}

// A cubic cell of 5 A in P 1 without operators, followed by the given atom-site loop.
inline std::string P1Cif(const std::string& atomSiteLoop) {
    return "data_test\n"
           "_cell_length_a 5.0\n_cell_length_b 5.0\n_cell_length_c 5.0\n"
           "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
           "_symmetry_space_group_name_H-M 'P 1'\n" +
           atomSiteLoop;
}

// The usual atom-site header: label, type symbol, x, y, z, occupancy.
inline const std::string kSiteHeader =
    "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
    "_atom_site_fract_z\n_atom_site_occupancy\n";

// Number of atoms of each element in the cell, from the site populations of all records
// (asymmetric unit and generated), weighted by occupancy.
inline std::map<std::string, double> CellContents(const Model& m) {
    std::map<std::string, double> count;
    auto add = [&](const TAtoms& r) {
        // "0.500.Fe:0.500.Mg": parts separated by ":", each occupancy "." symbol.
        std::string s = r.symbol;
        std::size_t start = 0;
        while (start <= s.size()) {
            std::size_t end = s.find(':', start);
            std::string part = s.substr(start, end == std::string::npos ? std::string::npos : end - start);
            std::size_t dot = part.find('.', part.find('.') + 1);
            count[part.substr(dot + 1)] += xStrToFloat(part.substr(0, dot));
            if (end == std::string::npos) break;
            start = end + 1;
        }
    };
    for (int i = 1; i <= m.AClength + m.GACLength; ++i) add(m.AC[i]);
    for (int i = 1; i <= m.AAlength + m.GAALength; ++i) add(m.AA[i]);
    return count;
}

}  // namespace quarzel::test
